// A call is the phone's, as a person meets it: a call placed from a contact's
// page shows on every page that leads to a call, also when the contact's page is
// left and opened again, and no page places a second call while it is on; a call
// placed by another program of the phone shows too. On Calls, a tap on a row of a
// number that is not a contact's offers what can be done with it, and an open
// Calls page shows a date where "today" no longer holds.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace phone_call_process_test {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

// Page pixels of what the pages draw (tools/make-content).
constexpr Area kPersonStatus{24, 414, 432, 36};
constexpr Area kCallButton{120, 456, 240, 60};
constexpr int kCallButtonX = 240, kCallButtonY = 486;
// The softkey strip under the page: the right softkey's label.
constexpr Area kRightSoftkey{250, 540, 220, 44};
constexpr int kBackSoftkeyX = 60;
constexpr Area kPeopleStatus{160, 8, 304, 40};
constexpr Area kCallsStatus{24, 498, 432, 32};
// The calls list's first row, and the strip under the list that offers what can
// be done with a number, its two buttons.
constexpr int kFirstRowX = 100, kFirstRowY = 80 + 30;
constexpr Area kOffer{24, 496, 432, 38};
constexpr Rgb kOfferGround{214, 230, 218};
constexpr int kOfferCallX = 230 + 54, kOfferTextX = 344 + 54, kOfferY = 499 + 16;

const std::string kAnasMobile = "+351 912 345 678";

// What shows a call (tools/make-content, tools/pages): the status text of the
// contact and favourites pages and that of the calls page; the Call button while
// a call is on and while it offers one; the softkeys' labels.
constexpr Rgb kCallInk{255, 226, 140};
constexpr Rgb kCallsInk{88, 96, 116};
constexpr Rgb kButtonOnACall{96, 110, 100};
constexpr Rgb kButtonOffering{40, 170, 70};
constexpr Rgb kLabelInk{255, 255, 255};
// Text is smoothed: its own colour shows in the middle of its strokes.
constexpr int kInk = 8;
// "On a call" against "Call", right-aligned: it starts at least this far further left.
constexpr int kOnACallLonger = 24;

// Of pixels as Settled gives them (0xRRGGBB), how many are near the colour.
int InkIn(const std::vector<int> &pixels, const Rgb &colour, int tolerance = kInk)
{
    int count = 0;
    for (const int p : pixels)
        count += shelltest::Near({p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff}, colour, tolerance);
    return count;
}

// The first column of the area's pixels that holds a label's ink; the width when none.
int LabelStart(const std::vector<int> &pixels, const Area &area)
{
    int start = area.width;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int p = pixels[i];
        if (shelltest::Near({p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff}, kLabelInk, kInk))
            start = std::min(start, int(i % std::size_t(area.width)));
    }
    return start;
}

class PhoneCallProcessTest : public ShellAtHomeTest {
protected:
    // The page's status shows the call in its ink while the call is on: the far
    // end hangs up after a while, and "Call ended" in the same ink is no call shown.
    bool ShowsTheCall(const Area &area, const Rgb &ink, const std::string &page, std::size_t from)
    {
        return shell.WaitForShot([&](const Picture &picture) {
            return CountNear(picture, area, ink, kInk) > 0 &&
                   shell.Log().find(page + ": call ended", from) == std::string::npos;
        });
    }

    // Home, then the Calls tile: all calls.
    void OpenCalls()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all"));
        ASSERT_TRUE(shell.Logs("calls: history all 30, ", from));
    }
};

TEST_F(PhoneCallProcessTest, ACallIsThePhonesOnEveryPageAndNoSecondOneIsPlaced)
{
    const int before = shell.OutgoingCallsTo(kAnasMobile);
    ASSERT_GE(before, 0);

    // People, then Ana's tile.
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    ASSERT_TRUE(shell.TapTo(397, 29, "Trelin://favourites.page")); // the people list's Favourites
    ASSERT_EQ(InkIn(shell.Settled(kPeopleStatus), kCallInk), 0) << "favourites says something before the call";
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(16 + 70, 56 + 130, "Trelin://contact.page?id="));
    ASSERT_TRUE(shell.Logs("contact: number Mobile " + kAnasMobile, from));
    ASSERT_EQ(InkIn(shell.Settled(kPersonStatus), kCallInk), 0) << "the page says something before the call";
    const std::vector<int> callOffered = shell.Settled(kRightSoftkey);
    const int callStart = LabelStart(callOffered, kRightSoftkey);
    ASSERT_LT(callStart, kRightSoftkey.width) << "no softkey label";
    ASSERT_GT(InkIn(shell.Settled(kCallButton), kButtonOffering, 4), kCallButton.width * kCallButton.height / 2);

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_TRUE(shell.Logs("contact: calling " + kAnasMobile, from));
    EXPECT_TRUE(ShowsTheCall(kPersonStatus, kCallInk, "contact", from)) << "the page does not say it calls";
    const std::vector<int> calling = shell.Settled(kPersonStatus);
    // While the call is on, neither the button nor the softkey offers a call: the
    // button turns grey, the softkey says "On a call".
    EXPECT_TRUE(shell.Changes(kRightSoftkey, callOffered));
    const std::vector<int> onACall = shell.Settled(kRightSoftkey);
    EXPECT_LT(LabelStart(onACall, kRightSoftkey), callStart - kOnACallLonger)
        << "the softkey still offers a call: its label starts at " << LabelStart(onACall, kRightSoftkey)
        << ", \"Call\" at " << callStart;
    EXPECT_TRUE(shell.WaitForShot([](const Picture &picture) {
        return CountNear(picture, kCallButton, kButtonOnACall, 4) > kCallButton.width * kCallButton.height / 2 &&
               CountNear(picture, kCallButton, kButtonOffering, 4) == 0;
    })) << "the button still offers a call";

    // Away and back: favourites shows the call; Ana's page, opened again, shows it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    ASSERT_TRUE(shell.Logs("favourites: call on ", from));
    EXPECT_TRUE(ShowsTheCall(kPeopleStatus, kCallInk, "favourites", from)) << "favourites shows no call";
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(16 + 70, 56 + 130, "Trelin://contact.page?id="));
    ASSERT_TRUE(shell.Logs("contact: call on Mobile " + kAnasMobile, from));
    EXPECT_TRUE(shell.Shows(kPersonStatus, calling)) << "the page opened again shows no call";
    EXPECT_TRUE(shell.Shows(kRightSoftkey, onACall)) << "the page opened again offers a call";

    // The button and the softkey's key place no second call: the first stays on.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_TRUE(shell.Logs("contact: a call is on, not calling " + kAnasMobile, from));
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.WaitForLog("contact: a call is on, not calling", std::chrono::seconds(30),
                                 shell.Log().find("contact: a call is on", from) + 1));
    EXPECT_EQ(shell.Log().find("contact: calling", from), std::string::npos) << shell.Log().substr(from);
    EXPECT_EQ(shell.OutgoingCallsTo(kAnasMobile), before) << "a call ended by a second one";

    // The far end hangs up: one call in the history, and the page offers a call again.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("contact: call ended Mobile " + kAnasMobile, from));
    EXPECT_EQ(shell.OutgoingCallsTo(kAnasMobile), before + 1) << "one call, however many taps";
    EXPECT_TRUE(shell.Shows(kRightSoftkey, callOffered)) << "the softkey offers a call again";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A call placed by another of the phone's programs is on while the Calls page is
// open: the page shows it, and its call back places none.
TEST_F(PhoneCallProcessTest, ACallPlacedElsewhereShowsOnCallsAndItsCallBackWaits)
{
    OpenCalls();
    ASSERT_FALSE(HasFatalFailure());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+31 6 5550 0199"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +31 6 5550 0199 | Not in contacts | ", from));
    ASSERT_EQ(InkIn(shell.Settled(kCallsStatus), kCallsInk), 0) << "the page says something before the call";

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "dial", "+44 20 7946 0000", "Ada Byron"}), 0) << shell.InstanceLog();
    // Named by its number: no contact has it, whatever name the call came with.
    ASSERT_TRUE(shell.Logs("calls: call on +44 20 7946 0000\n", from));
    EXPECT_TRUE(ShowsTheCall(kCallsStatus, kCallsInk, "calls", from)) << "the page does not show the call";

    // The row's Call back, while that call is on, places none.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 190 + 80, 80 + 31 + 14), 0);
    ASSERT_TRUE(shell.Logs("calls: a call is on, not calling +31 6 5550 0199", from));
    EXPECT_EQ(shell.Log().find("calls: call back", from), std::string::npos) << shell.Log().substr(from);

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("calls: call ended +44 20 7946 0000\n", from));
    EXPECT_TRUE(shell.Logs("calls: row outgoing +44 20 7946 0000 | Not in contacts", from));
    EXPECT_EQ(shell.OutgoingCallsTo("+44 20 7946 0000"), 1);
    EXPECT_EQ(shell.OutgoingCallsTo("+31 6 5550 0199"), 0);
}

// A tap on any row answers: a number that is not a contact's offers a call back
// and a text, each of which does what it says; a caller without a number is
// told that nothing can be done.
TEST_F(PhoneCallProcessTest, ARowOfANumberThatIsNoContactsOffersWhatCanBeDone)
{
    OpenCalls();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char *number, *name;
        const char *offered; // the trace of the offer; empty: none can be made
        const char *said;    // the trace when none can be made
    } const cases[] = {
        {"+15557654", "Ana Moreira", "calls: offer +15557654 | +15557654", ""}, // the network's name: not shown
        {"+33 6 55 50 01 07", "", "calls: offer +33 6 55 50 01 07 | +33 6 55 50 01 07", ""},
        {"", "", "", "calls: no number for Unknown caller"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offered);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "missed", c.number, c.name}), 0);
        ASSERT_TRUE(shell.Logs("calls: row missed ", from));
        shell.Settled({24, 80, 432, 64});
        const std::vector<int> status = shell.Settled(kCallsStatus);
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
        if (*c.offered == '\0') {
            ASSERT_TRUE(shell.Logs(c.said, from));
            // In the status's ink, in place of what it said before.
            EXPECT_TRUE(shell.WaitForShot([&](const Picture &picture) {
                return shelltest::Pixels(picture, kCallsStatus) != status &&
                       CountNear(picture, kCallsStatus, kCallsInk, kInk) > 0;
            })) << "the page says nothing";
            continue;
        }
        ASSERT_TRUE(shell.Logs(c.offered, from));
        EXPECT_TRUE(shell.ShowsColour(kOffer, kOfferGround, 6)) << "no offer under the list";

        // Call back calls the number; the call ends.
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kOfferCallX, kOfferY), 0);
        ASSERT_TRUE(shell.Logs(std::string("calls: call back ") + c.number, from));
        ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
        ASSERT_TRUE(shell.Logs("calls: call ended ", from));
        EXPECT_EQ(shell.OutgoingCallsTo(c.number), 1);
    }

    // The first case's number again, and a text to it: the compose page, to it,
    // named as every page names a number no contact has: by the number.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+15557654", "Ana Moreira"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +15557654 | Not in contacts", from));
    shell.Settled({24, 80, 432, 64});
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("calls: offer +15557654 | +15557654", from));
    ASSERT_TRUE(shell.ShowsColour(kOffer, kOfferGround, 6));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kOfferTextX, kOfferY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page?", from));
    EXPECT_TRUE(shell.Logs("compose: to +15557654\n", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The rows of an open Calls page say "today" by a time alone; when the phone's
// date moves on, by a clock set a week ahead or by midnight passing, they show
// the call's date.
TEST_F(PhoneCallProcessTest, TodaysTimesFollowTheDate)
{
    struct Case {
        const char *name;
        const char *before; // the clock when the call comes
        const char *after;  // the clock set then; empty: the clock runs on past midnight
    } const cases[] = {
        // Later than every call of the bundled history, so that the call is the newest.
        {"a week ahead", "2027-03-01 10:00:00", "2027-03-08 10:00:00"},
        {"midnight", "2027-03-09 23:59:45", ""},
    };
    OpenCalls();
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string number = "+33 6 55 50 02 0" + std::to_string(++n);
        const std::string row = "calls: row missed " + number + " | Not in contacts | ";
        ASSERT_EQ(shell.RunDevice({"clock", "set", c.before}), 0);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "missed", number}), 0);
        ASSERT_TRUE(shell.Logs(row, from));
        const std::string log = shell.Log();
        const std::size_t at = log.find(row, from) + row.size();
        const std::string today = log.substr(at, log.find(" | ", at) - at);
        ASSERT_EQ(today.find('/'), std::string::npos) << today;

        from = shell.LogSize();
        if (*c.after != '\0') {
            ASSERT_EQ(shell.RunDevice({"clock", "set", c.after}), 0);
        }
        // The row may be drawn again for other reasons before the date moves (a slow
        // build reaches midnight late): the first drawing with its day counts.
        std::string shown;
        for (std::size_t pos = from; shown.empty() || shown == today;) {
            ASSERT_TRUE(shell.Logs(row, pos)) << "last shown: " << shown;
            const std::string later = shell.Log();
            const std::size_t next = later.find(row, pos) + row.size();
            shown = later.substr(next, later.find(" | ", next) - next);
            pos = next;
        }
        EXPECT_NE(shown, today) << "still shown as today's";
        EXPECT_NE(shown.find(today), std::string::npos) << shown << " is not the call's time with its day";
    }
    ASSERT_EQ(shell.RunDevice({"clock", "host"}), 0);
}

} // namespace phone_call_process_test
