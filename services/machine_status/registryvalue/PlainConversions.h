#pragma once
// The conversions of values that are the stored data itself.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Services {

std::uint32_t RawDword(const std::uint32_t &raw);
std::uint32_t ReplaceRawDword(const std::uint32_t &current, const std::uint32_t &value);
Bstrlib::BString RawString(const Bstrlib::BString &raw);
Bstrlib::BString ReplaceRawString(const Bstrlib::BString &current, const Bstrlib::BString &value);
bool NonZeroFromRaw(const std::uint32_t &raw);
std::uint32_t BoolToRaw(const std::uint32_t &current, const bool &value);

} // namespace Trelin::Services
