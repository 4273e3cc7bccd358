/*
 * Turns separate pieces of device state into registry values, packing numbers, times and flags
 * into their binary layouts on the way. Setters with a limited range check their input before the
 * first write, so a refused call changes nothing. Machine-wide state goes under HKLM, while
 * appointments, missed calls and the profile go under HKCU. Values that belong together are
 * written in a chain that stops at the first failure and leaves the earlier ones in place.
 */
#include "platform/phone/DeviceStatus.h"

#include <vector>

#include "platform/clock/DeviceClock.h"
#include "platform/clock/LocalTime.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/sound/SoundSettings.h"

namespace platform::phone {

using registry::Key;
namespace {

constexpr Key HKLM = Key::LocalMachine;
constexpr Key HKCU = Key::CurrentUser;

// Least significant byte first: Bytes(0x1234, 2) gives 34 12. Higher bytes that do not fit are
// dropped, and count must not exceed 8, since shifting a 64-bit value by 64 or more is undefined.
std::vector<std::uint8_t> Bytes(std::uint64_t value, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
    return bytes;
}

std::u16string AppointmentKey(AppointmentKind kind)
{
    switch (kind) {
    case AppointmentKind::AllDay:
        return u"System\\State\\Appointments\\Event";
    case AppointmentKind::Current:
        return u"System\\State\\Appointments\\Current";
    case AppointmentKind::Next:
        break;
    }
    // Next leaves the switch by its break, so this return also serves a value outside the
    // enumeration.
    return u"System\\State\\Appointments\\Next";
}

} // namespace

bool SetBattery(std::uint32_t level, bool charging)
{
    if (level > 100)
        return false;
    // Level 50 while charging gives 50 * 65536 + 2 = 3276802.
    return WriteDword(HKLM, u"System\\State\\Battery", u"Main", (level << 16) | (charging ? 2u : 0u));
}

bool SetSignalStrength(std::uint32_t strength)
{
    return WriteDword(HKLM, kPhoneStateKey, u"Signal Strength Raw", strength);
}

bool SetOperatorName(const std::u16string &name)
{
    return WriteString(HKLM, kPhoneStateKey, u"Current Operator Name", name);
}

bool SetNetworkAvailable(std::uint32_t bits)
{
    return WriteDword(HKLM, kPhoneStateKey, u"Cellular System Available", bits);
}

std::uint32_t GetNetworkAvailable()
{
    return registry::ReadDword(HKLM, kPhoneStateKey, u"Cellular System Available");
}

bool SetMissedCalls(std::uint32_t count)
{
    return WriteDword(HKCU, kPhoneStateKey, u"Missed Call Count", count);
}

bool SetClockOffset(std::int64_t offset)
{
    if (!clock::SetDeviceClockOffset(offset))
        return false;
    // The value's bytes are the new local time, sixteen bits a field.
    const clock::SystemTime now = clock::GetLocalTime();
    // Eight fields of two bytes make 16 bytes, with the day of the week between month and day. The
    // year 2024 (0x07E8) comes first, as E8 07.
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t field :
         {now.year, now.month, now.dayOfWeek, now.day, now.hour, now.minute, now.second, now.milliseconds})
        for (std::uint8_t byte : Bytes(field, 2))
            bytes.push_back(byte);
    return WriteBinary(HKLM, u"System\\State\\DateTime", u"Time", bytes);
}

bool SetAlarm(std::uint32_t slot, std::uint32_t minutes, std::uint8_t days, bool on)
{
    // The last minute accepted is 1439 (23:59); 0x7F is all seven day bits set.
    if (slot > 2 || minutes >= 24 * 60 || days > 0x7F)
        return false;
    const std::u16string key = u"SOFTWARE\\Microsoft\\Clock\\" + std::u16string(1, char16_t(u'0' + slot));
    return WriteBinary(HKLM, key, u"AlarmTime", Bytes(minutes, 2)) &&
           WriteBinary(HKLM, key, u"AlarmDays", Bytes(days, 1)) &&
           WriteBinary(HKLM, key, u"AlarmFlags", Bytes(on ? 1 : 0, 2));
}

bool SetAppointment(AppointmentKind kind, const Appointment &appointment)
{
    if (appointment.busyStatus > 3)
        return false;
    const std::u16string key = AppointmentKey(kind);
    bool ok = WriteString(HKCU, key, u"Subject", appointment.subject) &&
              WriteString(HKCU, key, u"Location", appointment.location);
    // An absent time is skipped, not deleted, so a value already under the key stays until
    // ClearAppointment removes it.
    if (ok && appointment.start)
        ok = WriteBinary(HKCU, key, u"Start Time", Bytes(*appointment.start, 8));
    if (ok && appointment.end)
        ok = WriteBinary(HKCU, key, u"End Time", Bytes(*appointment.end, 8));
    // Last, so that a profile that follows the calendar reads the new appointment.
    return ok && WriteDword(HKCU, key, u"Busy Status", appointment.busyStatus);
}

bool ClearAppointment(AppointmentKind kind)
{
    const std::u16string key = AppointmentKey(kind);
    // The results of the deletions are not looked at, so clearing an appointment that is partly or
    // wholly absent still succeeds.
    for (const char16_t *name : {u"Subject", u"Location", u"Start Time", u"End Time", u"Busy Status"})
        DeleteValue(HKCU, key, name);
    return true;
}

bool SetProfile(const std::u16string &name)
{
    using namespace platform::sound;
    // The type is settled before the write, so that an unknown name returns with the active
    // profile unchanged. Automatic passes the name check too, but returns before the type is used.
    std::uint32_t type = SND_SOUNDTYPE_ON;
    if (name == u"Silent")
        type = SND_SOUNDTYPE_NONE;
    else if (name == u"Vibrate")
        type = SND_SOUNDTYPE_VIBRATE;
    else if (name != u"Normal" && name != u"Automatic")
        return false;
    if (!WriteString(HKCU, u"ControlPanel\\Profiles", u"ActiveProfile", name))
        return false;
    if (name == u"Automatic")
        return true;
    SoundFileInfo info;
    info.type = type;
    return SndSetSound(SND_EVENT_ALL, &info, false) == S_OK;
}

bool SetPhoneNumber(const std::u16string &number)
{
    return WriteString(HKLM, registry::kEmulationKey, u"PhoneNumber", number);
}

bool SetSyncServer(const std::u16string &server)
{
    return WriteString(HKLM, std::u16string(registry::kEmulationKey) + u"\\Sync", u"Server", server);
}

bool SetPushMail(bool on)
{
    const std::u16string key = std::u16string(registry::kEmulationKey) + u"\\Sync";
    const char16_t *value = on ? u"-1" : u"0";
    return WriteString(HKLM, key, u"PeakFrequency", value) && WriteString(HKLM, key, u"OffPeakFrequency", value);
}

} // namespace platform::phone
