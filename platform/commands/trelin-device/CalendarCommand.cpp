/*
 * Turns command words into a clock alarm or an appointment and hands it to the phone layer. Each
 * handler parses its words first and makes one storing call at the end, so a malformed word throws
 * before anything is stored. Days travel as a bit mask, alarm times as minutes, and appointment
 * times as universal file times converted from local time.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/clock/LocalTime.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/text/Utf.h"

namespace {

namespace phone = platform::phone;

// Days as "mon,tue,...", "weekdays", "weekend", "daily" or "none".
std::uint8_t ParseDays(const std::string &text)
{
    if (text == "none")
        return 0;
    if (text == "daily")
        return 0x7F;
    // Monday is bit 0 and Sunday bit 6, so 0x1F is Monday to Friday and 0x60 is Saturday and
    // Sunday.
    if (text == "weekdays")
        return 0x1F;
    if (text == "weekend")
        return 0x60;
    static const char *const kNames[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    std::uint8_t days = 0;
    std::size_t start = 0;
    // The <= lets an empty last piece through to the check below: "mon," leaves start at 4, the
    // text's size, and the empty day is refused, as is an empty text. After the last piece, start
    // is size + 1 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string day = text.substr(start, comma - start);
        int bit = -1;
        for (int i = 0; i < 7; ++i)
            if (day == kNames[i])
                bit = i;
        if (bit < 0)
            throw std::invalid_argument("unknown day \"" + day + "\" (mon ... sun, weekdays, weekend, daily, none)");
        // "mon,wed" gives 1 | 4 = 5; a day named twice sets the same bit again.
        days = std::uint8_t(days | (1u << bit));
        start = comma + 1;
    }
    return days;
}

int Alarm(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 2, 4, "alarm SLOT on|off [HH:MM [DAYS]]");
    const std::uint32_t slot = trelin_device::ParseNumber(args[0], 2, "the alarm slot");
    const bool on = trelin_device::ParseSwitch(args[1], "on", "off");
    // Words left out become 07:00 (420 minutes) and all seven days, also when the alarm is
    // switched off: the slot's earlier time is not looked up.
    const std::uint32_t minutes = args.size() > 2 ? trelin_device::ParseClockTime(args[2]) : 7 * 60;
    const std::uint8_t days = args.size() > 3 ? ParseDays(args[3]) : 0x7F;
    return trelin_device::Done(phone::SetAlarm(slot, minutes, days, on));
}

// "YYYY-MM-DDTHH:MM" in local time, as a universal file time.
std::uint64_t ParseLocalTime(const std::string &text)
{
    platform::clock::SystemTime time;
    unsigned y, mo, d, h, mi;
    char t;
    // %c takes the separator without skipping white space, so a space is accepted as well as T.
    // Fewer than six converted fields means the text broke off or has another shape.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u", &y, &mo, &d, &t, &h, &mi) != 6 || (t != 'T' && t != ' '))
        throw std::invalid_argument("a date and time is YYYY-MM-DDTHH:MM, not \"" + text + "\"");
    time.year = std::uint16_t(y);
    time.month = std::uint16_t(mo);
    time.day = std::uint16_t(d);
    time.hour = std::uint16_t(h);
    time.minute = std::uint16_t(mi);
    std::uint64_t local = 0, universal = 0;
    // Month, day, hour and minute are not range-checked above; a date the conversion refuses ends
    // here.
    if (!platform::clock::SystemTimeToFileTime(time, local) || !platform::clock::LocalFileTimeToFileTime(local, universal))
        throw std::invalid_argument("no such date and time: \"" + text + "\"");
    return universal;
}

int Appointment(const std::vector<std::string> &args)
{
    const char *usage = "appointment allday|current|next (clear | SUBJECT [LOCATION [free|tentative|busy|away [START [END]]]])";
    trelin_device::ExpectCount(args, 2, 6, usage);
    phone::AppointmentKind kind;
    if (args[0] == "allday")
        kind = phone::AppointmentKind::AllDay;
    else if (args[0] == "current")
        kind = phone::AppointmentKind::Current;
    else if (args[0] == "next")
        kind = phone::AppointmentKind::Next;
    else
        throw std::invalid_argument(std::string("usage: ") + usage);
    // "clear" is a command only as the last word; with a location after it, it is the subject of
    // an appointment.
    if (args[1] == "clear" && args.size() == 2)
        return trelin_device::Done(phone::ClearAppointment(kind));
    phone::Appointment appointment;
    appointment.subject = platform::text::FromUtf8(args[1]);
    if (args.size() > 2)
        appointment.location = platform::text::FromUtf8(args[2]);
    if (args.size() > 3) {
        static const char *const kStatus[] = {"free", "tentative", "busy", "away"};
        // 4 marks "not found", being one past the table; otherwise the word's position is the
        // value stored, so "busy" gives 2.
        std::uint32_t status = 4;
        for (std::uint32_t i = 0; i < 4; ++i)
            if (args[3] == kStatus[i])
                status = i;
        if (status == 4)
            throw std::invalid_argument("a busy status is free, tentative, busy or away");
        appointment.busyStatus = status;
    }
    if (args.size() > 4)
        appointment.start = ParseLocalTime(args[4]);
    if (args.size() > 5)
        appointment.end = ParseLocalTime(args[5]);
    return trelin_device::Done(phone::SetAppointment(kind, appointment));
}

} // namespace

TRELIN_DEVICE_COMMAND("alarm", "SLOT on|off [HH:MM [DAYS]]  clock alarm 0-2; DAYS mon,tue,... weekdays weekend daily none", Alarm);
TRELIN_DEVICE_COMMAND("appointment", "allday|current|next (clear | SUBJECT [LOCATION [free|tentative|busy|away [START [END]]]])  START/END as YYYY-MM-DDTHH:MM", Appointment);
