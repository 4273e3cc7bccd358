/*
 * Types the destination for Shell::NavigateTo and Shell::CanOpen; renumbering an entry would
 * redirect scripts that pass its number.
 */
#pragma once
// The destinations page scripts open by number.
#include <cstdint>

namespace Trelin::Services {

// The fixed base type can also hold unlisted numbers such as 33.
enum class ShellLocation : std::int32_t {
    Custom = 0,
    Clock = 1,
    Alarm = 2,
    CalendarAgendaView = 3,
    CalendarDayView = 4,
    CalendarWeekView = 5,
    CalendarMonthView = 6,
    CalendarYearView = 7,
    VoiceMail = 8,
    Email = 9,
    EmailCreateMessage = 10,
    EmailAddAccount = 11,
    EmailNewMessage = 12,
    // Opens nothing by design, like 16, yet OnNavigateTo is raised.
    EmailReadMessage = 13,
    Messaging = 14,
    MessagingComposeSMS = 15,
    MessagingReadMessage = 16,
    MissedCallLog = 17,
    WiFi = 18,
    Dialer = 19,
    PhoneSettings = 20,
    Bluetooth = 21,
    Sound = 22,
    Settings = 23,
    NewContact = 24,
    ContactList = 25,
    Opera = 26,
    Album = 27,
    Camera = 28,
    SIMManager = 29,
    Loudwell = 30,
    // From here on Shell::GetLocationName answers "unknown".
    IEHome = 31,
    IEFavorites = 32,
};

} // namespace Trelin::Services
