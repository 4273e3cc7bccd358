#pragma once
// The number operation page scripts need.
#include <cstdint>

namespace Trelin::Services {

class NumberUtilities {
public:
    // The decimal digit of number at position (1 the units; below 1 counts as 1);
    // negative for a negative number; 0 beyond the ten digits a 32-bit number has.
    static std::int32_t GetDigit(std::int32_t number, std::int32_t position);
};

} // namespace Trelin::Services
