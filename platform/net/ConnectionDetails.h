#pragma once
// The connection manager's detailed status list as the system reads it: one entry
// per connection the device has, with its type and whether it holds an IP
// address. The emulated phone has a cellular connection (addressed while the data
// link is up), a WiFi card (addressed while it is connected) and a desktop
// pass-through (addressed while the phone sits in its cradle).
#include <cstdint>
#include <vector>

namespace platform::net {

inline constexpr std::uint32_t CM_CONNTYPE_CELLULAR = 1;
inline constexpr std::uint32_t CM_CONNTYPE_NIC = 2;
inline constexpr std::uint32_t CM_CONNTYPE_BLUETOOTH = 3;
inline constexpr std::uint32_t CM_CONNTYPE_UNIMODEM = 4;
inline constexpr std::uint32_t CM_CONNTYPE_PC = 7;

struct ConnectionDetail {
    std::uint32_t type = 0;
    bool hasAddress = false;
};

std::vector<ConnectionDetail> ConnMgrQueryDetailedStatus();

} // namespace platform::net
