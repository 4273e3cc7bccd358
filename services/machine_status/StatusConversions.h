#pragma once
// The remaining status values: network type, busy status, times, alarms,
// battery, colour, and the push-mail and synchronisation setters.
#include <cstdint>

#include "foundation/BString.h"
#include "foundation/BinaryRegistryData.h"
#include "services/common/Time.h"
#include "services/machine_status/BusyStatus.h"
#include "services/machine_status/NetworkType.h"
#include "tavra/include/Color.h"

namespace Trelin::Services {

NetworkType::Value NetworkTypeFromRaw(const std::uint32_t &raw);
BusyStatus::Value BusyStatusFromRaw(const std::uint32_t &raw);
Time CurrentLocalTime(const BinaryRegistryData &raw);
Time LocalTimeFromFileTime(const BinaryRegistryData &raw);
bool AlarmOnFromFlags(const BinaryRegistryData &raw);
Time AlarmTimeFromMinutes(const BinaryRegistryData &raw);
unsigned char FirstByteFromBinary(const BinaryRegistryData &raw);
std::uint32_t HighWordFromRaw(const std::uint32_t &raw);
tavra::Color ColorFromRaw(const std::uint32_t &raw);
std::uint32_t ColorToRaw(const std::uint32_t &current, const tavra::Color &color);
void SetSynchronizing(const bool &on);
void SetPushMail(const bool &on);

// The push-mail provisioning document, one element per line, tab-indented.
Bstrlib::BString PushMailDocument(bool on);

} // namespace Trelin::Services
