#pragma once
// Small functions for the music pages' scripts: time texts, integer arithmetic on
// script numbers, random numbers, files and a trace line.
#include <cstdint>
#include <string>
#include <string_view>

namespace Trelin::Services::AudioManager {

class MusicHelper {
public:
    // "%d:%02d" of the seconds, divisions truncating toward zero.
    static std::u16string FormatTime(std::int32_t seconds);
    // A pseudo-random number below n; 0 for n of 0 or less (no division by zero).
    static std::int32_t Random(std::int32_t n);
    // a / b truncated toward zero; throws std::domain_error naming the method for b 0.
    static std::int32_t IntDevide(std::int32_t a, std::int32_t b);
    // The AND of the two 16.16 forms with the fraction cleared.
    static std::int32_t LogicAnd(std::int32_t fixedA, std::int32_t fixedB);
    static bool FileExists(std::u16string_view cePath);
    static void DeleteFile(std::u16string_view cePath);
    // "[MG] " and the text as one line (a "%" in it is written as it is).
    static void RetailMsg(std::u16string_view text);
};

} // namespace Trelin::Services::AudioManager
