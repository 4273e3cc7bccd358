// Script class "Time" and the functions Time_GetNow and
// Time_GetMinutesBetweenTheseTwoTimes: dates and times for page scripts.
#include "foundation/SwigBinding.h"
#include "services/common/Time.h"
#include "swig/core/trelinluabindings.h"

#include <cstdint>
#include <string>

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::DateFormatOptions;
using Trelin::Services::Time;
using Trelin::Services::TimeFormatOptions;

// One day in file-time units of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr std::int64_t kTicksPerDay = 864000000000LL;

// A file time reaches scripts as an opaque 64-bit value.
struct FileTime {
    std::int64_t value;
};

// Gives FileTime the descriptor that GetFileTimeInt64 pushes its values under. No methods are
// bound to it.
const TypeDeclaration<FileTime> s_fileTime(Trelin::swig::CoreModule(), "__int64 *");

// The picture argument, as a view of a buffer of the thread's (a text) or of
// `held` (a text object). A list's rows format their times with the same few
// pictures, row after row, and the text formatted goes straight into a script
// string: nothing is allocated for either once the buffers have grown.
std::u16string_view Picture(lua_State *L, int index, BString &held)
{
    // Tests the exact type, because lua_isstring would also accept numbers. Callers have already
    // sent numbers to the options form, so what arrives here is a string or something Arg can turn
    // into a BString. The view returned then points into the caller's `held`, which must outlive
    // its use.
    if (lua_type(L, index) != LUA_TSTRING) {
        held = Arg<BString>(L, index);
        return held.view();
    }
    // One buffer per thread: the view returned below holds only until the next call on the same
    // thread, so format with it at once and do not store it.
    thread_local std::u16string read;
    read.clear();
    // A failed conversion gives an empty picture, not an error.
    if (!platform::script::ToString16(L, index, read))
        return {};
    return read;
}

// A number, or a text that reads as one, chooses the options form.
int GetTimeString(lua_State *L)
{
    // Self counts as an argument, so a valid call has exactly two values on the stack.
    return Guard(L, [L]() -> int {
        if (lua_gettop(L) != 2)
            RaiseNoMatch(L, "Time_GetTimeString");
        const Time *self = SelfArg<Time>(L);
        // Declared outside the call below so that a view into it stays valid while the time is
        // formatted.
        BString held;
        platform::script::PushString(L, lua_isnumber(L, 2) ? self->FormatTimeString(Arg<TimeFormatOptions>(L, 2))
                                                           : self->FormatTimeString(Picture(L, 2, held)));
        return 1;
    });
}

// Chooses its form as GetTimeString does, with date options in place of time options: the text "1"
// is read as options, while "d MMM" is a picture.
int GetDateString(lua_State *L)
{
    return Guard(L, [L]() -> int {
        if (lua_gettop(L) != 2)
            RaiseNoMatch(L, "Time_GetDateString");
        const Time *self = SelfArg<Time>(L);
        BString held;
        platform::script::PushString(L, lua_isnumber(L, 2) ? self->FormatDateString(Arg<DateFormatOptions>(L, 2))
                                                           : self->FormatDateString(Picture(L, 2, held)));
        return 1;
    });
}

// These four wrappers give each argument count of IsSameDay its own function, so that Overloads
// can choose among them by what the script passed. Offsets left out here are left to Time itself.
bool SameDay(Time &self, Time &other) { return self.IsSameDay(other); }
bool SameDayYears(Time &self, Time &other, int years) { return self.IsSameDay(other, years); }
bool SameDayMonths(Time &self, Time &other, int years, int months) { return self.IsSameDay(other, years, months); }
bool SameDayDays(Time &self, Time &other, int years, int months, int days)
{
    return self.IsSameDay(other, years, months, days);
}

// Reads the clock on each call, so the answer for the same object changes when the day does.
bool IsToday(Time &self) { return self.IsSameDay(Time::GetNow()); }
// The offsets are years, months and days, in the order SameDayDays passes them, so only the day is
// shifted, by minus one.
bool IsYesterday(Time &self) { return self.IsSameDay(Time::GetNow(), 0, 0, -1); }

// From now up to, not including, one day ahead.
bool IsWithinTwentyFourHours(Time &self)
{
    // An invalid time answers false before it is converted to a file time.
    if (!self.IsValid())
        return false;
    const std::int64_t now = static_cast<std::int64_t>(Time::GetNow().ToFileTime());
    const std::int64_t then = static_cast<std::int64_t>(self.ToFileTime());
    // Needed because integer division rounds towards zero: a time one hour ago differs by
    // -36,000,000,000 ticks, which divided by a day gives 0 and would pass the test below.
    if (then < now)
        return false;
    // 23 hours ahead is 828,000,000,000 ticks and gives 0, so true; exactly 24 hours gives 1, so
    // false.
    return (then - now) / kTicksPerDay == 0;
}

// The hour as the clock setting shows it: unchanged on a twenty-four hour clock, otherwise 1 to
// 12. Scripts need GetIsAM or GetIsPM to tell the halves of the day apart.
int GetHour(Time &self)
{
    const int hour = self.Get().hour;
    if (Time::IsTwentyFourHour())
        return hour;
    // Midnight is shown as 12, not 0.
    if (hour == 0)
        return 12;
    // Noon stays 12, 13 becomes 1 and 23 becomes 11.
    return hour > 12 ? hour - 12 : hour;
}

// Under a twenty-four hour clock both this and GetIsPM answer false, so one being false does not
// make the other true.
bool GetIsAM(Time &self) { return !Time::IsTwentyFourHour() && self.Get().hour < 12; }
// Noon, hour 12, counts as PM; midnight, hour 0, as AM.
bool GetIsPM(Time &self) { return !Time::IsTwentyFourHour() && self.Get().hour >= 12; }
int GetYear(Time &self) { return self.Get().year; }
int GetMonth(Time &self) { return self.Get().month; }
int GetDay(Time &self) { return self.Get().day; }
int GetMinute(Time &self) { return self.Get().minute; }
bool IsValidScript(Time &self) { return self.IsValid(); }
// The setting belongs to no single time; the unused parameter lets it be bound as a method and
// attribute of the object.
bool GetIsTwentyFourHour(Time &) { return Time::IsTwentyFourHour(); }
bool IsWithinLastWeek(Time &self) { return self.IsWithinLastWeek(); }
Time ToUTC(Time &self) { return self.ToUTC(); }
Time ToLocal(Time &self) { return self.ToLocal(); }

int GetFileTimeInt64(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const Time *self = SelfArg<Time>(L);
        // Boxed on the heap so that all 64 bits survive the trip through the script. The deleter
        // is handed over with the value, which leaves the freeing to the script side.
        auto *value = new FileTime{static_cast<std::int64_t>(self->ToFileTime())};
        PushReleased(L, value, Type<FileTime>::descriptor, &DeleteObject<FileTime>, value);
        return 1;
    });
}

Time GetNow() { return Time::GetNow(); }

// Script numbers hold whole minutes only within 32 bits.
std::int32_t MinutesBetween(Time &first, Time &second)
{
    // The cast keeps 32 signed bits, enough for about 4,080 years of minutes in either direction.
    return static_cast<std::int32_t>(Time::GetMinutesBetweenTheseTwoTimes(first, second));
}

// Attributes share their getters with the methods, so self.Hour and self:GetHour() agree, and the
// null setters make them read-only. GetTimeString, GetDateString and GetFileTimeInt64 are bound
// directly because they handle the Lua stack themselves.
const ClassBinding<Time> s_time(Trelin::swig::CoreModule(), {
    .name = "Time",
    .pretty = "Trelin::Services::Time *",
    .constructor = Constructor<Time>,
    .destructor = DeleteObject<Time>,
    .methods = {
        {"GetTimeString", &GetTimeString},
        {"GetDateString", &GetDateString},
        {"IsToday", Function<&IsToday>},
        {"IsYesterday", Function<&IsYesterday>},
        {"IsWithinTwentyFourHours", Function<&IsWithinTwentyFourHours>},
        {"IsWithinLastWeek", Function<&IsWithinLastWeek>},
        {"IsSameDay", Overloads<"Time_IsSameDay", Over<&SameDay>, Over<&SameDayYears>, Over<&SameDayMonths>,
                                Over<&SameDayDays>>},
        {"GetYear", Function<&GetYear>},
        {"GetMonth", Function<&GetMonth>},
        {"GetDay", Function<&GetDay>},
        {"GetHour", Function<&GetHour>},
        {"GetMinute", Function<&GetMinute>},
        {"GetIsAM", Function<&GetIsAM>},
        {"GetIsPM", Function<&GetIsPM>},
        {"IsValidScript", Function<&IsValidScript>},
        {"GetIsTwentyFourHour", Function<&GetIsTwentyFourHour>},
        {"GetFileTimeInt64", &GetFileTimeInt64},
        {"ToUTC", Function<&ToUTC>},
        {"ToLocal", Function<&ToLocal>},
    },
    .attributes = {
        {"Year", Function<&GetYear>, nullptr},
        {"Month", Function<&GetMonth>, nullptr},
        {"Day", Function<&GetDay>, nullptr},
        {"Hour", Function<&GetHour>, nullptr},
        {"Minute", Function<&GetMinute>, nullptr},
        {"IsAM", Function<&GetIsAM>, nullptr},
        {"IsPM", Function<&GetIsPM>, nullptr},
        {"IsValid", Function<&IsValidScript>, nullptr},
        {"IsTwentyFourHour", Function<&GetIsTwentyFourHour>, nullptr},
    },
});

const FunctionBinding s_now(Trelin::swig::CoreModule(), "Time_GetNow", Function<&GetNow>);
const FunctionBinding s_minutes(Trelin::swig::CoreModule(), "Time_GetMinutesBetweenTheseTwoTimes",
                                Function<&MinutesBetween>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkTimeBinding() {}
