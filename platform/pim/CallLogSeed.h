#pragma once
// The seed text of a new call log: one entry a line, tab-separated: start
// "YYYY-MM-DD HH:MM:SS" (UTC), duration in seconds (up to six digits),
// direction (missed, incoming, outgoing), number, name; "-" for no text; lines
// starting with '#' are comments. A line that is not such an entry is skipped.
#include <cstddef>
#include <functional>
#include <istream>

#include "platform/pim/CallLog.h"

namespace platform::pim {

// A line longer than this is not a call-log entry.
inline constexpr std::size_t kMaxCallLogSeedLine = 1024;
// Entries beyond this many are not read.
inline constexpr std::size_t kMaxCallLogSeedEntries = 10000;

// Hands each entry to `add` as it is read; `add` answers whether it kept it,
// and reading stops once the limit of kept entries is reached.
void ReadCallLogSeed(std::istream &in, const std::function<bool(const CallLogRecord &)> &add);

} // namespace platform::pim
