#pragma once
// The typed registry reads and writes of the favourites panel: strings only when
// stored as REG_SZ, numbers only as 4-byte REG_DWORD; otherwise the caller's
// value stays as it was. Keys the panel opens are created when missing. Every
// path is under HKEY_LOCAL_MACHINE.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/BString.h"

namespace Trelin::Operator::Krel::Pentara {

bool ReadZeltString(std::u16string_view key, std::u16string_view name, Bstrlib::BString &value);
bool ReadZeltDword(std::u16string_view key, std::u16string_view name, std::int32_t &value);
bool WriteZeltString(std::u16string_view key, std::u16string_view name, std::u16string_view value);
bool WriteZeltDword(std::u16string_view key, std::u16string_view name, std::uint32_t value);

} // namespace Trelin::Operator::Krel::Pentara
