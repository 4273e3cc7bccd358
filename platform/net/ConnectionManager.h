#pragma once
// The platform's connection manager as the system's code calls it: a data
// connection to a destination network is established synchronously (on the
// caller's thread), released, and asked for its status and its proxy. On this
// machine every destination network connects while the emulated data link is up
// (DataLink.h); a slow link takes kSlowLinkSetupMs to come up. A connection that
// names a window is told of later changes: when the link goes down, its window
// gets the message with CONNMGR_STATUS_DISCONNECTED in wParam and the
// connection's parameter in lParam.
//
// The proxy of the emulated network is a setting of the device (SetNetworkProxy).
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/window/WindowTypes.h"

namespace platform::net {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool operator==(const Guid &other) const = default;
};

inline constexpr Guid IID_DestNetInternet{0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};
inline constexpr Guid IID_DestNetCorp{0xA1182988, 0x0D73, 0x439E, {0x87, 0xAD, 0x2A, 0x5B, 0x36, 0x9F, 0x80, 0x8B}};
inline constexpr Guid IID_DestNetWAP{0x7022E968, 0x5A97, 0x4051, {0xBC, 0x1C, 0xC5, 0x78, 0xE2, 0xFB, 0xA5, 0xD9}};
inline constexpr Guid IID_DestNetSecureWAP{0xF28D1F74, 0x72BE, 0x4394, {0xA4, 0xA7, 0x4E, 0x29, 0x62, 0x19, 0x39, 0x0C}};
// The proxy-extension provider that answers proxy queries.
inline constexpr Guid IID_ConnPrv_IPProxy{0xAF96B0BD, 0xA481, 0x482C, {0xA0, 0x94, 0xA8, 0x44, 0x87, 0x67, 0xA0, 0xC0}};

inline constexpr std::uint32_t CONNMGR_PARAM_GUIDDESTNET = 0x1;
inline constexpr std::uint32_t CONNMGR_FLAG_PROXY_HTTP = 0x1;
inline constexpr std::uint32_t CONNMGR_FLAG_PROXY_WAP = 0x2;
inline constexpr std::uint32_t CONNMGR_FLAG_PROXY_SOCKS4 = 0x4;
inline constexpr std::uint32_t CONNMGR_FLAG_PROXY_SOCKS5 = 0x8;
inline constexpr std::uint32_t CONNMGR_PRIORITY_USERINTERACTIVE = 0x8000;

inline constexpr std::uint32_t CONNMGR_STATUS_UNKNOWN = 0x00;
inline constexpr std::uint32_t CONNMGR_STATUS_CONNECTED = 0x10;
inline constexpr std::uint32_t CONNMGR_STATUS_SUSPENDED = 0x11;
inline constexpr std::uint32_t CONNMGR_STATUS_DISCONNECTED = 0x20;
inline constexpr std::uint32_t CONNMGR_STATUS_CONNECTIONFAILED = 0x21;
inline constexpr std::uint32_t CONNMGR_STATUS_CONNECTIONCANCELED = 0x24;
inline constexpr std::uint32_t CONNMGR_STATUS_WAITINGFORPATH = 0x25;
inline constexpr std::uint32_t CONNMGR_STATUS_WAITINGFORPHONE = 0x26;
inline constexpr std::uint32_t CONNMGR_STATUS_WAITINGCONNECTION = 0x40;

struct ConnectionInfo {
    std::uint32_t size = 64;
    std::uint32_t params = 0;
    std::uint32_t flags = 0;
    std::uint32_t priority = 0;
    bool exclusive = false;
    bool disabled = false;
    Guid destination;
    window::HWND window = nullptr; // told of later status changes, when given
    window::UINT message = 0;
    window::LPARAM parameter = 0;
};

struct ConnectionObject; // never defined
using HCONNECTION = ConnectionObject *;

struct ProxyConfig {
    std::uint32_t type = 0; // a CONNMGR_FLAG_PROXY_* value
    // "host:port" for an HTTP proxy; "socks4a://host:port" or "socks5h://host:port"
    // for SOCKS, as the HTTP interface takes them (Internet.h).
    std::u16string proxyServer;
};

// The ready event of the connection manager; true when it is set within the time.
bool WaitForConnectionManagerReady(std::uint32_t timeoutMs);

// S_OK with a handle and CONNMGR_STATUS_CONNECTED when the link is up; E_FAIL with
// CONNMGR_STATUS_CONNECTIONFAILED otherwise; E_INVALIDARG for a malformed request.
// A stop requested while the link comes up ends the wait at once: E_ABORT with
// CONNMGR_STATUS_CONNECTIONCANCELED.
HRESULT ConnMgrEstablishConnectionSync(const ConnectionInfo &info, HCONNECTION &connection, std::uint32_t timeoutMs,
                                       std::uint32_t &status, std::stop_token stop = {});
HRESULT ConnMgrReleaseConnection(HCONNECTION connection, std::int32_t cache);
HRESULT ConnMgrConnectionStatus(HCONNECTION connection, std::uint32_t &status);
// The proxy the network offers this connection (provider IID_ConnPrv_IPProxy);
// E_FAIL when it offers none.
HRESULT ConnMgrProviderMessage(HCONNECTION connection, const Guid &provider, std::uint32_t *index,
                               std::uint32_t message1, std::uint32_t message2, ProxyConfig &config);

// The emulated network's proxy: type 0 for none, else a CONNMGR_FLAG_PROXY_* type
// with "host:port". Written to the device's registry.
bool SetNetworkProxy(std::uint32_t type, std::u16string_view server);

} // namespace platform::net
