// The operator home page as a new user finds it, through the X server: from the
// home page's Operator entry to the operator services and on to the operator home
// by taps; the ticker strip scrolls its news, the operator's logo and name follow
// the SIM, a tap on a favourite person opens that person's contact page, and the
// web favourites list shows its rows and scrolls under a drag. Without the radio
// and ticker libraries the page says what it lacks.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::CountNear;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Picture;
using shelltest::Rgb;

// Page pixels of the page's parts (tools/make-content draws them).
constexpr int kOperatorEntryX = 390 + 38, kOperatorEntryY = 106 + 20;
constexpr int kHomeEntryX = 326 + 70, kHomeEntryY = 8 + 20;
constexpr Area kTicker{0, 56, 480, 40};
constexpr int kLogoCentreX = 20 + 32, kLogoCentreY = 104 + 32;
// The operator's name right of the logo.
constexpr Area kOperatorName{100, 106, 360, 34};
// The front place of the favourites panel: the ellipse's lowest point.
constexpr int kFrontPlaceX = 240, kFrontPlaceY = 258 + 36;
constexpr int kListX = 20, kListTop = 376, kListHeight = 3 * 48;
constexpr Area kList{kListX, kListTop, 440, kListHeight};
// A row every 48 pixels, a mark down its left edge.
constexpr int kRowPitch = 48;
constexpr Rgb kNews{255, 214, 92};
constexpr Rgb kLarkspurCentre{255, 204, 64};
constexpr Rgb kTesselGreen{24, 160, 96};
constexpr Rgb kRowMark{28, 64, 132};

class OperatorHomeProcessTest : public ::testing::Test {
protected:
    // From home, by taps: the Operator button, then the services page's entry.
    ::testing::AssertionResult OpenFromHome()
    {
        if (auto home = shell.StartAtHome(); !home)
            return home;
        if (auto services = shell.TapTo(kOperatorEntryX, kOperatorEntryY, "Trelin://operator.page"); !services)
            return services;
        return OpenFromServices();
    }

    ::testing::AssertionResult OpenFromServices()
    {
        return shell.TapTo(kHomeEntryX, kHomeEntryY, "Trelin://operatorhome.page");
    }

    // The colour found most often around a page point, waited for until it is `colour`.
    bool ShowsAround(int x, int y, Rgb colour)
    {
        return shell.WaitForShot(
            [&](const Picture &picture) { return Near(picture.Dominant(x - 4, y - 4 + kPageTop, 8, 8), colour, 24); },
            std::chrono::seconds(15));
    }

    // The list's rows by where their marks start, from the list's top (a row cut by
    // the top counts from where it shows).
    static std::vector<int> RowMarkTops(const Picture &picture)
    {
        std::vector<int> tops;
        bool inMark = false;
        for (int y = 0; y < kListHeight; ++y) {
            const bool mark = Near(picture.At(kListX + 3, kPageTop + kListTop + y), kRowMark, 12);
            if (mark && !inMark)
                tops.push_back(y);
            inMark = mark;
        }
        return tops;
    }

    std::string Read(const std::string &relative) const
    {
        std::ifstream file(shell.Base() + "/" + relative);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // What trelin-device wrote.
    std::string ToolLog() const { return Read("tools.log"); }

    CheckedShell shell;
};

TEST_F(OperatorHomeProcessTest, TickerLogoPeopleAndBookmarksWithTheOperatorsLibraries)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"operator-home", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << ToolLog();
    ASSERT_TRUE(OpenFromHome());

    // The ticker: news arrives and moves along the strip.
    ASSERT_TRUE(shell.Logs("operatorhome: ticker library loaded", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: ticker Harbour", 0));
    Picture strip;
    ASSERT_TRUE(shell.WaitForShot(
        [&](const Picture &picture) {
            strip = picture;
            return CountNear(picture, kTicker, kNews, 40) > 0;
        },
        std::chrono::seconds(15)))
        << "no news text on the strip";
    EXPECT_TRUE(shell.Changes(kTicker, Pixels(strip, kTicker), std::chrono::seconds(15))) << "the news does not move";
    // The next entry reads at once from the strip's left, rather than entering
    // from beyond its right edge over an empty strip.
    const std::size_t next = shell.LogSize();
    ASSERT_TRUE(shell.Logs("operatorhome: ticker ", next));
    EXPECT_GT(CountNear(shell.Shot(), {0, 56, 120, 40}, kNews, 40), 0) << "the new entry is not shown at once";

    // The operator of the bundled SIM.
    ASSERT_TRUE(shell.Logs("operatorhome: operator Larkspur Mobile logo \\Windows\\Trelin\\images\\operators\\larkspur.png", 0));
    EXPECT_TRUE(ShowsAround(kLogoCentreX, kLogoCentreY, kLarkspurCentre));

    // The five favourite people; the front one opens its card.
    ASSERT_TRUE(shell.Logs("operatorhome: place 0 Ana Moreira", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: place 1 Dana \"Dee\" Park", 0));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFrontPlaceX, kFrontPlaceY), 0);
    ASSERT_TRUE(shell.Logs("operatorhome: open place 0 Ana Moreira", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    EXPECT_TRUE(shell.Logs("contact: Ana Moreira with ", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Shown("Trelin://operatorhome.page", from));

    // The bookmarks, folders' contents included, as rows; a drag scrolls them.
    ASSERT_TRUE(shell.Logs("operatorhome: bookmarks 9", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: bookmark Trelin news", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: bookmark Weather at sea", 0));
    EXPECT_TRUE(ShowsAround(kListX + 3, kListTop + 20, kRowMark));
    // One quick steady drag up, 180 pixels (three and three quarter rows) in four
    // even steps 8 ms apart, let go while moving: the list follows the finger and
    // flings on. Each update keeps 90% of the momentum, so a fling starting at m
    // scene units an update goes 10 m further; this finger's speed starts the most,
    // 60, enough to carry the list the 108 past the drag to its end, from where it
    // springs back to rest exactly there: the last three rows in full, Town hall at
    // the bottom. The speed is the shell's measure of the finger: on a loaded machine
    // the moves reach it late or together, and the fling falls short; another flick
    // goes on from where it rests (two drags alone take the list past its end).
    const std::vector<int> atEnd{0, kRowPitch, 2 * kRowPitch};
    std::vector<int> marks;
    EXPECT_TRUE(shell.FlickUntil(kList,
                                 {"drag", "240", std::to_string(kPageTop + kListTop + 135), "240",
                                  std::to_string(kPageTop + kListTop - 45), "4", "8"},
                                 [&](const Picture &picture) {
                                     marks = RowMarkTops(picture);
                                     return marks == atEnd;
                                 }))
        << "the list rests with rows starting at " << ::testing::PrintToString(marks) << ", not at its end";
    EXPECT_TRUE(shell.Logs("operatorhome: bookmark Town hall", 0));

    // Another operator's SIM, and the phone on its network: back to the services and
    // in again, the logo and name follow.
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "001020987654321"}), 0) << ToolLog();
    ASSERT_EQ(shell.RunDevice({"operator", "Tessel Telecom"}), 0) << ToolLog();
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://operator.page", from));
    // Off screen the strip stands still.
    EXPECT_TRUE(shell.Logs("operatorhome: ticker stopped", from));
    ASSERT_TRUE(OpenFromServices());
    ASSERT_TRUE(shell.Logs("operatorhome: operator Tessel Telecom logo \\Windows\\Trelin\\images\\operators\\tessel.png", from));
    EXPECT_TRUE(ShowsAround(kLogoCentreX, kLogoCentreY, kTesselGreen));

    // No SIM at all, so no network: no logo, no name, and the page says so.
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "none"}), 0) << ToolLog();
    ASSERT_EQ(shell.RunDevice({"operator", ""}), 0) << ToolLog();
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://operator.page", from));
    ASSERT_TRUE(OpenFromServices());
    ASSERT_TRUE(shell.Logs("operatorhome: operator unknown logo none", from));
    EXPECT_TRUE(shell.Running());
}

TEST_F(OperatorHomeProcessTest, WithoutTheRadioAndTickerLibrariesThePageSaysWhatItLacks)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    // A folder without them: the command names each and fails.
    EXPECT_EQ(shell.RunDevice({"operator-home", "libraries", shell.Base()}), 1);
    for (const char *library : {"libril.so", "libvarnodcddll.so", "libmProRssInterface.so"})
        EXPECT_NE(ToolLog().find(std::string("no ") + shell.Base() + "/" + library), std::string::npos) << ToolLog();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(shell.Logs("operatorhome: no ticker library", 0));
    // No logo without the radio's library; the name is the phone's.
    ASSERT_TRUE(shell.Logs("operatorhome: operator Larkspur Mobile logo none", 0));
    // The people and the bookmarks need no library.
    ASSERT_TRUE(shell.Logs("operatorhome: place 0 Ana Moreira", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: bookmarks 9", 0));
    ASSERT_TRUE(shell.Logs("operatorhome: page script ran", 0));
    // The strip holds its notice, not news.
    EXPECT_EQ(CountNear(shell.Shot(), kTicker, kNews, 40), 0);
    EXPECT_TRUE(shell.Running());
}

TEST_F(OperatorHomeProcessTest, HomeAndOperatorHomeNameTheSameOperator)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"operator-home", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << ToolLog();
    ASSERT_TRUE(shell.Start());
    // The name home shows, from its trace "home: signal STRENGTH NAME".
    const auto homeName = [&](std::size_t from) {
        const std::string log = shell.Log();
        const std::size_t at = log.rfind("home: signal ");
        if (at == std::string::npos || at < from)
            return std::string("(none)");
        const std::size_t name = log.find(' ', at + 13);
        return log.substr(name + 1, log.find_first_of("\r\n", name) - name - 1);
    };
    // As the bundled device comes, then after the phone moves to another network.
    for (const char *change : {"", "Harbour Net"}) {
        SCOPED_TRACE(change);
        std::size_t from = shell.LogSize();
        if (*change) {
            ASSERT_EQ(shell.RunDevice({"operator", change}), 0) << ToolLog();
            ASSERT_TRUE(shell.Logs(std::string("home: signal 75 ") + change, from));
        } else {
            ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", 0));
        }
        const std::string name = homeName(0);
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kOperatorEntryX, kOperatorEntryY), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://operator.page", from));
        ASSERT_TRUE(OpenFromServices());
        // The network home names is said on operator home too (beside the SIM's operator).
        EXPECT_TRUE(shell.Logs("operatorhome: operator ", from));
        EXPECT_TRUE(shell.Logs(" network " + name, from));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    }
}

// Another operator's SIM in a phone still on Larkspur's network: the name beside
// the logo is the SIM's operator's, not the network's; and both follow the SIM
// while the page shows.
TEST_F(OperatorHomeProcessTest, TheNameAndTheLogoFollowTheSim)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"operator-home", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << ToolLog();
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "001020000000001"}), 0) << ToolLog();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(
        shell.Logs("operatorhome: operator Tessel Telecom logo \\Windows\\Trelin\\images\\operators\\tessel.png "
                   "network Larkspur Mobile",
                   0));
    EXPECT_TRUE(ShowsAround(kLogoCentreX, kLogoCentreY, kTesselGreen));
    const std::vector<int> tessel = shell.Settled(kOperatorName);
    ASSERT_FALSE(tessel.empty());

    // Larkspur's SIM, the page still shown.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sim", "imsi", "001010123456789"}), 0) << ToolLog();
    ASSERT_TRUE(shell.Logs("operatorhome: operator Larkspur Mobile logo "
                           "\\Windows\\Trelin\\images\\operators\\larkspur.png network Larkspur Mobile",
                           from));
    EXPECT_TRUE(ShowsAround(kLogoCentreX, kLogoCentreY, kLarkspurCentre));
    EXPECT_TRUE(shell.Changes(kOperatorName, tessel)) << "the name does not follow the SIM";
}

TEST_F(OperatorHomeProcessTest, ATapOnAWebFavouriteOpensItOrSaysWhyNot)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(OpenFromHome());
    ASSERT_TRUE(shell.Logs("operatorhome: bookmark Trelin news", 0));
    ASSERT_TRUE(ShowsAround(kListX + 3, kListTop + 20, kRowMark));
    // The status line under the list, empty until something is said.
    constexpr Area kStatus{kListX, 522, 440, 14};
    const std::vector<int> status = Pixels(shell.Shot(), kStatus);

    // The bundled device has no browser: the tap names the favourite and the reason.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListX + 200, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("operatorhome: open bookmark Trelin news ", from));
    EXPECT_EQ(shell.Log().find("operatorhome: open bookmark Trelin news opened", from), std::string::npos);
    EXPECT_TRUE(shell.Changes(kStatus, status, std::chrono::seconds(15))) << "the page says why";
    EXPECT_TRUE(shell.Running());
}

} // namespace
