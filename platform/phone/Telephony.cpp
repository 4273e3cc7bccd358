/*
 * Answers the line calls from constants and one registry value, with no session state: opening
 * hands out the same fixed handle each time, and later calls check it. A caller opens, negotiates
 * a version for a device, then passes that version to the name and address calls.
 */
#include "platform/phone/Telephony.h"

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/Recorder.h"

namespace platform::phone {

using registry::Key;
namespace {

constexpr std::uint32_t kVersion = 0x20000;
constexpr std::uint32_t kDevices = 2;
// Compared but never dereferenced; non-null so that it differs from an unset handle.
const HLINEAPP kApp = reinterpret_cast<HLINEAPP>(std::uintptr_t(1));

} // namespace

LONG lineInitializeEx(HLINEAPP *app, const char16_t *, std::uint32_t *deviceCount, std::uint32_t *apiVersion)
{
    if (!app || !deviceCount || GetAnswer(Call::LineApp) == Answer::Fail)
        return LINEERR_OPERATIONFAILED;
    *app = kApp;
    *deviceCount = kDevices;
    if (apiVersion)
        *apiVersion = kVersion;
    return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP app, std::uint32_t device, std::uint32_t low, std::uint32_t high,
                             std::uint32_t *version)
{
    if (app != kApp || device >= kDevices)
        return LINEERR_BADDEVICEID;
    // The caller's range must include 0x20000: 0x10000 to 0x20000 is accepted, a range ending at
    // 0x1FFFF is refused.
    if (low > kVersion || high < kVersion || !version)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = kVersion;
    return 0;
}

LONG lineGetLineName(HLINEAPP app, std::uint32_t device, std::uint32_t version, std::u16string &name)
{
    if (app != kApp || device >= kDevices)
        return LINEERR_BADDEVICEID;
    if (version != kVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    name = device == 0 ? u"Cellular Data" : u"Cellular Line";
    return 0;
}

LONG lineGetAddress(HLINEAPP app, std::uint32_t device, std::uint32_t address, std::uint32_t version,
                    std::u16string &text)
{
    if (app != kApp || device >= kDevices)
        return LINEERR_BADDEVICEID;
    if (version != kVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (address != 0)
        return LINEERR_INVALADDRESSID;
    // Device 0 succeeds with an empty address. Device 1 reads the number afresh, so a change shows
    // on the next call.
    text = device == 1 ? ReadString(Key::LocalMachine, registry::kEmulationKey, u"PhoneNumber") : std::u16string();
    return 0;
}

LONG lineShutdown(HLINEAPP app)
{
    return app == kApp ? 0 : LINEERR_OPERATIONFAILED;
}

} // namespace platform::phone
