#pragma once
// The telephony API's line devices, as far as the system reads them: open a
// line application, negotiate a version per device, read a device's line name
// and an address of it, shut down. The emulated phone has two line devices, a
// data modem and the "Cellular Line", whose address 0 is the own number kept
// by the emulation ("PhoneNumber"; empty until set).
#include <cstdint>
#include <string>

namespace platform::phone {

using HLINEAPP = struct LineApp__ *;
using LONG = std::int32_t;
inline constexpr LONG LINEERR_OPERATIONFAILED = LONG(0x80000048);
inline constexpr LONG LINEERR_BADDEVICEID = LONG(0x80000002);
inline constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = LONG(0x8000000C);
inline constexpr LONG LINEERR_INVALADDRESSID = LONG(0x80000015);

LONG lineInitializeEx(HLINEAPP *app, const char16_t *appName, std::uint32_t *deviceCount, std::uint32_t *apiVersion);
LONG lineNegotiateAPIVersion(HLINEAPP app, std::uint32_t device, std::uint32_t low, std::uint32_t high,
                             std::uint32_t *version);
LONG lineGetLineName(HLINEAPP app, std::uint32_t device, std::uint32_t version, std::u16string &name);
LONG lineGetAddress(HLINEAPP app, std::uint32_t device, std::uint32_t address, std::uint32_t version,
                    std::u16string &text);
LONG lineShutdown(HLINEAPP app);

} // namespace platform::phone
