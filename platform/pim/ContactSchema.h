#pragma once
// The fields of the contact store: the only names a restriction, a sort order
// or a property access may use. Matched without regard to case.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::pim {

// The column index of a field name, -1 when the store has no such field.
int FieldIndex(std::u16string_view name);
// The column's name as the store writes it in SQL (ASCII, never from input).
const char *FieldColumn(int index);
int FieldCount();
// "OID": the object id, read-only.
constexpr int kObjectIdField = 0;
// Telephone fields feed the number index.
bool IsNumberField(int index);

// Digits of a phone number (a leading + dropped, separators ignored); the index
// keeps the last kMatchDigits of them, as the network's number may lack the
// country or area prefix.
constexpr std::size_t kMatchDigits = 8;
std::string NormaliseNumber(std::u16string_view number);

} // namespace platform::pim
