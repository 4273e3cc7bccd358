#pragma once
// The emulated phone's other status values, as its drivers and applications
// would write them (battery, network, messages, clock alarms, calendar,
// profile); trelin-device sets them from outside. Each writes the value the
// system watches, so watchers in every process hear of the change.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::phone {

// level 0-100; "Main": level in bits 16-31, bit 1 while charging.
bool SetBattery(std::uint32_t level, bool charging);
bool SetSignalStrength(std::uint32_t strength);
bool SetOperatorName(const std::u16string &name);
// Bits as "Cellular System Available" holds them (0x01 GPRS ... 0x40 HSDPA, 0x80000000 CSD).
bool SetNetworkAvailable(std::uint32_t bits);
std::uint32_t GetNetworkAvailable();
bool SetMissedCalls(std::uint32_t count);

// The phone's clock set apart from the host's by `offset` seconds (0: the host's
// time again, DeviceClock.h). Setting it rewrites HKLM System\State\DateTime
// "Time" with the new local time, as the phone does when its clock is set, so
// whatever shows the time hears of it at once instead of at its next minute.
bool SetClockOffset(std::int64_t offset);

// Clock alarm slot 0-2: minutes after midnight, days (bit 0 Monday .. bit 6 Sunday).
bool SetAlarm(std::uint32_t slot, std::uint32_t minutes, std::uint8_t days, bool on);

enum class AppointmentKind { AllDay, Current, Next };
struct Appointment {
    std::u16string subject;
    std::u16string location;
    // "Busy Status" as the calendar stores it: 0 free, 1 tentative, 2 busy, 3 out of office.
    std::uint32_t busyStatus = 0;
    // Universal file times; not written when absent.
    std::optional<std::uint64_t> start;
    std::optional<std::uint64_t> end;
};
bool SetAppointment(AppointmentKind kind, const Appointment &appointment);
bool ClearAppointment(AppointmentKind kind);

// "Normal", "Silent", "Vibrate" or "Automatic": written as the active profile,
// with the sound type it implies (Automatic leaves the sound type alone).
bool SetProfile(const std::u16string &name);

bool SetPhoneNumber(const std::u16string &number);
// The synchronisation partner's server and whether push mail is on (peak and
// off-peak frequency -1, else 0).
bool SetSyncServer(const std::u16string &server);
bool SetPushMail(bool on);

} // namespace platform::phone
