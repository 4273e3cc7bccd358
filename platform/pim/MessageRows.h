#pragma once
// A message's row of the store as the properties callers ask for: the columns a
// message's values are read from, and a read row turned into asked values. Shared
// by the session's reads and its contents tables. Internal to the store.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pim/MessageDatabase.h"

namespace platform::pim::messagedb {

PropValue MissingValue(std::uint32_t tag);
PropValue TextValue(std::uint32_t tag, std::u16string_view text);
PropValue IntegerValue(std::uint32_t tag, std::int64_t value);
PropValue BytesValue(std::uint32_t tag, const EntryId &id);

// The column a contents table sorts by for a tag, or null.
const char *SortColumn(std::uint32_t tag);

// The columns FillMessageProps reads, in its order.
constexpr const char *kMessageColumns = "class, sender, sender_address, subject, delivery, size, flags, status";

// The asked values of a message from a statement's row of kMessageColumns.
void FillMessageProps(const Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out);

// `s` selects kMessageColumns of the message `?`; it is reset after.
bool ReadMessageProps(Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out);

} // namespace platform::pim::messagedb
