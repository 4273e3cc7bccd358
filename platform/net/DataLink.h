#pragma once
// The emulated phone's data link as the connection manager and the transfers see
// it: off while data services are disabled, the phone radio is off or flight mode
// is on; "slow" stands for a poor cellular link (a slow connection set-up and a
// low receive rate). Roaming is bit 0x200 of HKLM "System\State\Phone" "Status".
// trelin-device sets both, so every process sees the change.
#include <cstdint>

namespace platform::net {

enum class DataLink { Off, On, Slow };

DataLink GetDataLink();
// On and Slow also enable data services; Off disables them.
bool SetDataLink(DataLink link);

bool IsRoaming();
bool SetRoaming(bool roaming);

inline constexpr std::uint32_t kRoamingBit = 0x200;
inline constexpr std::uint64_t kSlowLinkBytesPerSecond = 8 * 1024;
inline constexpr std::uint32_t kSlowLinkSetupMs = 1500;

} // namespace platform::net
