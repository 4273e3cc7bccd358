// What the phone itself is doing, as a person meets it on the pages: a call
// placed from a contact's page is on until it ends, and the page says both; a
// clock set from outside shows at once on home and in the top strip alike;
// flight mode shows wherever the radio does and is named as the cause of a
// failed fetch; looking at the missed calls clears home's count of them.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

// Page pixels of what the pages draw (tools/make-content).
constexpr Area kStripClock{180, -52, 120, 52}; // the top strip's clock, above the page
constexpr Area kHomeTime{0, 52, 480, 110};
constexpr Area kHomeDate{94, 160, 292, 36};
constexpr Area kHomeOperator{20, 10, 200, 34};
constexpr Area kHomeBars{226, 12, 50, 30};
constexpr Area kHomeMissed{20, 224, 140, 46};
constexpr Area kPersonStatus{24, 414, 432, 36};
constexpr Rgb kStatusInk{255, 226, 140}; // the person page's status line
constexpr int kCallButtonX = 240, kCallButtonY = 486;
constexpr Rgb kCross{224, 64, 48};
constexpr int kBackSoftkeyX = 60;

class PhoneStateProcessTest : public ShellAtHomeTest {};

TEST_F(PhoneStateProcessTest, ACallFromAContactIsOnUntilItEndsAndATapMeanwhilePlacesNoOther)
{
    const std::string number = "+351 912 345 678";
    const int before = shell.OutgoingCallsTo(number);
    ASSERT_GE(before, 0);

    // People, then Ana's tile.
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    ASSERT_TRUE(shell.TapTo(397, 29, "Trelin://favourites.page")); // the people list's Favourites
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(16 + 70, 56 + 130, "Trelin://contact.page?id="));
    ASSERT_TRUE(shell.Logs("contact: number Mobile " + number, from));
    const std::vector<int> quiet = shell.Settled(kPersonStatus);

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_TRUE(shell.Logs("contact: calling " + number, from));
    ASSERT_TRUE(shell.Changes(kPersonStatus, quiet)) << "the page says it calls";
    EXPECT_TRUE(shell.ShowsColour(kPersonStatus, kStatusInk, 12)) << "the words are not drawn";
    const std::vector<int> calling = shell.Settled(kPersonStatus);

    // Two more taps while the call is on, by the button and by the softkey's key.
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_TRUE(shell.Logs("contact: a call is on, not calling " + number, from));
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.WaitForLog("contact: a call is on, not calling", std::chrono::seconds(30),
                                 shell.Log().find("contact: a call is on", from) + 1));
    EXPECT_EQ(shell.Log().find("contact: call ended", from), std::string::npos) << "the call is still on";
    EXPECT_TRUE(shell.Shows(kPersonStatus, calling)) << "still calling";
    EXPECT_EQ(shell.OutgoingCallsTo(number), before) << "a call on is not in the history yet";

    // The far end hangs up: the page says the call has ended, and it is in the
    // history once, with Ana's name.
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("contact: call ended Mobile " + number, from));
    EXPECT_TRUE(shell.Changes(kPersonStatus, calling)) << "the page says the call has ended";
    EXPECT_TRUE(shell.ShowsColour(kPersonStatus, kStatusInk, 12)) << "the words are not drawn";
    EXPECT_EQ(shell.OutgoingCallsTo(number), before + 1) << "three taps, one call";
    EXPECT_NE(shell.RunDevice({"call", "end"}), 0) << "no call is on any more";

    // Now a tap calls again.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_TRUE(shell.Logs("contact: calling " + number, from));
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("contact: call ended Mobile " + number, from));
    EXPECT_EQ(shell.OutgoingCallsTo(number), before + 2);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(PhoneStateProcessTest, ASetClockShowsAtOnceOnHomeAndInTheStrip)
{
    struct Case {
        std::vector<std::string> clock;
        const char *date;  // home's trace of the date it shows; empty: the host's, whatever it is
        bool stripChanges; // false: the same minute, another day
        const char *battery;
    } const cases[] = {
        {{"clock", "set", "2026-12-24 18:30:00"}, ", Thursday, December 24, 2026", true, "5"},
        {{"clock", "set", "2026-12-25 18:30:00"}, ", Friday, December 25, 2026", false, "60"},
        {{"clock", "host"}, "", true, "40"},
    };
    // Home's date on the host's clock, which the last case goes back to.
    const Picture hosts = shell.Shot();
    ASSERT_FALSE(hosts.Empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock.back());
        const Picture before = shell.Shot();
        ASSERT_FALSE(before.Empty());
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice(c.clock), 0);
        // Something else changes on the phone after the clock: by the time home
        // shows that, it shows the new clock too, not only at its next minute.
        ASSERT_EQ(shell.RunDevice({"battery", c.battery}), 0);
        const std::string battery = std::string("home: battery ") + c.battery;
        ASSERT_TRUE(shell.Logs(battery, from));
        const std::string log = shell.Log();
        const std::size_t clockAt = log.find("home: clock ", from);
        EXPECT_LT(clockAt, log.find(battery, from)) << log.substr(from);
        if (*c.date && clockAt != std::string::npos) {
            const std::string line = log.substr(clockAt, log.find('\n', clockAt) - clockAt);
            EXPECT_NE(line.find(c.date), std::string::npos) << line;
        }
        // Home and the strip both draw it; back on the host's clock, home's date is
        // the one it showed at first.
        EXPECT_TRUE(shell.Changes(kHomeDate, Pixels(before, kHomeDate))) << "home's date";
        if (!*c.date) {
            EXPECT_TRUE(shell.LooksLike(kHomeDate, Pixels(hosts, kHomeDate))) << "home's date is the host's again";
        }
        if (c.stripChanges) {
            EXPECT_TRUE(shell.Changes(kStripClock, Pixels(before, kStripClock))) << "the strip's clock";
        }
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(PhoneStateProcessTest, FlightModeShowsWhereverTheRadioDoesAndIsNamedAsTheCause)
{
    const Picture before = shell.Shot();
    ASSERT_FALSE(before.Empty());
    EXPECT_EQ(CountNear(before, kHomeBars, kCross, 30), 0) << "no cross while the radio is on";

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"flightmode", "on"}), 0);
    ASSERT_TRUE(shell.Logs("(flight mode)", from));
    EXPECT_TRUE(shell.Logs("home: signal 0 ", from));
    EXPECT_TRUE(shell.Changes(kHomeOperator, Pixels(before, kHomeOperator))) << "home's line says so";
    EXPECT_TRUE(shell.ShowsColour(kHomeBars, kCross, 30)) << "home's bars are crossed out";

    // The weather page: a city's forecast cannot be fetched, and it says why.
    constexpr int kListTop = 172;
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(390 + 38, 60 + 20, "Trelin://weather.page"));
    ASSERT_TRUE(shell.Logs("weather: row 0 Austria", from));
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: country Austria", from));
    ASSERT_TRUE(shell.Logs("weather: list cities", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: chose ", from));
    ASSERT_TRUE(shell.Logs("weather: failed ", from, std::chrono::seconds(90)));
    const std::string log = shell.Log();
    const std::size_t failed = log.find("weather: failed ", from);
    EXPECT_NE(log.substr(failed, log.find('\n', failed) - failed).find("(flight mode)"), std::string::npos)
        << log.substr(from);

    // Out of flight mode, home shows the operator and its bars again.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(420), 0); // Home
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    ASSERT_EQ(shell.RunDevice({"flightmode", "off"}), 0);
    ASSERT_TRUE(shell.Logs("home: signal ", from));
    EXPECT_TRUE(shell.WaitForShot([](const Picture &p) { return CountNear(p, kHomeBars, kCross, 30) == 0; }))
        << "no cross once the radio is back";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(PhoneStateProcessTest, LookingAtTheMissedCallsClearsHomesCount)
{
    const Picture none = shell.Shot();
    ASSERT_FALSE(none.Empty());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+44 20 7946 0999"}), 0);
    ASSERT_TRUE(shell.Logs("home: missed ", from));
    const std::vector<int> counted = shell.Settled(kHomeMissed);
    ASSERT_NE(counted, Pixels(none, kHomeMissed));

    // The Missed calls card lists them; back home, the card counts none.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(20 + 70, 218 + 44, "Trelin://calls.page?filter=missed"));
    ASSERT_TRUE(shell.Logs("calls: row missed +44 20 7946 0999", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: missed 0", from));
    // The card as it was before any call was missed, not merely another picture.
    EXPECT_TRUE(shell.LooksLike(kHomeMissed, Pixels(none, kHomeMissed))) << "the card's count goes";

    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
