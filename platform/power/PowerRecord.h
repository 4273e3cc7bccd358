#pragma once
// What the power manager was told and did, one line each, kept in the runtime folder
// ("state/power.log") so that tests and users can see it from any process: system
// power state changes ("state resuming") and unattended-mode requests ("unattended on
// <pid>"). Lines are appended whole; at most kMaxLines are read back.
#include <string>
#include <string_view>
#include <vector>

namespace platform::power {

inline constexpr size_t kMaxPowerRecords = 4096;

// The record is read from at most its first this many bytes.
inline constexpr size_t kMaxPowerRecordBytes = 1 << 20;

void AppendPowerRecord(const std::string &line);
std::vector<std::string> PowerRecords();
// The lines of the record's text, at most kMaxPowerRecords (a last line without its
// line break included).
std::vector<std::string> ParsePowerRecords(std::string_view text);

} // namespace platform::power
