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

// The digits of a phone number, separators ignored, last digit first, at most
// kMaxDigits. Two numbers are one when their last kMatchDigits digits agree: the
// network's number may lack the country or area prefix that the stored one has,
// or the other way round. A number shorter than that (at least kMinMatchDigits)
// is one only with the same digits: it is not the end of every longer number
// that ends alike, and takes no name of such a one. This is the one rule that
// names a number on every page: the contact store's lookup, the conversations
// and the call history all ask it.
constexpr std::size_t kMaxDigits = 20;
constexpr std::size_t kMatchDigits = 8;
constexpr std::size_t kMinMatchDigits = 6;
std::string NormaliseNumber(std::u16string_view number);
// What two texts share when they are one phone number by that rule: the last
// kMatchDigits digits (all of them when fewer), last first. Empty for a text with
// anything but digits and the signs numbers are written with, or with fewer
// than kMinMatchDigits digits: such a text is one number with the same text only.
std::string NumberKey(std::u16string_view text);
// What every text of one number shares by that rule, to group or key them by:
// "#" and its NumberKey, else "=" and the text itself (UTF-8).
std::string NumberIdentity(std::u16string_view text);
// Whether two texts are one phone number ("(09) 555-0142" is "09 555 0142").
bool SameNumber(std::u16string_view first, std::u16string_view second);

} // namespace platform::pim
