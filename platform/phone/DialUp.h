#pragma once
// The remote-access service's active connections: list them, read a
// connection's status and hang it up. The emulated phone has at most one,
// its cellular data connection (a modem), while data is on.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::phone {

using HRASCONN = struct RasConnection__ *;

struct RasConnection {
    HRASCONN handle = nullptr;
    std::u16string entryName;
};
struct RasConnectionStatus {
    std::u16string deviceType; // such as "modem"
    std::u16string deviceName;
};

// 0 on success; room for at most maxEntries connections.
std::uint32_t RasEnumConnections(std::vector<RasConnection> &connections, std::size_t maxEntries);
std::uint32_t RasGetConnectStatus(HRASCONN connection, RasConnectionStatus &status);
std::uint32_t RasHangUp(HRASCONN connection);

} // namespace platform::phone
