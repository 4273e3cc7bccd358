#include "platform/power/DevicePower.h"

#include "platform/fs/FileLock.h"
#include "platform/power/PowerQueue.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"
#include "platform/text/CaseMapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform::power {
namespace {

// Device names ignore case ("bkl1:" is the backlight too) and become safe file names
// in the runtime folder.
std::string StateFile(std::u16string_view device)
{
    static const char hex[] = "0123456789ABCDEF";
    std::u16string folded(device);
    platform::text::ToUpper(folded.data(), folded.size());
    std::string name = "power/device-";
    for (char16_t unit : folded) {
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
            name += static_cast<char>(unit);
        else
            for (int shift = 12; shift >= 0; shift -= 4)
                name += hex[(unit >> shift) & 0xF];
    }
    return name;
}

// The device's state file (a name in the runtime folder), locked; never through a link.
int OpenLocked(const std::string &name)
{
    const platform::fs::OpenOptions options{platform::fs::OpenAccess::ReadWrite, true, false, false, 0600};
    return platform::fs::HoldExclusive(platform::fs::OpenRuntimeFile(name, options));
}

DevicePowerState ReadState(int fd)
{
    char digit = 0;
    if (pread(fd, &digit, 1, 0) == 1 && digit >= '0' && digit <= '4')
        return static_cast<DevicePowerState>(digit - '0');
    return D0;
}

} // namespace

bool GetDevicePower(std::u16string_view device, DevicePowerState &state)
{
    if (device.empty())
        return false;
    platform::io::UniqueFd fd;
    try {
        fd.Reset(OpenLocked(StateFile(device)));
    } catch (...) {
        return false;
    }
    if (!fd)
        return false;
    state = ReadState(fd.Get());
    return true;
}

bool SetDevicePower(std::u16string_view device, DevicePowerState state)
{
    if (device.empty() || state < D0 || state > D4)
        return false;
    platform::io::UniqueFd fd;
    try {
        fd.Reset(OpenLocked(StateFile(device)));
    } catch (...) {
        return false;
    }
    if (!fd)
        return false;
    const DevicePowerState previous = ReadState(fd.Get());
    const char digit = static_cast<char>('0' + state);
    const bool stored = pwrite(fd.Get(), &digit, 1, 0) == 1 && ftruncate(fd.Get(), 1) == 0;
    fd.Reset(); // the lock goes before anyone is told
    if (!stored)
        return false;
    // Readers look the state up when told: the state is stored before anyone is told.
    if (previous != state) {
        const bool on = state <= D1;
        PostPowerNotification(PBT_TRANSITION, on ? POWER_STATE_ON : POWER_STATE_IDLE, on ? u"on" : u"useridle");
    }
    return true;
}

bool IsBacklightOn()
{
    DevicePowerState state = D0;
    GetDevicePower(kBacklightDevice, state);
    return state <= D1;
}

bool SetBacklight(bool on)
{
    return SetDevicePower(kBacklightDevice, on ? D0 : D4);
}

} // namespace platform::power
