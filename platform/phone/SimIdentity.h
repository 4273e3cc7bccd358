#pragma once
// The identities the emulated phone's SIM and radio give: the subscriber identity
// (IMSI; its first five digits name the operator), the device's MEID (15
// characters, for phones without a SIM), the network access identifier and the
// own number (the "Cellular Line"'s address). Kept in the registry beside the
// rest of the emulation; `trelin-device sim` sets them.
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryTypes.h"

namespace platform::phone {

enum class SimValue { Imsi, Meid, Nai, Msisdn };

// The value's name under the emulation's key (registry::kEmulationKey), for a watch.
std::u16string_view SimValueName(SimValue which);
// Empty when not set.
std::u16string ReadSimValue(SimValue which);
// An empty text removes the value (no SIM, no MEID, ...).
bool WriteSimValue(SimValue which, std::u16string_view text);
// Calls `changed` on the registry's notification thread after the value was
// written or removed; 0 when no watch could be made. Closed with
// registry::CloseNotification, after which no call comes.
registry::Notification WatchSimValue(SimValue which, std::function<void()> changed);
// The value's name for `trelin-device sim` ("imsi", ...); false for another word.
bool ParseSimValue(std::string_view word, SimValue &which);

} // namespace platform::phone
