// The bundled home page as a user sees it: what trelin-device changes on the
// phone (battery, signal, unread messages, missed calls) changes what the home
// page draws, every bundled page is reached from home by taps alone, and a
// favourite's long name reads whole on its tile.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::kPageTop;
using shelltest::Picture;
using shelltest::ShellAtHomeTest;

// Desktop x of the softkey strip's labels: the left one over the left half, the
// right one over the right.
constexpr int kLeftSoftkeyX = 60;
constexpr int kRightSoftkeyX = 420;

class HomePageProcessTest : public ShellAtHomeTest {};

TEST_F(HomePageProcessTest, WhatTrelinDeviceChangesShowsOnHome)
{
    struct Case {
        std::vector<std::string> command;
        const char *traced;
        Area area;
    } const cases[] = {
        {{"battery", "5"}, "home: battery 5", {300, 14, 172, 28}},
        {{"battery", "60", "charging"}, "home: battery 60 charging", {300, 14, 172, 28}},
        {{"signal", "0"}, "home: signal 0", {20, 10, 250, 34}},
        {{"unread", "sms", "3"}, "home: sms 3", {170, 224, 140, 46}},
        {{"unread", "email", "12"}, "home: email 12", {320, 224, 140, 46}},
        {{"missed", "4"}, "home: missed 4", {20, 224, 140, 46}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.traced);
        const Picture before = shell.Shot();
        ASSERT_FALSE(before.Empty());
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice(c.command), 0);
        EXPECT_TRUE(shell.Logs(c.traced, from));
        EXPECT_TRUE(shell.Changes(c.area, Pixels(before, c.area), std::chrono::seconds(10)))
            << "the home page draws the change";
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(HomePageProcessTest, EveryPageIsReachedFromHomeByTaps)
{
    struct Visit {
        const char *what;
        Area tile;       // on the home page
        const char *url; // the page it opens
        int back;        // the softkey that returns
    } const visits[] = {
        {"people", {20, 328, 214, 92}, "Trelin://people.page", kLeftSoftkeyX},
        {"calls", {246, 328, 214, 92}, "Trelin://calls.page?filter=all", kLeftSoftkeyX},
        {"display", {20, 432, 214, 92}, "Trelin://settings\\display.page", kLeftSoftkeyX},
        {"sounds", {246, 432, 214, 92}, "Trelin://settings\\sounds.page", kLeftSoftkeyX},
    };
    for (const Visit &visit : visits) {
        SCOPED_TRACE(visit.what);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(visit.tile.x + visit.tile.width / 2, visit.tile.y + visit.tile.height / 2), 0);
        EXPECT_TRUE(shell.Logs(std::string("home: ") + visit.what, from));
        ASSERT_TRUE(shell.Shown(visit.url, from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(visit.back), 0);
        ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    }

    // From the people list the favourites, where a tile opens a contact's page, whose Back returns.
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(397, 29), 0);
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(16 + 70, 56 + 130), 0);
    EXPECT_TRUE(shell.Logs("favourites: open Ana Moreira", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));

    // The Ask softkey asks its question; Cancel leaves it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0); // favourites: Home
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    EXPECT_TRUE(shell.Logs("dialog: asks Leave Trelin?", from));
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    EXPECT_TRUE(shell.Logs("dialog: cancel", from));
    EXPECT_TRUE(shell.Logs("home: dialog answered 1", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The columns of the date's line where its letters are (pixels lighter than the
// navy ground), between the buttons on its left and right (page x 90 and 390).
std::pair<int, int> DateInk(const Picture &picture)
{
    int first = -1, last = -1;
    for (int x = 90; x < 390; ++x)
        for (int y = 150; y < 194; ++y) {
            const shelltest::Rgb p = picture.At(x, y + kPageTop);
            if (p.r + p.g + p.b > 3 * 90) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

TEST_F(HomePageProcessTest, TheLongestDateReadsWholeBetweenTheButtons)
{
    // Programs ends at page x 90, Play begins at 390. A short date, then the
    // longest there is (the longest weekday and month, a two-digit day).
    struct Case {
        const char *clock;
        const char *date;
    } const cases[] = {
        {"2026-05-11 10:00:00", "Monday, May 11, 2026"},
        {"2026-09-30 10:00:00", "Wednesday, September 30, 2026"},
    };
    std::vector<int> widths;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"clock", "set", c.clock}), 0);
        // Home reads the clock as it comes in (else at the next minute): to Calls and back.
        ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
        ASSERT_TRUE(shell.Shown("Trelin://calls.page?filter=all", from));
        ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
        ASSERT_TRUE(shell.Logs(std::string(", ") + c.date, from));
        ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
        // The new date is drawn once the time's line shows it too.
        std::pair<int, int> ink{-1, -1};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            const auto now = DateInk(shell.Shot());
            if (now == ink && now.first >= 0)
                break;
            ink = now;
        } while (std::chrono::steady_clock::now() < deadline);
        ASSERT_GE(ink.first, 0) << "the date is drawn";
        // Clear of both buttons, with room to spare: a date cut at its box's edges
        // would end right there.
        EXPECT_GE(ink.first, 90 + 8) << "the date keeps off Programs";
        EXPECT_LE(ink.second, 390 - 8) << "the date keeps off Play";
        widths.push_back(ink.second - ink.first);
    }
    // Whole, not cut to the width the short one had: nine more letters take room.
    EXPECT_GT(widths[1], widths[0] + 60);
}

// The lines of a box that hold letters: runs of pixel rows with a dark pixel
// (the tiles' names are dark on a pale ground).
int InkedLines(const Picture &picture, const Area &box)
{
    int lines = 0;
    bool inLine = false;
    for (int y = box.y; y < box.y + box.height; ++y) {
        bool inked = false;
        for (int x = box.x; x < box.x + box.width && !inked; ++x) {
            const shelltest::Rgb p = picture.At(x, y + kPageTop);
            inked = p.r + p.g + p.b < 3 * 130;
        }
        lines += inked && !inLine ? 1 : 0;
        inLine = inked;
    }
    return lines;
}

TEST_F(HomePageProcessTest, AFavouritesLongNameReadsWholeOnItsTile)
{
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    ASSERT_EQ(shell.Tap(397, 29), 0); // the people list's Favourites
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    ASSERT_TRUE(shell.Logs("favourites: tile \xC5\x81ukasz Wi\xC5\x9Bniewski", from));
    // Tiles of 148 by 156 from (16, 56), three to a line; a name's box is 132 by
    // 38 at (4, 107) on its tile. A name that fits takes one line; a longer one
    // wraps onto a second, and is not cut short.
    struct Case {
        const char *name;
        int tile;
        int lines;
    } const cases[] = {{"Ana Moreira", 0, 1}, {"\xC5\x81ukasz Wi\xC5\x9Bniewski", 3, 2}};
    shell.Settled({16, 56, 444, 312});
    const Picture shot = shell.Shot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Area box{16 + 148 * (c.tile % 3) + 4, 56 + 156 * (c.tile / 3) + 107, 132, 38};
        EXPECT_EQ(InkedLines(shot, box), c.lines);
    }
}

TEST_F(HomePageProcessTest, LeavingWithoutAPhoneHomeScreenKeepsHomeWorking)
{
    // No phone home screen runs here: OK to "Leave Trelin?" has nothing to bring
    // to the front, and home must go on taking taps.
    const Area note{20, 306, 440, 22};
    const Picture before = shell.Shot();
    ASSERT_FALSE(before.Empty());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("dialog: asks Leave Trelin?", from));
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("dialog: ok", from));
    ASSERT_TRUE(shell.Logs("home: dialog answered 0", from));
    // Home says that it stayed, under the cards, rather than leave OK without a sign.
    EXPECT_TRUE(shell.Logs("home: nothing came to the front, stayed", from));
    EXPECT_TRUE(shell.Changes(note, Pixels(before, note), std::chrono::seconds(10)))
        << "home shows what became of leaving";
    EXPECT_EQ(shell.Log().find("Window visibility status changed: false", from), std::string::npos);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(353, 374), 0);
    EXPECT_TRUE(shell.Shown("Trelin://calls.page?filter=all", from));
}

TEST_F(HomePageProcessTest, TheCallsSoftkeyAndTileOpenTheSameList)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://calls.page?filter=all", from));
    ASSERT_TRUE(shell.Logs("calls: history all 30", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(353, 374), 0);
    ASSERT_TRUE(shell.Shown("Trelin://calls.page?filter=all", from));
    EXPECT_TRUE(shell.Logs("calls: history all 30", from));
}

} // namespace

TEST_F(HomePageProcessTest, HomeClosesTheDialogOverHome)
{
    // The manual's Home key, as a person presses it, and `Trelin --home` from a
    // second instance: each closes the dialog that Ask opened over home.
    struct Way {
        const char *what;
        bool key;
    } const ways[] = {{"the Home key", true}, {"Trelin --home", false}};
    // Where the dialog shows, below the clock (whose minute may change meanwhile).
    const Area dialog{20, 150, 440, 240};
    // Home as it looks once drawn (its first frame may still be to come).
    ASSERT_TRUE(shell.WaitForShot([&](const Picture &picture) {
        return shelltest::CountNear(picture, dialog, shelltest::Rgb{0, 0, 0}, 8) < dialog.width * dialog.height / 2;
    })) << "home is drawn";
    const std::vector<int> home = shell.Settled(dialog);
    ASSERT_FALSE(home.empty());
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
        ASSERT_TRUE(shell.Logs("dialog: asks Leave Trelin?", from));
        ASSERT_TRUE(shell.Logs("Finished animating dialog in", from));
        ASSERT_TRUE(shell.Changes(dialog, home)) << "the dialog shows over home";

        from = shell.LogSize();
        if (way.key)
            ASSERT_EQ(shell.Key("Home"), 0);
        else
            ASSERT_EQ(shell.RunInstance({"--home"}), 0) << shell.InstanceLog();
        EXPECT_TRUE(shell.Logs("home: dialog answered 1", from)) << "closed, as Cancel closes it";
        EXPECT_TRUE(shell.Logs("Cleaning up a dialog", from));
        EXPECT_TRUE(shell.LooksLike(dialog, home)) << "home shows again as it was";
    }
    // And home takes its softkey again.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    EXPECT_TRUE(shell.Shown("Trelin://calls.page?filter=all", from));
}
