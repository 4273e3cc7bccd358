/*
 * Turns the C library's locale into picture strings and names, then formats dates and times by
 * expanding such a picture. A formatting call clears its output, checks the fields, takes the
 * shared conventions (pinned, cached or newly built) and walks the chosen picture letter by
 * letter. The conventions are immutable once shared, so the mutex guards only the pointers and the
 * remembered variables, and formatting runs outside it. Time pictures shortened by flags are kept
 * per thread.
 */
#include "platform/clock/LocaleFormat.h"

#include "platform/text/Utf.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::clock {
namespace {

// Guards g_fake, g_cached and g_cachedFor. Callers copy the pointer under it and may go on reading
// their conventions after another thread has replaced them.
std::mutex g_mutex;
std::shared_ptr<const LocaleConventions> g_fake;
// Reading the locale builds some forty texts: keep them while the environment's
// locale variables stay as they were. Shared, so that a formatting call (a list
// row's time, say) neither copies them nor builds a key to compare.
std::shared_ptr<const LocaleConventions> g_cached;
constexpr const char *kLocaleVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
std::array<std::string, 3> g_cachedFor;

// Called with g_mutex held. An unset variable and an empty one count as the same.
bool LocaleAsCached()
{
    for (size_t i = 0; i < g_cachedFor.size(); ++i) {
        const char *value = std::getenv(kLocaleVariables[i]);
        if (g_cachedFor[i] != (value ? value : ""))
            return false;
    }
    return true;
}

void RememberLocale()
{
    for (size_t i = 0; i < g_cachedFor.size(); ++i) {
        const char *value = std::getenv(kLocaleVariables[i]);
        g_cachedFor[i] = value ? value : "";
    }
}

// One strftime conversion as a picture of the platform's letters.
void AppendConversion(std::u16string &picture, char c, locale_t locale);

// Rewrites a strftime format as a picture. Plain separators pass through and other plain
// characters gather into a quoted literal, so that they are not taken for fields: "%H h %M"
// becomes "HH 'h' mm".
std::u16string PictureFrom(const char *format, locale_t locale)
{
    std::u16string picture;
    std::u16string literal;
    // Closes the literal gathered so far, doubling any quote inside it. It must run before
    // anything else is appended, or the text would land after the field it precedes.
    auto flush = [&] {
        if (literal.empty())
            return;
        picture += u'\'';
        for (char16_t ch : literal)
            picture += ch == u'\'' ? std::u16string(u"''") : std::u16string(1, ch);
        picture += u'\'';
        literal.clear();
    };
    for (const char *p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            const char ch = *p;
            if (ch == ' ' || ch == ':' || ch == '/' || ch == '.' || ch == ',' || ch == '-') {
                flush();
                picture += char16_t(ch);
            } else {
                literal += char16_t(static_cast<unsigned char>(ch));
            }
            continue;
        }
        ++p;
        // Modifiers and padding flags have no counterpart in a picture, so "%Ey" is read as "%y"
        // and "%-d" as "%d".
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0')
            ++p;
        // The format ended inside a conversion; going on would step past its terminator.
        if (!*p)
            break;
        flush();
        AppendConversion(picture, *p, locale);
    }
    flush();
    return picture;
}

// A conversion with no case here adds nothing. The %r case goes back through PictureFrom, since
// the locale defines that format in terms of other conversions.
void AppendConversion(std::u16string &picture, char c, locale_t locale)
{
    switch (c) {
    case 'H': picture += u"HH"; break;
    case 'k': picture += u"H"; break;
    case 'I': picture += u"hh"; break;
    case 'l': picture += u"h"; break;
    case 'M': picture += u"mm"; break;
    case 'S': picture += u"ss"; break;
    case 'p': case 'P': picture += u"tt"; break;
    case 'R': picture += u"HH:mm"; break;
    case 'T': picture += u"HH:mm:ss"; break;
    case 'r': picture += PictureFrom(nl_langinfo_l(T_FMT_AMPM, locale), locale); break;
    case 'd': picture += u"dd"; break;
    case 'e': picture += u"d"; break;
    case 'm': picture += u"MM"; break;
    case 'y': picture += u"yy"; break;
    case 'Y': picture += u"yyyy"; break;
    case 'b': case 'h': picture += u"MMM"; break;
    case 'B': picture += u"MMMM"; break;
    case 'a': picture += u"ddd"; break;
    case 'A': picture += u"dddd"; break;
    case 'D': picture += u"MM/dd/yy"; break;
    case 'F': picture += u"yyyy-MM-dd"; break;
    case '%': picture += u"'%'"; break;
    default: break;
    }
}

LocaleConventions FromLocale()
{
    LocaleConventions c;
    // The empty name selects the locale from the environment, for the time category alone. When
    // that locale cannot be loaded, "C" stands in.
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    // With no locale at all, only the pictures are filled in; the names and markers stay empty and
    // expand to nothing.
    if (!locale) {
        c.timePicture = u"HH:mm:ss";
        c.shortDatePicture = u"MM/dd/yy";
        c.longDatePicture = u"dddd, MMMM dd, yyyy";
        c.yearMonthPicture = u"MMMM, yyyy";
        return c;
    }
    // Copies the text, so nothing in the result points into the locale once it is freed.
    auto text = [&](nl_item item) { return platform::text::FromUtf8(nl_langinfo_l(item, locale)); };
    c.timePicture = PictureFrom(nl_langinfo_l(T_FMT, locale), locale);
    c.shortDatePicture = PictureFrom(nl_langinfo_l(D_FMT, locale), locale);
    // The C library has no long-date or year-month format: order the parts as the
    // short date does.
    const std::u16string &s = c.shortDatePicture;
    // A missing letter gives npos, which sorts after every real position. In "dd.MM.yyyy" the day
    // is at 0, the month at 3 and the year at 6, so the day-first pictures are taken; "MM/dd/yy"
    // reaches the last branch.
    const size_t day = s.find(u'd'), month = s.find(u'M'), year = s.find(u'y');
    if (year < day && year < month) {
        c.longDatePicture = u"yyyy MMMM d, dddd";
        c.yearMonthPicture = u"yyyy MMMM";
    } else if (day < month) {
        c.longDatePicture = u"dddd, d MMMM yyyy";
        c.yearMonthPicture = u"MMMM yyyy";
    } else {
        c.longDatePicture = u"dddd, MMMM dd, yyyy";
        c.yearMonthPicture = u"MMMM, yyyy";
    }
    c.am = text(AM_STR);
    c.pm = text(PM_STR);
    for (int i = 0; i < 7; ++i) {
        c.dayNames[i] = text(DAY_1 + i);
        c.abbreviatedDayNames[i] = text(ABDAY_1 + i);
    }
    for (int i = 0; i < 12; ++i) {
        c.monthNames[i] = text(MON_1 + i);
        c.abbreviatedMonthNames[i] = text(ABMON_1 + i);
    }
    freelocale(locale);
    return c;
}

// Expand relies on this check: it indexes the month names with month - 1. The day is not checked
// against the month, and the year is not checked.
bool InRange(const SystemTime &t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

// Works the weekday out from the date, so the record's own dayOfWeek need not be filled in. The
// result, 0 for Sunday, indexes the day names directly.
int DayOfWeek(const SystemTime &t)
{
    tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = 12;
    timegm(&parts);
    return parts.tm_wday;
}

std::u16string Padded(unsigned value, size_t width)
{
    // The loop runs at least once, so 0 gives "0". Width is a minimum: 7 at width 2 gives "07",
    // and a longer number is not cut.
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value);
    while (digits.size() < width)
        digits.insert(digits.begin(), u'0');
    return digits;
}

// Expands a picture after what `out` holds; only the letters of the kind being
// formatted are fields.
void Expand(const std::u16string &picture, const SystemTime &t, const LocaleConventions &c, bool date,
            std::u16string &out)
{
    // Each pass takes one quoted literal or one run of the same letter, whose length picks the
    // form. At 15:05, "h:mm tt" gives "3", ":", "05", a blank and the whole afternoon marker.
    for (size_t i = 0; i < picture.size();) {
        const char16_t ch = picture[i];
        if (ch == u'\'') {
            // Inside the literal a doubled quote yields one quote. Without a closing quote, the
            // rest of the picture is literal.
            size_t j = i + 1;
            for (; j < picture.size(); ++j) {
                if (picture[j] == u'\'') {
                    if (j + 1 < picture.size() && picture[j + 1] == u'\'') {
                        out += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                out += picture[j];
            }
            i = j + 1;
            continue;
        }
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == ch)
            ++n;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const unsigned hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        if (!date && ch == u'h')
            out += Padded(hour12, n >= 2 ? 2 : 1);
        else if (!date && ch == u'H')
            out += Padded(t.hour, n >= 2 ? 2 : 1);
        else if (!date && ch == u'm')
            out += Padded(t.minute, n >= 2 ? 2 : 1);
        else if (!date && ch == u's')
            out += Padded(t.second, n >= 2 ? 2 : 1);
        else if (!date && ch == u't') {
            const std::u16string &marker = t.hour < 12 ? c.am : c.pm;
            out += n == 1 ? marker.substr(0, 1) : marker;
        } else if (date && ch == u'd') {
            if (n <= 2)
                out += Padded(t.day, n);
            else
                out += n == 3 ? c.abbreviatedDayNames[DayOfWeek(t)] : c.dayNames[DayOfWeek(t)];
        } else if (date && ch == u'M') {
            if (n <= 2)
                out += Padded(t.month, n);
            else
                out += n == 3 ? c.abbreviatedMonthNames[t.month - 1] : c.monthNames[t.month - 1];
        } else if (date && ch == u'y') {
            // For 2005, "y" gives "5", "yy" gives "05" and three or more letters give "2005".
            out += n <= 2 ? Padded(t.year % 100, n) : Padded(t.year, 4);
        } else {
            // Separators land here, as do letters of the other kind: a "d" in a time picture is
            // copied as it stands.
            out.append(n, ch);
        }
        i += n;
    }
}

// Drops one field kind from a picture with the separator before it (or, for a
// leading field, the blanks after it).
std::u16string Without(const std::u16string &picture, char16_t field)
{
    // Dropping 's' from "HH:mm:ss" finds it at 6, steps back over the colon to 5 and leaves
    // "HH:mm". Dropping 't' from "tt h:mm:ss" has nothing before it, so the blank after it goes
    // instead.
    std::u16string out = picture;
    for (size_t at = out.find(field); at != std::u16string::npos; at = out.find(field)) {
        size_t end = at;
        while (end < out.size() && out[end] == field)
            ++end;
        size_t begin = at;
        // Stops at a time letter or a quote, so neighbouring fields and literals survive.
        while (begin > 0 && std::u16string_view(u"hHmst'").find(out[begin - 1]) == std::u16string_view::npos)
            --begin;
        if (begin == 0)
            while (end < out.size() && out[end] == u' ')
                ++end;
        out.erase(begin, end - begin);
    }
    return out;
}

} // namespace

namespace {

std::shared_ptr<const LocaleConventions> SharedConventions()
{
    std::lock_guard lock(g_mutex);
    if (g_fake)
        return g_fake;
    if (!g_cached || !LocaleAsCached()) {
        // Built before the variables are remembered: if building throws, the old values still
        // differ and the next call tries again.
        g_cached = std::make_shared<const LocaleConventions>(FromLocale());
        RememberLocale();
    }
    return g_cached;
}

} // namespace

LocaleConventions CurrentConventions()
{
    return *SharedConventions();
}

void SetFakeConventions(std::optional<LocaleConventions> conventions)
{
    std::shared_ptr<const LocaleConventions> fake;
    // The copy is made before the lock is taken, so readers wait only for the pointer to change.
    if (conventions)
        fake = std::make_shared<const LocaleConventions>(std::move(*conventions));
    std::lock_guard lock(g_mutex);
    g_fake = std::move(fake);
}

namespace {

// The locale's time picture without the fields the flags drop, worked out once
// per conventions and set of flags: a list formats a time for each row it shows.
const std::u16string &TimePicture(const std::shared_ptr<const LocaleConventions> &conventions, unsigned flags)
{
    // The three flags are separate bits adding up to 7, so the masked flags index the eight slots
    // directly and other bits are ignored.
    constexpr unsigned kFields = kTimeNoMinutesOrSeconds | kTimeNoSeconds | kTimeNoTimeMarker;
    struct Derived {
        std::shared_ptr<const LocaleConventions> from;
        std::array<std::optional<std::u16string>, kFields + 1> pictures;
    };
    // One per thread, so no lock is needed. Holding the pointer keeps those conventions alive, so
    // new ones cannot appear at the same address and pass for them. The returned reference lasts
    // until this thread asks with other conventions.
    thread_local Derived derived;
    if (derived.from != conventions) {
        derived.from = conventions;
        derived.pictures = {};
    }
    std::optional<std::u16string> &picture = derived.pictures[flags & kFields];
    if (!picture) {
        std::u16string own = conventions->timePicture;
        // Leaving out minutes leaves out seconds too: "HH:mm:ss" becomes "HH:mm" here and "HH" in
        // the next step.
        if (flags & (kTimeNoSeconds | kTimeNoMinutesOrSeconds))
            own = Without(own, u's');
        if (flags & kTimeNoMinutesOrSeconds)
            own = Without(own, u'm');
        if (flags & kTimeNoTimeMarker)
            own = Without(own, u't');
        picture = std::move(own);
    }
    return *picture;
}

} // namespace

void FormatTime(const SystemTime &time, unsigned flags, const std::u16string *picture, std::u16string &out)
{
    // Cleared before the picture is read, which is why the two must not be the same string. A time
    // out of range leaves it empty.
    out.clear();
    if (!InRange(time))
        return;
    const std::shared_ptr<const LocaleConventions> shared = SharedConventions();
    Expand(picture ? *picture : TimePicture(shared, flags), time, *shared, false, out);
}

void FormatDate(const SystemTime &time, unsigned flags, const std::u16string *picture, std::u16string &out)
{
    out.clear();
    if (!InRange(time))
        return;
    const std::shared_ptr<const LocaleConventions> shared = SharedConventions();
    const LocaleConventions &c = *shared;
    // A given picture overrides the flags. The long date wins when both flags are set, and the
    // short date is the default, so its own flag is not tested.
    const std::u16string &own = picture                    ? *picture
                                : (flags & kDateLongDate)  ? c.longDatePicture
                                : (flags & kDateYearMonth) ? c.yearMonthPicture
                                                           : c.shortDatePicture;
    Expand(own, time, c, true, out);
}

std::u16string FormatTime(const SystemTime &time, unsigned flags, const std::u16string *picture)
{
    std::u16string out;
    FormatTime(time, flags, picture, out);
    return out;
}

std::u16string FormatDate(const SystemTime &time, unsigned flags, const std::u16string *picture)
{
    std::u16string out;
    FormatDate(time, flags, picture, out);
    return out;
}

std::u16string TimeFormatSetting()
{
    // "HH:mm:ss" contains the 24-hour letter and gives "1"; "h:mm:ss tt" does not and gives "0".
    return SharedConventions()->timePicture.find(u'H') != std::u16string::npos ? u"1" : u"0";
}

} // namespace platform::clock
