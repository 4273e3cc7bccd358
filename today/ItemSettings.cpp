/*
 * Reads and writes the registry afresh on each call, so a change made by another program is seen
 * at the next read. The one thing kept in memory is the last launch this process saved, paired
 * with the steady clock at that moment. SaveLastLaunch fills that record and
 * SteadyTimeOfLastLaunch answers from it only while the value asked about is still the one saved;
 * the throttle depends on this pair to measure time without trusting the phone's clock.
 */
#include "today/ItemSettings.h"

#include "platform/clock/Clock.h"
#include "platform/clock/LocalTime.h"
#include "platform/debug/DebugOutput.h"
#include "platform/registry/RegistryApi.h"
#include "today/HomeScreenKeys.h"

#include <cstring>
#include <mutex>

namespace Trelin::Today {
namespace {

namespace registry = platform::registry;

// A failed read and a stored value equal to the fallback look the same to the caller.
uint32_t ReadDword(registry::Key root, std::u16string_view key, std::u16string_view name, uint32_t fallback)
{
    uint32_t value = 0;
    return registry::GetDWORD(root, key, name, value) == registry::ERROR_SUCCESS ? value : fallback;
}

// Creates or opens the settings key, writes, flushes and closes it.
bool WriteSetting(std::u16string_view name, uint32_t type, const uint8_t *data, uint32_t size)
{
    registry::Key key = registry::Key::Null;
    if (registry::CreateKey(registry::HKEY_CURRENT_USER, kSettingsKey, key) != registry::ERROR_SUCCESS)
        return false;
    // The flush is tried only after the value was set, and a failed flush counts as a failed
    // write. The key is closed on either outcome.
    const bool written = registry::SetValue(key, name, type, data, size) == registry::ERROR_SUCCESS &&
                         registry::FlushKey(key) == registry::ERROR_SUCCESS;
    registry::CloseKey(key);
    return written;
}

void ReportFailedWrite(std::u16string_view name)
{
    platform::debug::Write(u"[TrelinToday]: could not write " + std::u16string(name) + u" to the registry\n");
}

// The last "LastLaunch" this process wrote, and the steady clock at that write.
struct WrittenLaunch {
    // Guards the three fields as a set, so that a reader cannot pair one launch's value with
    // another launch's steady time.
    std::mutex mutex;
    bool known = false;
    uint64_t value = 0;
    int64_t steady = 0;
};

// A local static is made at first use, and the language makes that first use by two threads at
// once well defined.
WrittenLaunch &Written()
{
    static WrittenLaunch written;
    return written;
}

} // namespace

uint32_t ItemSettings::ReadSetting(std::u16string_view name, uint32_t fallback)
{
    return ReadDword(registry::HKEY_CURRENT_USER, kSettingsKey, name, fallback);
}

// Each value falls back by itself, so one missing colour leaves the others as stored. The
// fallbacks repeat the initial values of ItemLook and must be kept in step with them.
ItemLook ItemSettings::ReadLook()
{
    ItemLook look;
    look.showLogo = ReadSetting(kShowLogo, 0) != 0;
    look.backgroundColor = ReadSetting(kBackGroundColor, 0);
    look.normalTextColor = ReadSetting(kNormalTextColor, 0xFFFFFF);
    look.highlightTextColor = ReadSetting(kHilightTextColor, 0xFFFFFF);
    look.useTodayWatermark = ReadSetting(kUseTodayWatermark, 1) != 0;
    return look;
}

bool ItemSettings::ReadAutoLaunch()
{
    return ReadSetting(kAutoLaunchToday, 1) != 0;
}

uint64_t ItemSettings::ReadLastLaunch()
{
    registry::Key key = registry::Key::Null;
    if (registry::OpenKey(registry::HKEY_CURRENT_USER, kSettingsKey, registry::KEY_READ, key) !=
        registry::ERROR_SUCCESS)
        return 0;
    uint8_t data[8] = {};
    // Goes in as the room in the buffer and comes back as the size of the data, so a shorter value
    // fails the size check below.
    uint32_t size = sizeof data;
    uint32_t type = 0;
    const bool read = registry::QueryValue(key, kLastLaunch, &type, data, &size) == registry::ERROR_SUCCESS &&
                      type == registry::REG_BINARY && size == sizeof data;
    registry::CloseKey(key);
    if (!read)
        return 0;
    uint64_t value = 0;
    // Copied as raw bytes, in the same byte order as SaveLastLaunch stores them; the byte buffer
    // need not be aligned for a 64-bit read.
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool ItemSettings::SaveLastLaunch(uint64_t localFileTime)
{
    uint8_t data[8];
    std::memcpy(data, &localFileTime, sizeof data);
    // Taken before the write, so the time spent on flushing counts as time since the launch.
    const int64_t steady = SteadyNow();
    const bool written = WriteSetting(kLastLaunch, registry::REG_BINARY, data, sizeof data);
    if (!written)
        ReportFailedWrite(kLastLaunch);
    WrittenLaunch &record = Written();
    // Locked only after the registry work, so a slow flush holds up no reader. A reader that comes
    // in between finds no match for the new value and gets none.
    std::lock_guard lock(record.mutex);
    // Zero is no launch at all; a failed write left some older value in place.
    record.known = written && localFileTime != 0;
    record.value = localFileTime;
    record.steady = steady;
    return written;
}

std::optional<int64_t> ItemSettings::SteadyTimeOfLastLaunch(uint64_t lastLaunch)
{
    WrittenLaunch &record = Written();
    std::lock_guard lock(record.mutex);
    // Another program may have replaced the stored value since; the steady time then belongs to a
    // different launch and must not be used.
    if (!record.known || record.value != lastLaunch)
        return std::nullopt;
    return record.steady;
}

int64_t ItemSettings::SteadyNow()
{
    return platform::clock::PerformanceCounter() / (platform::clock::PerformanceFrequency() / 10000000);
}

uint32_t ItemSettings::ReadLaunchCounter()
{
    return ReadSetting(kLaunchCounter, 0);
}

bool ItemSettings::SaveLaunchCounter(uint32_t counter)
{
    uint8_t data[4];
    std::memcpy(data, &counter, sizeof data);
    const bool written = WriteSetting(kLaunchCounter, registry::REG_DWORD, data, sizeof data);
    if (!written)
        ReportFailedWrite(kLaunchCounter);
    return written;
}

// A missing value reads as 0, which means not ready.
bool ItemSettings::RadioReady()
{
    return (ReadDword(registry::HKEY_LOCAL_MACHINE, kPhoneStateKey, kRadioReadyState, 0) & kRadioReadyBit) != 0;
}

// A missing value means that the demo has not been played.
bool ItemSettings::DemoPlayed()
{
    return ReadDword(registry::HKEY_LOCAL_MACHINE, kDemoKey, kColdBootDemoPlayed, 0) != 0;
}

bool ItemSettings::ItemEnabled()
{
    return ReadDword(registry::HKEY_LOCAL_MACHINE, kItemKey, u"Enabled", 1) != 0;
}

// The local time is converted as it stands, without a time zone, so the result may be compared
// only with other local file times. It jumps when the clock is set.
uint64_t ItemSettings::LocalNow()
{
    uint64_t now = 0;
    platform::clock::SystemTimeToFileTime(platform::clock::GetLocalTime(), now);
    return now;
}

} // namespace Trelin::Today
