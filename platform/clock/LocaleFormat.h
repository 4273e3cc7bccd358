#pragma once
// The platform's locale-aware date and time formatters. Conventions (pictures,
// day and month names, the morning and afternoon markers) come from the C
// library's locale of the environment (LC_TIME); tests can pin their own.
//
// Pictures use the platform's letters: h/hh (12-hour), H/HH (24-hour), m/mm,
// s/ss, t/tt (marker) for times; d/dd/ddd/dddd, M/MM/MMM/MMMM, y/yy/yyyy for
// dates; text between single quotes is literal ('' is one quote).
#include <array>
#include <optional>
#include <string>

#include "platform/clock/LocalTime.h"

namespace platform::clock {

// Formatter flags, numbered as the platform numbers them.
inline constexpr unsigned kTimeNoMinutesOrSeconds = 1;
inline constexpr unsigned kTimeNoSeconds = 2;
inline constexpr unsigned kTimeNoTimeMarker = 4;
inline constexpr unsigned kDateShortDate = 1;
inline constexpr unsigned kDateLongDate = 2;
inline constexpr unsigned kDateYearMonth = 8;

struct LocaleConventions {
    std::u16string timePicture;     // "HH:mm:ss", "h:mm:ss tt"
    std::u16string shortDatePicture;
    std::u16string longDatePicture;
    std::u16string yearMonthPicture;
    std::u16string am, pm;
    std::array<std::u16string, 7> dayNames, abbreviatedDayNames;       // Sunday first
    std::array<std::u16string, 12> monthNames, abbreviatedMonthNames;
};

// The conventions in effect: the pinned ones, else the environment's locale.
LocaleConventions CurrentConventions();
// Test control: nullopt returns to the environment's locale.
void SetFakeConventions(std::optional<LocaleConventions> conventions);

// A null picture takes the locale's own (with the flags above); a picture is used
// as given. Empty for a time whose fields are out of range.
std::u16string FormatTime(const SystemTime &time, unsigned flags, const std::u16string *picture);
std::u16string FormatDate(const SystemTime &time, unsigned flags, const std::u16string *picture);
// The same into `out` (not the picture), replacing what it held: a caller that
// formats often keeps one string and its room.
void FormatTime(const SystemTime &time, unsigned flags, const std::u16string *picture, std::u16string &out);
void FormatDate(const SystemTime &time, unsigned flags, const std::u16string *picture, std::u16string &out);

// The locale's time-format setting: "1" for the 24-hour clock, "0" for the 12-hour.
std::u16string TimeFormatSetting();

} // namespace platform::clock
