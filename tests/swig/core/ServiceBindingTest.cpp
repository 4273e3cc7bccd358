// The small services page scripts call, run in real script states with the
// engine's and the shell's modules: dates and times, digits, the phone's
// destinations (read back from the process layer's start log), the picture
// picker, the settings store and timers.
#include "foundation/SwigBinding.h"
#include "platform/clock/LocalTime.h"
#include "platform/clock/LocaleFormat.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/registry/RegistryApi.h"
#include "platform/script/Script.h"
#include "platform/shell/BackgroundPrograms.h"
#include "platform/shell/PicturePicker.h"
#include "platform/text/Utf.h"
#include "services/machine_status/Store.h"
#include "shell/Shell.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::RunChunk;
using platform::clock::SystemTime;

// Fills the fields from year to minute and sets no weekday. The tests still expect 3 March 2009 to
// read as Tuesday.
SystemTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    SystemTime t;
    t.year = std::uint16_t(year);
    t.month = std::uint16_t(month);
    t.day = std::uint16_t(day);
    t.hour = std::uint16_t(hour);
    t.minute = std::uint16_t(minute);
    return t;
}

// Pins the clock, runs chunks in a script state and reads back which programs were asked for.
// Clock, conventions, start log and program table lie outside the fixture, so they are reset
// around each test.
class ServiceBindingTest : public ::testing::Test {
protected:
    ServiceBindingTest()
    {
        // 2009-03-03 (a Tuesday) 12:00 local time.
        platform::clock::SetFakeLocalTime(At(2009, 3, 3, 12, 0));
        // The log outlives a test, so entries left by an earlier one would otherwise appear in the
        // first Starts() here.
        platform::process::ClearStartLog();
    }
    ~ServiceBindingTest() override
    {
        // Takes out just the programs this test mapped. Left in the table, they would make a later
        // test find a program it expects to be absent.
        for (const std::u16string &program : m_installed)
            platform::process::ProgramTable::Instance().Unmap(program);
        platform::clock::SetFakeLocalTime(std::nullopt);
        platform::clock::SetFakeConventions(std::nullopt);
    }

    // The value of an expression as text, or "error: " and the error's text.
    std::string Eval(const std::string &expression)
    {
        return testsupport::EvalChunk(L, expression);
    }
    // ASSERT_EQ needs a void function and leaves only this one, so after a failed chunk the
    // calling test carries on. The chunk's text is printed to tell which one failed.
    void Run(const std::string &code) { ASSERT_EQ(RunChunk(L, code), "") << code; }

    // The phone's programs, here as a program that starts and ends at once.
    void Install(std::initializer_list<const char16_t *> programs)
    {
        for (const char16_t *program : programs) {
            // Mapping to /bin/true makes a start succeed without any window or lasting process.
            // The name is remembered so that the destructor can unmap it.
            platform::process::ProgramTable::Instance().Map(program, u"/bin/true");
            m_installed.push_back(program);
        }
    }

    // What was asked of the process layer: program and arguments, joined by "|".
    static std::vector<std::string> Starts()
    {
        // Reading also empties the log, so each call answers with what was started since the last
        // one. An argument with a space stays whole, as in "tmail.exe|-service|Work Mail", and an
        // empty argument shows as nothing after its bar.
        std::vector<std::string> starts;
        for (const auto &record : platform::process::StartLog()) {
            std::string line = platform::text::ToUtf8(record.program);
            for (const std::string &argument : record.arguments)
                line += "|" + argument;
            starts.push_back(line);
        }
        platform::process::ClearStartLog();
        return starts;
    }

    // Declared first, so the device root exists before the script state is made and goes away
    // after it.
    ContentDeviceRoot m_root;
    testsupport::CoreScriptState m_script;
    // Copied from m_script, so it has to be declared after it.
    lua_State *L = m_script.L;
    std::vector<std::u16string> m_installed;
};

using Strings = std::vector<std::string>;

TEST_F(ServiceBindingTest, TimesHaveFieldsAttributesAndValidity)
{
    // A time made by a script without arguments is the invalid one. It can be asked about its
    // validity, and converting it keeps it invalid, as the last line of this test shows.
    EXPECT_EQ(Eval("Time().IsValid"), "false");
    EXPECT_EQ(Eval("Time():IsValidScript()"), "false");
    Run("now = Time_GetNow()");
    EXPECT_EQ(Eval("now.Year .. '-' .. now.Month .. '-' .. now.Day .. ' ' .. now:GetMinute()"), "2009-3-3 0");
    // The getters give numbers: 2009 + 3 + 3 = 2015.
    EXPECT_EQ(Eval("now:GetYear() + now:GetMonth() + now:GetDay()"), "2015");
    EXPECT_EQ(Eval("now.IsValid"), "true");
    EXPECT_EQ(Eval("swig_type(now:GetFileTimeInt64())"), "__int64 *");
    // The file time is opaque to scripts.
    EXPECT_NE(Eval("now:GetFileTimeInt64().x").find("error: "), std::string::npos);
    // The assignment is a statement, but Eval takes an expression, so it is wrapped in a function
    // that is called on the spot.
    EXPECT_EQ(Eval("(function() now.Year = 3 end)()"), "error: Attempt to set immutable variable: Year");
    EXPECT_EQ(Eval("now:ToUTC().IsValid"), "true");
    EXPECT_EQ(Eval("Time():ToLocal().IsValid"), "false");
}

TEST_F(ServiceBindingTest, HoursFollowTheUsersClock)
{
    Run("t = Time_GetNow()");
    // No conventions are pinned yet, so the environment's locale decides. Under "C" the clock has
    // 24 hours, which leaves neither AM nor PM true.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Eval("t.IsTwentyFourHour"), "true");
    EXPECT_EQ(Eval("t.IsAM or t.IsPM"), "false");
    EXPECT_EQ(Eval("t:GetTimeString(TimeFormatOptions_Default)"), "12:00");
    unsetenv("LC_ALL");

    // Starts from the conventions in force and replaces three fields, so the rest stays as it was.
    // In the picture, "h" asks for twelve hours and "tt" for the AM or PM text.
    platform::clock::LocaleConventions twelve = platform::clock::CurrentConventions();
    twelve.timePicture = u"h:mm:ss tt";
    twelve.am = u"AM";
    twelve.pm = u"PM";
    platform::clock::SetFakeConventions(twelve);
    // Midnight and noon both show 12 and differ only in the marker: 0:30 is AM and 12:30 is PM.
    // From 13:00 on, twelve is taken off, giving 1.
    struct Case {
        int hour, minute;
        const char *shown;
    } cases[] = {{0, 30, "12 true false"}, {12, 30, "12 false true"}, {13, 0, "1 false true"}, {11, 59, "11 true false"}};
    for (const Case &c : cases) {
        // A time keeps the moment it was read, so the clock has to be moved first and "t" fetched
        // again for every case.
        platform::clock::SetFakeLocalTime(At(2009, 3, 3, c.hour, c.minute));
        Run("t = Time_GetNow()");
        EXPECT_EQ(Eval("t.Hour .. ' ' .. tostring(t.IsAM) .. ' ' .. tostring(t:GetIsPM())"), c.shown) << c.hour;
    }
    platform::clock::SetFakeLocalTime(At(2009, 3, 3, 13, 5));
    Run("t = Time_GetNow()");
    EXPECT_EQ(Eval("t:GetTimeString(TimeFormatOptions_Default)"), "1:05 PM");
    // Leaving out the marker also drops the space before it: "1:05", not "1:05 ".
    EXPECT_EQ(Eval("t:GetTimeString(TimeFormatOptions_ExcludeTimeMarker)"), "1:05");
    // A text that reads as a number is the options form; any other text a picture.
    EXPECT_EQ(Eval("t:GetTimeString('1')"), "1:05");
    // A picture overrides the user's clock: "HH" gives 13 although the conventions in force use
    // twelve hours.
    EXPECT_EQ(Eval("t:GetTimeString('HH:mm')"), "13:05");
    EXPECT_EQ(Eval("t:GetDateString(DateFormatOptions_UseDayOfWeek)"), "Tuesday");
    EXPECT_EQ(Eval("t:GetDateString('yyyy-MM-dd')"), "2009-03-03");
    // Pictures given in turn and again: each call formats with its own.
    EXPECT_EQ(Eval("t:GetTimeString('mm') .. '|' .. t:GetTimeString('mm') .. '|' .. t:GetTimeString('HH') .. '|' .."
                   " t:GetDateString('yyyy') .. '|' .. t:GetTimeString('mm') .. '|' .. t:GetDateString('MM')"),
              "05|05|13|2009|05|03");
    // The time itself is an argument, so this call passes one and the next passes three. Both
    // forms take two.
    EXPECT_EQ(Eval("t:GetTimeString()"), "error: No matching function for overloaded 'Time_GetTimeString'");
    EXPECT_EQ(Eval("t:GetDateString(1, 2)"), "error: No matching function for overloaded 'Time_GetDateString'");
}

TEST_F(ServiceBindingTest, DayComparisonsAgainstThePinnedToday)
{
    Run("now = Time_GetNow()");
    Run("function day(offsetMinutes)\n"
        "  local t = Time_GetNow()\n"
        "  return t\n"
        "end");
    // Times a script has are made by native services; shift the clock to make them.
    auto timeAt = [&](const char *name, SystemTime t) {
        // Leaves the clock at the given moment. After the last of these calls the clock is put
        // back to noon on 3 March, or "today" in the checks would be 28 February.
        platform::clock::SetFakeLocalTime(t);
        Run(std::string(name) + " = Time_GetNow()");
    };
    // Twelve hours and one minute before noon, yet already another date: IsYesterday goes by the
    // calendar and not by 24 hours.
    timeAt("yesterday", At(2009, 3, 2, 23, 59));
    // February 2009 has 28 days, so the 25th lies six days before 3 March and the 24th seven. The
    // first counts as the last week, the second does not, and neither does a time still to come.
    timeAt("sixDaysAgo", At(2009, 2, 25, 8, 0));
    timeAt("weekAgo", At(2009, 2, 24, 8, 0));
    timeAt("tomorrow", At(2009, 3, 4, 8, 0));
    // 11:00 on the next day is 23 hours away and 18:00 is 30 hours away, one on each side of the
    // limit.
    timeAt("in23Hours", At(2009, 3, 4, 11, 0));
    timeAt("in30Hours", At(2009, 3, 4, 18, 0));
    timeAt("minuteAgo", At(2009, 3, 3, 11, 59));
    timeAt("halfPastNine", At(2009, 3, 3, 9, 30));
    timeAt("lastJan", At(2009, 1, 31, 9, 0));
    timeAt("lastFeb", At(2009, 2, 28, 9, 0));
    platform::clock::SetFakeLocalTime(At(2009, 3, 3, 12, 0));

    EXPECT_EQ(Eval("now:IsToday()"), "true");
    EXPECT_EQ(Eval("yesterday:IsToday()"), "false");
    EXPECT_EQ(Eval("yesterday:IsYesterday()"), "true");
    EXPECT_EQ(Eval("sixDaysAgo:IsWithinLastWeek()"), "true");
    EXPECT_EQ(Eval("weekAgo:IsWithinLastWeek()"), "false");
    EXPECT_EQ(Eval("tomorrow:IsWithinLastWeek()"), "false");
    EXPECT_EQ(Eval("Time():IsWithinLastWeek()"), "false");
    // One day ahead, not two.
    EXPECT_EQ(Eval("in23Hours:IsWithinTwentyFourHours()"), "true");
    EXPECT_EQ(Eval("in30Hours:IsWithinTwentyFourHours()"), "false");
    // The window looks forward only: a minute ago is outside it, while the present moment itself
    // is inside.
    EXPECT_EQ(Eval("minuteAgo:IsWithinTwentyFourHours()"), "false");
    EXPECT_EQ(Eval("Time():IsWithinTwentyFourHours()"), "false");
    EXPECT_EQ(Eval("now:IsWithinTwentyFourHours()"), "true");

    // The result is the second time minus the first: 9:30 less 12:00 is -150 minutes, and swapping
    // the two changes the sign.
    EXPECT_EQ(Eval("Time_GetMinutesBetweenTheseTwoTimes(now, halfPastNine)"), "-150");
    EXPECT_EQ(Eval("Time_GetMinutesBetweenTheseTwoTimes(halfPastNine, now)"), "150");
    // The offsets move the argument, not the time asked. 28 February is the last day of its month,
    // and one month back lands on the last day of January, the 31st.
    EXPECT_EQ(Eval("lastJan:IsSameDay(lastFeb, 0, -1)"), "true");
    // The extra day moves the result on from 31 January to 1 February, so the days no longer
    // match.
    EXPECT_EQ(Eval("lastJan:IsSameDay(lastFeb, 0, -1, 1)"), "false");
    // The last offset counts days: 3 March less one is 2 March.
    EXPECT_EQ(Eval("yesterday:IsSameDay(now, 0, 0, -1)"), "true");
    EXPECT_EQ(Eval("now:IsSameDay(now)"), "true");
    EXPECT_EQ(Eval("now:IsSameDay(yesterday, 0)"), "false");
    // Offsets may be left out from the end, but the other time may not, and four offsets are one
    // too many.
    EXPECT_EQ(Eval("now:IsSameDay()"), "error: No matching function for overloaded 'Time_IsSameDay'");
    EXPECT_EQ(Eval("now:IsSameDay(now, 1, 2, 3, 4)"), "error: No matching function for overloaded 'Time_IsSameDay'");
}

TEST_F(ServiceBindingTest, DigitsTakeTheIntegerParts)
{
    // Positions count from 1 at the right, so digit 2 of 1234 is 3. Position 0 answers like 1, and
    // a position past the number gives 0. The number is rounded down, so 2.9 becomes 2 and -1.5
    // becomes -2, and a negative number gives negative digits. A position of 2.7 counts as 2.
    struct Case {
        const char *call, *digit;
    } cases[] = {
        {"1234, 2", "3"}, {"1234, 0", "4"}, {"1234, 6", "0"}, {"2.9, 1", "2"}, {"-1.5, 1", "-2"},
        {"-123, 1", "-3"}, {"1234, 2.7", "3"}, {"2000000000, 10", "2"}, {"2000000000, 11", "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(std::string("NumberUtilities_GetDigit(") + c.call + ")"), c.digit) << c.call;
}

TEST_F(ServiceBindingTest, DestinationsStartThePhonesPrograms)
{
    Install({u"ctlpnl.exe", u"tmail.exe", u"calendar.exe", u"Camera.exe", u"iexplore.exe", u"cprog.exe"});
    Run("seen = {}\n"
        "Shell_GetOnNavigateTo():connect(function(location) seen[#seen + 1] = location end)");
    // The counter runs on across tests, so the checks compare with its value at the start.
    const unsigned requests = platform::shell::BackgroundCloseRequests();

    Run("Shell_NavigateTo(ShellLocation_Clock, 'ignored')");
    // The clock's arguments are fixed: the script's text "ignored" does not reach the program.
    EXPECT_EQ(Starts(), Strings{"ctlpnl.exe|cplmain.cpl,16,0"});
    Run("Shell_NavigateTo(ShellLocation_Email, 'Work Mail')");
    // The account name stays one argument in spite of its space. The camera's text below is
    // treated differently: it is a command line and is split into "-mode" and "video".
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|Work Mail"});
    Run("Shell_NavigateTo(ShellLocation_EmailCreateMessage, 'Home')");
    // The bar at the end stands for an empty argument after "-to", a recipient left open.
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|Home|-to|"});
    Run("Shell_NavigateTo(ShellLocation_MessagingComposeSMS)");
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|SMS|-to|"});
    Run("Shell_NavigateTo(ShellLocation_CalendarWeekView)");
    EXPECT_EQ(Starts(), Strings{"calendar.exe|-vw"});
    Run("Shell_NavigateTo(ShellLocation_Camera, '-mode video')");
    EXPECT_EQ(Starts(), Strings{"Camera.exe|-mode|video"});
    Run("Shell_NavigateTo(ShellLocation_IEHome)");
    EXPECT_EQ(Starts(), Strings{"iexplore.exe|about:home"});
    // A location given as a numeric text is still a location.
    Run("Shell_NavigateTo('19', '')");
    EXPECT_EQ(Starts(), Strings{"cprog.exe"});
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "1,9,10,15,5,28,31,19");
    // Eight navigations so far, and each has asked the background programs to close once.
    EXPECT_EQ(platform::shell::BackgroundCloseRequests(), requests + 8);
    EXPECT_EQ(platform::shell::LastBytesSought(), 2u * 1024 * 1024);

    // Destinations that open nothing still announce themselves.
    Run("seen = {}\nShell_NavigateTo(13)\nShell_NavigateTo(16)\nShell_NavigateTo(99)");
    EXPECT_EQ(Starts(), Strings{});
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "13,16,99");
    // Three more requests, although nothing was started: the request does not depend on whether
    // the destination has a program.
    EXPECT_EQ(platform::shell::BackgroundCloseRequests(), requests + 11);
}

TEST_F(ServiceBindingTest, CustomDestinationsByNameOrProgram)
{
    Install({u"ctlpnl.exe", u"\\Program Files\\Notes\\notes.exe"});
    Run("seen = {}\n"
        "Shell_GetOnNavigateTo():connect(function(location) seen[#seen + 1] = location end)");
    // With a text in first place, a "ShellLocation::" name is looked up as a location, and other
    // text is taken as the path of a program.
    Run("Shell_NavigateTo('ShellLocation::Clock', 'x')");
    EXPECT_EQ(Starts(), Strings{"ctlpnl.exe|cplmain.cpl,16,0"});
    Run("Shell_NavigateTo('ShellLocation::clock', 'x')");
    Run("Shell_NavigateTo('ShellLocation::EmailNewMessage', '')");
    Run("Shell_NavigateTo('', '-a')");
    EXPECT_EQ(Starts(), Strings{}) << "wrong case, a name not offered, no program";
    // The backslashes pass through two languages: four in C++ are two in Lua and one in the path.
    // The quotes hold "a b.txt" together as one argument and are then removed.
    Run("Shell_NavigateTo('\\\\Program Files\\\\Notes\\\\notes.exe', '-open \"a b.txt\"')");
    EXPECT_EQ(Starts(), Strings{"\\Program Files\\Notes\\notes.exe|-open|a b.txt"});
    // The named clock is announced as 1 and the program given by path as 0. The three calls that
    // opened nothing in between announced nothing.
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "1,0");

    // One or two arguments are accepted. None and three both fail to find a form.
    EXPECT_EQ(Eval("Shell_NavigateTo()"), "error: No matching function for overloaded 'Shell_NavigateTo'");
    EXPECT_EQ(Eval("Shell_NavigateTo(1, 'a', 'b')"), "error: No matching function for overloaded 'Shell_NavigateTo'");
}

TEST_F(ServiceBindingTest, ComposedMessagesKeepEachTextOneArgument)
{
    Install({u"tmail.exe"});
    Run("seen = {}\n"
        "Shell_GetOnNavigateTo():connect(function(location) seen[#seen + 1] = location end)");
    Run("Shell_ComposeMessage('SMS', '+4930123', 'Hi', 'fine')");
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|SMS|-to|+4930123|-subject|Hi|-text|fine"});
    // Quotes and backslashes in a text cannot add arguments.
    Run("Shell_ComposeMessage('SMS', 'x\" -attach \"\\\\secret', 'say \"hi\"', 'end\\\\')");
    // The first text reaches the program as one argument with its quotes, its spaces and "-attach"
    // inside. The last text ends in a backslash, which must not swallow the quote that closes it.
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|SMS|-to|x\" -attach \"\\secret|-subject|say \"hi\"|-text|end\\"});
    // A missing text is empty.
    Run("Shell_ComposeMessage('SMS')");
    // The options are still passed, each followed by an empty argument, so the program sees the
    // same eight positions whatever the script left out.
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|SMS|-to||-subject||-text|"});
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "14,14,14");
}

// A page that pauses while another program is in front must not pause for one that
// never came: it is told only of destinations that are there, and learns from the
// answer whether one opened and, if not, why.
TEST_F(ServiceBindingTest, DestinationsAnswerWhetherTheyOpened)
{
    Run("seen = {}\n"
        "Shell_GetOnNavigateTo():connect(function(location) seen[#seen + 1] = location end)");
    // Between them the rows cover a program that is there, one that is not, an unknown name, a
    // missing window and locations with nothing to open.
    struct Case {
        const char *call;
        const char *answer;    // "opened|why"
        const char *announced; // the locations pages heard of
        const char *started;   // the start asked of the platform, if any
    } cases[] = {
        {"Shell_NavigateTo(ShellLocation_Camera, '-mode video')", "false|program not found: Camera.exe", "",
         "Camera.exe|-mode|video"},
        {"Shell_NavigateTo(ShellLocation_Clock)", "true|nil", "1", "ctlpnl.exe|cplmain.cpl,16,0"},
        {"Shell_NavigateTo('ShellLocation::Clock', '')", "true|nil", "1", "ctlpnl.exe|cplmain.cpl,16,0"},
        {"Shell_NavigateTo('\\\\nowhere\\\\x.exe', '-a')", "false|program not found: \\nowhere\\x.exe", "",
         "\\nowhere\\x.exe|-a"},
        {"Shell_NavigateTo('ShellLocation::clock', '')", "false|ShellLocation::clock is not a destination", "", ""},
        {"Shell_NavigateTo(ShellLocation_VoiceMail)", "false|no window of class MSCprog", "", ""},
        {"Shell_NavigateTo(ShellLocation_MissedCallLog)", "false|no platform destination for MissedCallLog", "", ""},
        {"Shell_NavigateTo(ShellLocation_EmailReadMessage)", "false|EmailReadMessage opens nothing", "13", ""},
        {"Shell_ComposeMessage('SMS', '1', 'a', 'b')", "false|program not found: tmail.exe", "",
         "tmail.exe|-service|SMS|-to|1|-subject|a|-text|b"},
    };
    // Only the control panel is mapped, so the camera, the mail program and the path under
    // \nowhere fail as not found.
    Install({u"ctlpnl.exe"});
    for (const Case &c : cases) {
        // Clears "seen" for every case and takes both results. After a success "why" is nil, which
        // tostring turns into the "nil" of the expected answers.
        Run("seen = {}\nopened, why = " + std::string(c.call));
        EXPECT_EQ(Eval("tostring(opened) .. '|' .. tostring(why)"), c.answer) << c.call;
        // A missing program is not announced, but EmailReadMessage is, as 13, although it opens
        // nothing.
        EXPECT_EQ(Eval("table.concat(seen, ',')"), c.announced) << c.call;
        // An empty text in the table means no start is expected. A program that was not found
        // still appears, because the log notes what was asked for and not what succeeded.
        EXPECT_EQ(Starts(), *c.started ? Strings{c.started} : Strings{}) << c.call;
    }
}

// A page asks whether a destination's program is here before it offers it; the
// question starts nothing and tells no page of a destination.
TEST_F(ServiceBindingTest, DestinationsTellWhetherTheirProgramIsHereWithoutOpening)
{
    Run("seen = {}\n"
        "Shell_GetOnNavigateTo():connect(function(location) seen[#seen + 1] = location end)");
    Install({u"ctlpnl.exe"});
    // With the control panel alone in place, Clock and Alarm are both available, so the two share
    // that program.
    const struct Case {
        const char *location;
        const char *here;
    } cases[] = {
        {"ShellLocation_Clock", "true"},   {"ShellLocation_Alarm", "true"},
        {"ShellLocation_Camera", "false"}, {"ShellLocation_MessagingComposeSMS", "false"},
        {"ShellLocation_Dialer", "false"},
    };
    for (const Case &c : cases) {
        Run("here = Shell_CanNavigateTo(" + std::string(c.location) + ")");
        EXPECT_EQ(Eval("tostring(here)"), c.here) << c.location;
    }
    // Even a failed start leaves an entry in the log, so an empty log shows that none was
    // attempted.
    EXPECT_EQ(Starts(), Strings{});
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "");
}

TEST_F(ServiceBindingTest, NewMailMessagesPickTheStoreOrTheExchangePartnership)
{
    using Trelin::Services::Shell;
    // SMS and ActiveSync are passed over as stores, which leaves Work as the single candidate.
    // With Home as well there would be two, and no command line is chosen.
    EXPECT_EQ(Shell::NewMessageCommandLine({u"SMS", u"ActiveSync", u"Work"}, false), u"-service \"Work\" -to \"\"");
    EXPECT_EQ(Shell::NewMessageCommandLine({u"SMS", u"ActiveSync", u"Work", u"Home"}, false), std::nullopt);
    // The flag stands for an Exchange partnership, which adds ActiveSync as a candidate. Alone it
    // is picked. Beside the store Work, in the next line, there are two candidates again and the
    // answer is none.
    EXPECT_EQ(Shell::NewMessageCommandLine({u"SMS"}, true), u"-service \"ActiveSync\" -to \"\"");
    EXPECT_EQ(Shell::NewMessageCommandLine({u"Work"}, true), std::nullopt);
    EXPECT_EQ(Shell::NewMessageCommandLine({}, false), std::nullopt);
    // Names beyond the list's 511 characters are not kept.
    EXPECT_EQ(Shell::NewMessageCommandLine({std::u16string(120, u'a'), std::u16string(120, u'b'),
                                            std::u16string(120, u'c'), std::u16string(120, u'd'),
                                            std::u16string(120, u'e')},
                                           false),
              std::nullopt);

    EXPECT_FALSE(Shell::HasExchangePartnership());
    Run("Shell_NavigateTo(ShellLocation_EmailNewMessage)");
    // The mail program is not installed in this test. The log shows the attempt all the same,
    // which is enough to read the arguments.
    EXPECT_EQ(Starts(), Strings{"tmail.exe"}) << "no store and no partnership: no command line";
    namespace reg = platform::registry;
    // A partnership is recognised from two registry values: the server's name, accepted here in
    // lower case, and the Enabled value set below.
    ASSERT_EQ(reg::SetString(reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\Server1", u"Name",
                             u"microsoft exchange"),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER,
                            u"Software\\Microsoft\\ActiveSync\\Partners\\Server1\\{C6D47067-6E92-480E-B0FC-4BA82182FAC7}",
                            u"Enabled", 1),
              reg::ERROR_SUCCESS);
    EXPECT_TRUE(Shell::HasExchangePartnership());
    // The same destination as before now gets arguments, so the registry is consulted at each
    // navigation and not remembered from the first.
    Run("Shell_NavigateTo(ShellLocation_EmailNewMessage)");
    EXPECT_EQ(Starts(), Strings{"tmail.exe|-service|ActiveSync|-to|"});
}

TEST_F(ServiceBindingTest, ThePicturePickerAnswersFromItsFolder)
{
    const unsigned before = platform::shell::PickRequestCount();
    // The folder does not exist yet, so the answer is an empty text and not an error. The request
    // is still counted.
    EXPECT_EQ(Eval("Shell_PickPicture()"), "") << "cancelled: nothing to pick";
    // The folder lies under the device root, and the picker's answer is given relative to that
    // root, as \QxvPicker\beach.JPG.
    const std::filesystem::path folder = std::filesystem::path(m_root.Path()) / "QxvPicker";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "notes.txt") << "not a picture";
    std::ofstream(folder / "zebra.png") << "png";
    // Of the three files, the text file is passed over and beach.JPG comes before zebra.png. Its
    // capital letters show that the case of the extension does not matter.
    std::ofstream(folder / "beach.JPG") << "jpg";
    EXPECT_EQ(Eval("Shell_PickPicture('\\\\My Documents')"), "\\QxvPicker\\beach.JPG");
    // The starting folder is recorded with the request, but it does not decide the answer, which
    // came from QxvPicker.
    EXPECT_EQ(platform::text::ToUtf8(platform::shell::LastPickRequest().initialFolder), "\\My Documents");
    EXPECT_EQ(platform::shell::PickRequestCount(), before + 2);
    EXPECT_EQ(Eval("Shell_PickPicture('a', 'b')"), "error: No matching function for overloaded 'Shell_PickPicture'");
    EXPECT_TRUE(Starts().empty()) << "the picker starts nothing";
}

TEST_F(ServiceBindingTest, TheSettingsStoreInScripts)
{
    boost::intrusive_ptr<Trelin::Services::Store> store(new Trelin::Services::Store);
    // The script's value needs a reference of its own beside the one "store" holds. The function
    // passed to PushReleased gives it back, so the two calls must stay paired.
    intrusive_ptr_add_ref(store.get());
    lodrin::swig::PushReleased(
        L, store.get(), lodrin::swig::Type<Trelin::Services::Store>::descriptor,
        [](void *p) { intrusive_ptr_release(static_cast<Trelin::Services::Store *>(p)); }, store.get());
    lua_setglobal(L, "store");

    // The event belongs to one key: setting "volume" counts as a change and setting "name" does
    // not, which leaves the counter at 1. The value 7.8 is stored as 7.
    Run("changes = 0\n"
        "store:GetValueChangedEvent(Lifetime_Application, 'volume'):connect(function() changes = changes + 1 end)\n"
        "store:SetIntValue(Lifetime_Application, 'volume', 7.8)\n"
        "store:SetStringValue(Lifetime_Application, 'name', 'Ann')");
    EXPECT_EQ(Eval("store:GetIntValue(Lifetime_Application, 'volume')"), "7");
    EXPECT_EQ(Eval("store:GetStringValue(Lifetime_Application, 'name')"), "Ann");
    EXPECT_EQ(Eval("store:GetStringValue(Lifetime_Application, 'missing')"), "");
    EXPECT_EQ(Eval("changes"), "1");
    // Reads the same setting from C++, where Lifetime_Application is provider 0.
    EXPECT_EQ(store->GetIntValue(0, Bstrlib::BString(u"volume")), 7);
    // The store's refusal reaches the script as an error with its text.
    EXPECT_EQ(Eval("store:GetIntValue(5, 'volume')"), "error: Store::GetIntValue has no storage provider 5.");
    // Reading an attribute the store does not have gives nil and raises no error.
    EXPECT_EQ(Eval("store.x"), "nil");
    // Collecting the script's value gives its reference back.
    Run("store = nil\ncollectgarbage()");
    // Clearing the global makes the value unreachable and the collection runs its release
    // function, so the one reference left is the one "store" holds.
    EXPECT_EQ(store->GetRefCount(), 1);
}

TEST_F(ServiceBindingTest, TimersAreMadeByScripts)
{
    EXPECT_EQ(Eval("swig_type(timer(1.5))"), "lodrin::timer *");
    // The interval keeps its fraction. The second argument is optional and comes back through
    // GetContext().
    EXPECT_EQ(Eval("timer(1.5, 'context').interval"), "1.5");
    EXPECT_EQ(Eval("timer(2, 'c'):GetContext()"), "c");
    // The error names new_timer, the function behind the script's "timer", because the interval
    // has to be given.
    EXPECT_EQ(Eval("timer()"), "error: No matching function for overloaded 'new_timer'");
    EXPECT_EQ(Eval("swig_type(timer(1).OnElapsed)"), "lodrin::detail::ILuaEvent *");
}

} // namespace
