// The calls page holds the whole call history as a person meets it: the oldest
// call is still there after a new one; a row held down is deleted after a
// question, and Clear all deletes every call after one (home's missed calls
// follow); the strip offered for a number that is not a contact's names the
// caller and the number apart; a call that is on shows at the page's foot, and
// no row offers a call while it is on. Ten thousand calls are all in the list.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace calls_whole_history_process_test {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

// Page pixels of what tools/make-content draws.
constexpr Area kList{24, 80, 432, 412};
constexpr int kRowX = 100;
constexpr int RowY(int row)
{
    return 80 + 64 * row + 30;
}
// The first row's kind mark and its Call back button.
constexpr Area kFirstMark{24, 84, 6, 52};
constexpr Rgb kMissedRed{214, 64, 56};
constexpr Rgb kIncomingGreen{46, 160, 84};
constexpr Area kFirstCallBack{24 + 190 + 60, 80 + 31 + 9, 40, 10};
constexpr int kCallBackX = 24 + 190 + 80, kCallBackY = 80 + 31 + 14;
constexpr Rgb kCallBackGreen{38, 150, 82};
// The foot: the page's line (the call, what became of a request) and the strip
// offered for a number, with the line that names who it is.
constexpr Area kCallsStatus{24, 498, 340, 32};
constexpr Rgb kSoftInk{88, 96, 116};
constexpr Area kOffer{24, 496, 432, 38};
constexpr Rgb kOfferGround{214, 230, 218};
constexpr Rgb kInk{24, 28, 40};
constexpr int kClearX = 372 + 42, kClearY = 500 + 15;
// The confirm dialog's box and its two buttons.
constexpr Area kDialogBox{64, 154, 352, 20};
constexpr Rgb kDialogCard{34, 48, 86};
constexpr int kOkX = 80 + 75, kCancelX = 250 + 75, kDialogButtonY = 314 + 26;
// The question's note under it, in its pale ink.
constexpr Area kDialogNote{80, 212, 320, 84};
constexpr Rgb kNoteInk{178, 192, 224};
// Home's missed-calls count, red while it counts some.
constexpr Area kHomeMissed{20, 224, 140, 46};
constexpr Rgb kMissedCountRed{255, 128, 112};

// The strip's ground fills most of the foot while it shows; the foot's texts
// alone have a few edge pixels of that colour.
bool StripShows(const Picture &shot)
{
    return CountNear(shot, kOffer, kOfferGround, 6) > kOffer.width * kOffer.height / 4;
}

// The calls `trelin-device calls` lists now.
int CallsListed(CheckedShell &shell)
{
    std::error_code error;
    const auto before = std::filesystem::file_size(shell.Base() + "/tools.log", error);
    if (shell.RunDevice({"calls"}) != 0)
        return -1;
    std::ifstream output(shell.Base() + "/tools.log");
    std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    printed.erase(0, error ? 0 : std::size_t(before));
    int count = 0;
    for (const char *kind : {"\tmissed\t", "\tincoming\t", "\toutgoing\t"})
        for (std::size_t at = printed.find(kind); at != std::string::npos; at = printed.find(kind, at + 1))
            ++count;
    return count;
}

class CallsWholeHistoryProcessTest : public ShellAtHomeTest {
protected:
    void SetUp() override
    {
        ShellAtHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all")); // the Calls tile
        ASSERT_TRUE(shell.Logs("calls: history all 30, latest +351912345678 (contact)", from));
    }

    // A finger held on the page point until the page asks its question, which shows.
    ::testing::AssertionResult Hold(int x, int y, const std::string &asked)
    {
        return shell.Hold(x, y, asked, [&] {
            return shell.ShowsColour(kDialogBox, kDialogCard, 4) ? ::testing::AssertionSuccess()
                                                                 : ::testing::AssertionFailure() << "no question shows";
        });
    }
};

// After one new call the oldest is still there: at the list's end, and a tap opens it.
TEST_F(CallsWholeHistoryProcessTest, TheOldestCallStaysAfterANewOne)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+33 6 55 50 03 01"}), 0);
    ASSERT_TRUE(shell.Logs("calls: history all 31, latest +33 6 55 50 03 01,", from));
    EXPECT_EQ(CallsListed(shell), 31);

    // Page Down to the end: the last row is the oldest call, Olu's.
    from = shell.LogSize();
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(shell.Key("Next"), 0);
    ASSERT_TRUE(shell.Logs("calls: row outgoing Olu <Ade>", from));
    shell.Settled(kList);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, 80 + 412 - 34), 0);
    ASSERT_TRUE(shell.Logs("calls: open Olu <Ade>", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A row held down asks first: Cancel keeps the call, OK deletes it from the
// phone's history and from the list; the release opens nothing.
TEST_F(CallsWholeHistoryProcessTest, AHeldRowIsDeletedAfterAQuestion)
{
    ASSERT_TRUE(shell.ShowsColour(kFirstMark, kMissedRed, 6));
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(Hold(kRowX, RowY(0), "calls: delete? Ana Moreira"));
    ASSERT_TRUE(shell.Logs("dialog: asks Delete this call?", from));
    // The question covers the row: it names the call, who, the number and when.
    const std::size_t asked = shell.Log().find("calls: delete? Ana Moreira | ", from);
    ASSERT_NE(asked, std::string::npos);
    const std::size_t when = asked + std::string("calls: delete? Ana Moreira | ").size();
    EXPECT_TRUE(shell.Logs("dialog: note The call with Ana Moreira, +351912345678, " +
                               shell.Log().substr(when, shell.Log().find('\n', when) - when) +
                               " goes from the call history.\n",
                           from));
    EXPECT_TRUE(shell.ShowsColour(kDialogNote, kNoteInk, 20)) << "the question says nothing of the call";
    ASSERT_EQ(shell.Tap(kCancelX, kDialogButtonY), 0);
    ASSERT_TRUE(shell.Logs("calls: answered 1", from));
    EXPECT_EQ(shell.Log().find("calls: open", from), std::string::npos) << "the release opened the row";
    EXPECT_EQ(shell.Log().find("calls: deleted", from), std::string::npos);
    EXPECT_EQ(CallsListed(shell), 30);

    from = shell.LogSize();
    ASSERT_TRUE(Hold(kRowX, RowY(0), "calls: delete? Ana Moreira"));
    ASSERT_EQ(shell.Tap(kOkX, kDialogButtonY), 0);
    ASSERT_TRUE(shell.Logs("calls: deleted Ana Moreira", from));
    // The next call, Ana's answered one, is the first row now.
    ASSERT_TRUE(shell.Logs("calls: history all 29, latest +351 912 345 678 (contact)", from));
    EXPECT_TRUE(shell.ShowsColour(kFirstMark, kIncomingGreen, 6)) << "the deleted call still shows";
    EXPECT_EQ(CallsListed(shell), 29);
    EXPECT_EQ(shell.Log().find("calls: open", from), std::string::npos) << "the release opened the row";
    EXPECT_EQ(shell.Log().find("Navigate in complete: Trelin://contact.page", from), std::string::npos);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Clear all asks, then deletes every call; the missed calls home counted go too.
TEST_F(CallsWholeHistoryProcessTest, ClearAllDeletesEveryCallAndHomesCountFollows)
{
    // Outgoing calls shown: missed ones that come now are counted on home.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 330 + 51, 36), 0);
    ASSERT_TRUE(shell.Logs("calls: history outgoing 11", from));
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+33 6 55 50 04 01"}), 0);
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+33 6 55 50 04 02"}), 0);
    ASSERT_TRUE(shell.Logs(", missed count 2", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kClearX, kClearY), 0);
    ASSERT_TRUE(shell.Logs("dialog: asks Delete every call?", from));
    ASSERT_TRUE(shell.ShowsColour(kDialogBox, kDialogCard, 4));
    ASSERT_EQ(shell.Tap(kOkX, kDialogButtonY), 0);
    ASSERT_TRUE(shell.Logs("calls: cleared", from));
    ASSERT_TRUE(shell.Logs("calls: history outgoing 0, latest none, missed count 0", from));
    EXPECT_EQ(CallsListed(shell), 0);

    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Home"), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: missed 0", from));
    shell.Settled(kHomeMissed);
    EXPECT_EQ(CountNear(shell.Shot(), kHomeMissed, kMissedCountRed, 20), 0) << "home still counts missed calls";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The strip offered for a number that is not a contact's names it by the number
// alone, on one line, whatever name the call came with: not the network's name
// above it.
TEST_F(CallsWholeHistoryProcessTest, TheOfferNamesTheNumberAlone)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+15557654", "Ana Moreira"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +15557654 | Not in contacts", from));
    shell.Settled({24, 80, 432, 64});
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("calls: offer +15557654 | +15557654", from));
    ASSERT_TRUE(shell.WaitForShot(StripShows));
    shell.Settled(kOffer);
    const Picture shot = shell.Shot();
    // The number on the strip, and no second line under it.
    EXPECT_GT(CountNear(shot, {30, 498, 196, 32}, kInk, 40), 0) << "the strip names nothing";
    EXPECT_FALSE(CountNear(shot, {30, 498, 196, 9}, kInk, 40) > 0 && CountNear(shot, {30, 521, 196, 9}, kInk, 40) > 0)
        << "a name and a number on two lines";
}

// A call back placed from a row shows at the foot for the whole call; while it
// is on no row offers a call back; after it, they do again.
TEST_F(CallsWholeHistoryProcessTest, TheCallThatIsOnShowsAndNoRowOffersACall)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+31 6 5550 0199"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +31 6 5550 0199 | Not in contacts | ", from));
    ASSERT_TRUE(shell.ShowsColour(kFirstCallBack, kCallBackGreen, 20));

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallBackX, kCallBackY), 0);
    ASSERT_TRUE(shell.Logs("calls: call back +31 6 5550 0199", from));
    ASSERT_TRUE(shell.Logs("calls: call on +31 6 5550 0199", from));
    // The foot says so, no strip covers it, and no row offers a call.
    EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) {
        return CountNear(shot, kCallsStatus, kSoftInk, 30) > 0 && !StripShows(shot) &&
               CountNear(shot, kFirstCallBack, kCallBackGreen, 20) == 0;
    })) << "the call does not show, or a call is still offered";
    // It still shows a moment later: nothing took its place.
    shell.Settled(kOffer);
    const Picture later = shell.Shot();
    EXPECT_GT(CountNear(later, kCallsStatus, kSoftInk, 30), 0);
    EXPECT_FALSE(StripShows(later));

    // A tap on the row while the call is on offers nothing either.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("calls: a call is on, not calling +31 6 5550 0199", from));
    EXPECT_EQ(shell.Log().find("calls: offer", from), std::string::npos);

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    ASSERT_TRUE(shell.Logs("calls: call ended +31 6 5550 0199", from));
    EXPECT_TRUE(shell.ShowsColour(kFirstCallBack, kCallBackGreen, 20)) << "no call back offered after the call";
    EXPECT_EQ(shell.OutgoingCallsTo("+31 6 5550 0199"), 1);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Without the phone's network a call back says why and places nothing; an
// emergency number is called with no SIM or no signal, as phones do, but not in
// flight mode (the page does not switch the radio on).
TEST_F(CallsWholeHistoryProcessTest, WithoutTheNetworkOnlyAnEmergencyNumberIsCalledAndOnlyWithTheRadioOn)
{
    struct Case {
        std::vector<std::string> off, on; // trelin-device arguments: the state, and back
        const char *number;
        const char *refused; // why the page does not call, or nullptr: it calls
    } const cases[] = {
        {{"sim", "imsi", "none"}, {"sim", "imsi", "001010123456789"}, "+31 6 5550 0199", "there is no SIM card"},
        {{"sim", "imsi", "none"}, {"sim", "imsi", "001010123456789"}, "112", nullptr},
        {{"signal", "0"}, {"signal", "75"}, "+31 6 5550 0199", "there is no signal"},
        {{"signal", "0"}, {"signal", "75"}, "112", nullptr},
        {{"flightmode", "on"}, {"flightmode", "off"}, "112", "flight mode is on"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.off.front() + " " + c.off.back() + ", " + c.number);
        const int before = shell.OutgoingCallsTo(c.number);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "missed", c.number}), 0);
        ASSERT_TRUE(shell.Logs(std::string("calls: row missed ") + c.number + " |", from));
        ASSERT_TRUE(shell.ShowsColour(kFirstCallBack, kCallBackGreen, 20));
        ASSERT_EQ(shell.RunDevice(c.off), 0);
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kCallBackX, kCallBackY), 0);
        if (c.refused) {
            ASSERT_TRUE(shell.Logs(std::string("calls: not calling ") + c.number + ", " + c.refused, from));
            // The reason shows at the foot: the row under the button offers nothing over it.
            EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) {
                return CountNear(shot, kCallsStatus, kSoftInk, 30) > 0 && !StripShows(shot);
            })) << "the reason does not show";
            EXPECT_EQ(shell.Log().find("calls: offer", from), std::string::npos);
            EXPECT_EQ(shell.OutgoingCallsTo(c.number), before) << "a refused call is in the history";
        } else {
            ASSERT_TRUE(shell.Logs(std::string("calls: call back ") + c.number, from));
            ASSERT_TRUE(shell.Logs(std::string("calls: call on ") + c.number, from));
            from = shell.LogSize();
            ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
            ASSERT_TRUE(shell.Logs(std::string("calls: call ended ") + c.number, from));
            EXPECT_EQ(shell.OutgoingCallsTo(c.number), before + 1);
        }
        ASSERT_EQ(shell.RunDevice(c.on), 0);
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Ten thousand calls: the list counts them all, and a drag moves it.
class ManyCallsProcessTest : public ::testing::Test {
protected:
    CheckedShell shell;
};

TEST_F(ManyCallsProcessTest, TenThousandCallsAreAllInTheList)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    {
        std::ofstream out(shell.DevicePath("calllog.txt"), std::ios::trunc);
        for (int i = 0; i < 10000; ++i) {
            char when[32];
            // A minute apart, back from a December evening.
            const long minutes = i;
            std::snprintf(when, sizeof when, "2026-12-%02ld %02ld:%02ld:00", 28 - minutes / 1440,
                          23 - (minutes % 1440) / 60, 59 - minutes % 60);
            out << when << '\t' << (i % 3 == 0 ? 0 : 42) << '\t' << (i % 3 == 0 ? "missed" : "incoming") << '\t'
                << "+44 7700 9" << (10000 + i) << '\t' << "Caller " << (i + 1) << '\n';
        }
    }
    ASSERT_TRUE(shell.StartAtHome());
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all"));
    ASSERT_TRUE(shell.Logs("calls: history all 10000, ", from));
    const std::vector<int> top = shell.Settled(kList);
    ASSERT_EQ(shell.RunScreen({"drag", "200", std::to_string(80 + 380 + shelltest::kPageTop), "200",
                               std::to_string(80 + 20 + shelltest::kPageTop), "20", "16"}),
              0);
    EXPECT_FALSE(shell.Moved(kList, top).empty()) << "the list does not follow the finger";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace calls_whole_history_process_test
