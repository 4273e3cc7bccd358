#pragma once
// What the power manager was told and did, one line each, kept in the runtime folder
// ("state/power.log") so that tests and users can see it from any process: system
// power state changes ("state resuming") and unattended-mode requests ("unattended on
// <pid>"). Lines are appended whole; at most kMaxLines are read back.
#include <string>
#include <vector>

namespace platform::power {

inline constexpr size_t kMaxPowerRecords = 4096;

void AppendPowerRecord(const std::string &line);
std::vector<std::string> PowerRecords();

} // namespace platform::power
