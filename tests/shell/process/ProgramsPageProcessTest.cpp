// The programs page as a new user finds it, through the X server: from the home
// page's Programs button to the launcher's tiles with their icons; a tap starts a
// program (seen in the process log), the missing one says why it could not start;
// a drag moves a tile, held above the others under the finger over a grid that
// stays, and the order is still there after the shell starts again; a tile of the
// pages strip switches the shell to that page, every time; the strip shows a cut
// tile, moves sideways under its own drag, rests on whole tiles and keeps its
// place on Back; the tab shown is lit; a fixed tile is marked. The keys move a
// tile as the finger does: Return held picks it up, the arrows carry it, Return
// puts it down, and the focus mark is on it all the while.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Rgb;

// Page pixels of the page's parts (tools/make-content draws them).
constexpr int kProgramsButtonX = 14 + 38, kProgramsButtonY = 152 + 20;
constexpr int kGridLeft = 16, kGridTop = 216, kTile = 112;
constexpr int kStripLeft = 16, kStripTop = 84, kStripWidth = 448, kStripHeight = 96, kStripTile = 128,
              kStripTileWidth = 104;
constexpr int kStartMenuX = 248 + 108, kStartMenuY = 184 + 14;
constexpr int kBackX = 60;
constexpr Rgb kTileWhite{255, 255, 255}, kFailureRed{160, 40, 36}, kSuccessGreen{30, 140, 64};
// The tabs: the lit one in the page's green, the other dimmed.
constexpr int kListTabX = 16, kTabY = 184;
constexpr Rgb kTabLit{30, 128, 110}, kTabDim{96, 110, 130};
// The page's ground, a strip tile's back, a fixed tile's grey.
constexpr Rgb kGround{232, 240, 238}, kPageTileBlue{40, 60, 90}, kFixedGrey{214, 220, 224};
// A tile's name, in the page's ink.
constexpr Rgb kInk{24, 28, 40};

// The base colour of each shortcut's icon, as the bundled content has them
// (tools/make-launcher-content's table, and the folder's own icon for Documents).
// A shortcut to no program (Ghost), or to one whose icon is damaged (Chess), shows
// the phone's default program icon.
constexpr Rgb kDefaultProgramIcon{0x30, 0x60, 0xC0};
struct IconColour {
    const char *name;
    Rgb base;
};
constexpr IconColour kIcons[] = {
    {"Bubbles", {0x60, 0x40, 0xC0}}, {"Calculator", {0x30, 0x70, 0xD0}}, {"Camera Roll", {0x20, 0xA0, 0x60}},
    {"Chess", kDefaultProgramIcon},  {"Converter", {0x20, 0x90, 0xB0}},  {"Documents", {0x80, 0x60, 0x30}},
    {"Ghost", kDefaultProgramIcon},  {"Memo", {0xE0, 0xB0, 0x20}},       {"Writer", {0x20, 0x50, 0xA0}},
};
Rgb IconBase(const std::string &name)
{
    for (const IconColour &icon : kIcons)
        if (name == icon.name)
            return icon.base;
    ADD_FAILURE() << "no icon colour known for " << name;
    return {};
}

// A tile of the strip by its place in the view, whole tiles from the left.
int StripX(int shown)
{
    return kStripLeft + kStripTile * shown + 52;
}
int TileX(int position) { return kGridLeft + kTile * (position % 4) + 52; }
int TileY(int position) { return kGridTop + kTile * (position / 4) + 40; }

class ProgramsPageProcessTest : public ::testing::Test {
protected:
    // From a started shell's home page to the programs page.
    void OpenPrograms()
    {
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", 0));
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kProgramsButtonX, kProgramsButtonY), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://programs.page", from));
        ASSERT_TRUE(shell.Logs("programs: launcher with 5 programs", from));
        ASSERT_TRUE(shell.Logs("programs: launcher order ", from));
    }

    // The colour most of the icon square of the tile at a position shows (a lighter
    // disc or band covers the rest).
    static Rgb IconColour(const shelltest::Picture &picture, int position)
    {
        const int x = kGridLeft + kTile * (position % 4) + 36, y = kGridTop + kTile * (position / 4) + 12;
        return picture.Dominant(x + 4, y + 4 + kPageTop, 24, 24);
    }
    // Whether it is the program's icon. Icons are kept with four bits a channel, so
    // a base colour channel c (whole sixteens in the content) shows as (c / 16) * 17.
    static bool ShowsIcon(const shelltest::Picture &picture, int position, const std::string &name)
    {
        const Rgb base = IconBase(name);
        return Near(IconColour(picture, position), {base.r / 16 * 17, base.g / 16 * 17, base.b / 16 * 17}, 3);
    }
    // The tile's name under its icon, in ink.
    static bool ShowsName(const shelltest::Picture &picture, int position)
    {
        const shelltest::Area label{kGridLeft + kTile * (position % 4) + 2, kGridTop + kTile * (position / 4) + 52,
                                    kTile - 12, 40};
        return shelltest::CountNear(picture, label, kInk, 12) > 0;
    }
    // The tiles in the order named, each with its icon and name drawn.
    static void ExpectTiles(const shelltest::Picture &picture, const std::vector<std::string> &names)
    {
        for (std::size_t position = 0; position < names.size(); ++position) {
            const Rgb shown = IconColour(picture, int(position));
            EXPECT_TRUE(ShowsIcon(picture, int(position), names[position]))
                << names[position] << " at " << position << " shows " << shown.r << "," << shown.g << "," << shown.b;
            EXPECT_TRUE(ShowsName(picture, int(position))) << names[position] << " at " << position << ": no name";
        }
    }

    // A picture once the tile at the position shows its icon and name (the last one
    // taken when it does not after a while).
    shelltest::Picture IconShown(int position, const std::string &name)
    {
        shelltest::Picture picture;
        shell.WaitForShot(
            [&](const shelltest::Picture &shot) {
                picture = shot;
                return ShowsIcon(shot, position, name) && ShowsName(shot, position);
            },
            std::chrono::seconds(10));
        EXPECT_FALSE(picture.Empty()) << "no picture of the desktop";
        return picture;
    }

    std::string ProcessStarts() const
    {
        std::ifstream file(shell.Base() + "/run/process-starts.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    CheckedShell shell;
};

TEST_F(ProgramsPageProcessTest, TilesShowIconsStartProgramsAndKeepTheirOrder)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs("programs: launcher order Calculator, Camera Roll, Writer, Bubbles, Ghost", 0));
    for (const char *name : {"Calculator", "Camera Roll", "Writer", "Bubbles", "Ghost"})
        ASSERT_TRUE(shell.Logs(std::string("programs: tile ") + name + " (icon)", 0)) << name;
    // The tiles of the first two rows, each with its icon and name drawn.
    ExpectTiles(IconShown(4, "Ghost"), {"Calculator", "Camera Roll", "Writer", "Bubbles", "Ghost"});

    // A tap starts the shortcut's program.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(TileX(1), TileY(1)), 0);
    ASSERT_TRUE(shell.Logs("programs: started Camera Roll", from));
    EXPECT_NE(ProcessStarts().find("camroll.exe"), std::string::npos) << ProcessStarts();
    // It says so, in green.
    EXPECT_TRUE(shell.ShowsColour({16, 500, 448, 32}, kSuccessGreen, 24, std::chrono::seconds(10)));

    // The missing program says so on the page, in red.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(TileX(4), TileY(4)), 0);
    ASSERT_TRUE(
        shell.Logs("programs: could not start Ghost: its program \"\\Windows\\ghost.exe\" is not on this phone", from));
    EXPECT_TRUE(shell.ShowsColour({16, 500, 448, 32}, kFailureRed, 24, std::chrono::seconds(10)));
    // Why, too: the failure runs the width of the page, not a short line in its middle.
    EXPECT_TRUE(shell.ShowsColour({16, 496, 80, 40}, kFailureRed, 24, std::chrono::seconds(10)));

    // Bubbles dragged onto Camera Roll's tile takes its place.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"drag", std::to_string(TileX(3)), std::to_string(TileY(3) + kPageTop),
                               std::to_string(TileX(1)), std::to_string(TileY(1) + kPageTop), "12", "16"}),
              0);
    ASSERT_TRUE(shell.Logs("programs: moved Bubbles from 3 to 1", from));

    // The shell starts again and shows the new order.
    ASSERT_EQ(shell.RunInstance({"--close"}), 0);
    ASSERT_EQ(shell.Wait(), 0);
    from = shell.LogSize();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    const std::size_t again = shell.LogSize();
    ASSERT_EQ(shell.Tap(kProgramsButtonX, kProgramsButtonY), 0);
    ASSERT_TRUE(shell.Logs("programs: launcher order Calculator, Bubbles, Camera Roll, Writer, Ghost", again));
}

TEST_F(ProgramsPageProcessTest, TheStartMenuShowsEveryShortcutAndAPageTileSwitchesPages)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();

    // Every shortcut of the bundled start menu but the hidden one and the debug
    // tools, in name order, each drawn with its icon as it scrolls into view.
    std::size_t menu = shell.LogSize();
    ASSERT_EQ(shell.Tap(kStartMenuX, kStartMenuY), 0);
    ASSERT_TRUE(shell.Logs("programs: folders order Bubbles, Calculator, Camera Roll, Chess, Converter, Documents, Ghost, "
                     "Memo, Radio, Recorder, Services, Settings, Slides, Solitaire, Spreadsheet, Stopwatch, Torch, "
                     "Voice Memo, Writer",
                     menu));
    ASSERT_TRUE(shell.Logs("programs: tile Memo (icon)", menu));
    ExpectTiles(IconShown(7, "Memo"),
                {"Bubbles", "Calculator", "Camera Roll", "Chess", "Converter", "Documents", "Ghost", "Memo"});
    for (int page = 0; page < 3; ++page)
        ASSERT_EQ(shell.Key("Next"), 0);
    ASSERT_TRUE(shell.Logs("programs: tile Writer (icon)", menu));
    EXPECT_EQ(shell.CountInLog(" (no icon)"), 0u);

    ASSERT_TRUE(shell.Logs(" shell pages", 0));
    const std::size_t from = shell.LogSize();
    // The second tile of the strip is the calls page.
    ASSERT_EQ(shell.Tap(kStripLeft + kStripTile + 52, kStripTop + 40), 0);
    ASSERT_TRUE(shell.Logs("programs: switching to Calls", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page", from));
}

// The start menu's Settings are the shell's own: a tap opens its settings page,
// starts no program and says nothing was started.
TEST_F(ProgramsPageProcessTest, TheStartMenusSettingsOpenTheSettingsPage)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kStartMenuX, kStartMenuY), 0);
    ASSERT_TRUE(shell.Logs("programs: tile Settings (icon)", from));
    // Settings is the twelfth shortcut: the last of the third row, in view.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(TileX(11), TileY(11), "Trelin://settings\\display.page"));
    const std::string log = shell.Log().substr(from);
    EXPECT_EQ(log.find("programs: started"), std::string::npos) << log;
    EXPECT_EQ(ProcessStarts().find("--settings"), std::string::npos) << ProcessStarts();
    // The page that shows is the display settings', not the programs' with a green line.
    EXPECT_FALSE(shell.ShowsColour({16, 500, 448, 32}, kSuccessGreen, 24, std::chrono::seconds(2)));
}

TEST_F(ProgramsPageProcessTest, EveryTapOnAPageTileOpensItsPageAlsoAfterComingBack)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs(" shell pages", 0));
    // The strip's first row: home, calls, people, contact. A contact needs an
    // id: its tile opens the people list to pick one from.
    const struct {
        int position;
        const char *page;
    } cases[] = {{1, "calls.page"}, {3, "favourites.page"}};
    for (const auto &tile : cases) {
        for (int visit = 0; visit < 2; ++visit) {
            const std::size_t from = shell.LogSize();
            ASSERT_EQ(shell.Tap(StripX(tile.position), kStripTop + 40), 0);
            ASSERT_TRUE(shell.Logs(std::string("Navigate in complete: Trelin://") + tile.page, from))
                << tile.page << " visit " << visit;
            EXPECT_EQ(shell.Log().find("contact: no contact", from), std::string::npos);
            const std::size_t back = shell.LogSize();
            ASSERT_EQ(shell.Softkey(kBackX), 0);
            ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://programs.page", back)) << tile.page;
            ASSERT_TRUE(shell.Logs(" shell pages", back));
        }
    }
}

TEST_F(ProgramsPageProcessTest, TheStripOfPagesMovesSidewaysUnderItsOwnDragToItsLastTile)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs(" shell pages", 0));
    // Dragged left past its end, the strip stands at its last tile, whole at
    // the right: the compose page's.
    for (int drag = 0; drag < 5; ++drag) {
        ASSERT_EQ(
            shell.RunScreen({"drag", std::to_string(StripX(3) - 20), std::to_string(kStripTop + 40 + kPageTop),
                             std::to_string(kStripLeft + 10), std::to_string(kStripTop + 40 + kPageTop), "10", "16"}),
            0);
    }
    ASSERT_FALSE(shell.Settled({kStripLeft, kStripTop, kStripWidth, kStripHeight}, std::chrono::seconds(10)).empty());
    std::size_t from = shell.LogSize();
    const int lastTileX = kStripLeft + kStripWidth - (kStripTile - kStripTileWidth) - kStripTileWidth / 2;
    ASSERT_EQ(shell.Tap(lastTileX, kStripTop + 40), 0);
    ASSERT_TRUE(shell.Logs("programs: switching to New message", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://compose.page", from));
}

TEST_F(ProgramsPageProcessTest, TheStripShowsItGoesOnMovesSidewaysRestsOnWholeTilesAndKeepsItsPlace)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs(" shell pages", 0));
    const shelltest::Area strip{kStripLeft, kStripTop, kStripWidth, kStripHeight};
    // Above the previews, where a tile shows only its back.
    const int y = kStripTop + 2 + kPageTop;
    const std::vector<int> start = shell.Settled(strip);
    ASSERT_FALSE(start.empty());
    // At rest a tile is cut by the strip's right edge: there is more.
    EXPECT_TRUE(Near(shell.Shot().At(kStripLeft + kStripWidth - 2, y), kPageTileBlue)) << "no tile cut at the edge";

    // A drag to the left, as a finger makes it, moves the strip the way its
    // tiles run; it comes to rest with a whole tile at its left edge.
    const int fingerY = kStripTop + 40 + kPageTop;
    ASSERT_EQ(shell.RunScreen({"jump", std::to_string(StripX(2) + 10), std::to_string(fingerY)}), 0);
    ASSERT_EQ(shell.RunScreen({"press"}), 0);
    for (int step = 1; step <= 12; ++step)
        ASSERT_EQ(shell.RunScreen({"jump", std::to_string(StripX(2) + 10 - step * 20), std::to_string(fingerY)}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"release"}), 0);
    const std::vector<int> moved = shell.Moved(strip, start);
    ASSERT_FALSE(moved.empty()) << "a leftward drag moves the strip";
    ASSERT_TRUE(shell.Logs("programs: strip at ", from));
    const shelltest::Picture rest = shell.Shot();
    EXPECT_TRUE(Near(rest.At(kStripLeft + 1, y), kPageTileBlue)) << "a tile starts at the left edge";
    EXPECT_TRUE(Near(rest.At(kStripLeft + kStripTileWidth + 4, y), kGround)) << "and ends whole";
    EXPECT_TRUE(Near(rest.At(kStripLeft + kStripTile + 1, y), kPageTileBlue)) << "the next starts a slot later";

    // A page opened from the strip and left by Back finds the strip where it was.
    const std::string log = shell.Log().substr(from);
    const std::string at = "programs: strip at ";
    const int slot = std::stoi(log.substr(log.find(at) + at.size()));
    ASSERT_GT(slot, 0);
    // The first whole tile, or the next when the first is this page's own.
    const int tapped = slot == 5 ? 1 : 0;
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(StripX(tapped), kStripTop + 40), 0);
    ASSERT_TRUE(shell.Logs("programs: switching to ", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://programs.page", from));
    EXPECT_TRUE(shell.LooksLike(strip, moved)) << "Back finds the strip where it was";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ProgramsPageProcessTest, TheTabOfTheListShownIsLit)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    const struct {
        int tapX;
        const char *shown;
        Rgb list, menu;
    } cases[] = {{kStartMenuX, "programs: folders with", kTabDim, kTabLit},
                 {kListTabX + 108, "programs: launcher with", kTabLit, kTabDim},
                 {kStartMenuX, "programs: folders with", kTabDim, kTabLit}};
    for (const auto &tab : cases) {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(tab.tapX, kTabY + 14), 0);
        ASSERT_TRUE(shell.Logs(tab.shown, from));
        // A corner of each tab, clear of its label.
        EXPECT_TRUE(shell.WaitForPixel(kListTabX + 6, kTabY + 4 + kPageTop, tab.list)) << tab.shown;
        EXPECT_TRUE(shell.WaitForPixel(kStartMenuX - 100, kTabY + 4 + kPageTop, tab.menu)) << tab.shown;
    }
}

TEST_F(ProgramsPageProcessTest, ATileThatKeepsItsPlaceIsMarked)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs("programs: tile Ghost (icon)", 0));
    // A corner of a slot's tile back, clear of icon and name.
    const auto corner = [](const shelltest::Picture &picture, int position) {
        return picture.Dominant(kGridLeft + kTile * (position % 4) + 80,
                                kGridTop + kTile * (position / 4) + 4 + kPageTop, 16, 8);
    };
    // Calculator (read only in the bundled launcher list) is greyed; the others are white.
    const Rgb fixed{214, 220, 224};
    ASSERT_TRUE(shell.WaitForPixel(kGridLeft + 88, kGridTop + 8 + kPageTop, fixed));
    const shelltest::Picture picture = shell.Shot();
    for (int position = 1; position < 5; ++position)
        EXPECT_TRUE(Near(corner(picture, position), kTileWhite, 10)) << position;
    // And says why.
    EXPECT_TRUE(
        shell.ShowsColour({kGridLeft + 4, kGridTop + 2, 40, 16}, Rgb{88, 96, 116}, 24, std::chrono::seconds(10)));
}

TEST_F(ProgramsPageProcessTest, AHeldTileFollowsTheFingerSidewaysAndGoesBackWhenLetGo)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs("programs: tile Ghost (icon)", 0));
    const Rgb ground{232, 240, 238};
    const auto corner = [](const shelltest::Picture &picture, int position) {
        return picture.Dominant(kGridLeft + kTile * (position % 4) + 80,
                                kGridTop + kTile * (position / 4) + 4 + kPageTop, 16, 8);
    };
    // Ghost (first of the second row) picked up and held over the empty third slot.
    ASSERT_EQ(shell.RunScreen({"jump", std::to_string(TileX(4)), std::to_string(TileY(4) + kPageTop)}), 0);
    ASSERT_EQ(shell.RunScreen({"press"}), 0);
    for (int step = 1; step <= 4; ++step)
        ASSERT_EQ(
            shell.RunScreen({"jump", std::to_string(TileX(4) + step * kTile / 2), std::to_string(TileY(4) + kPageTop)}),
            0);
    const bool followed = shell.WaitForPixel(kGridLeft + 2 * kTile + 88, kGridTop + kTile + 8 + kPageTop, kTileWhite);
    const shelltest::Picture held = shell.Shot();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"release"}), 0);
    ASSERT_TRUE(followed) << "no tile under the finger";
    EXPECT_TRUE(Near(corner(held, 4), ground, 10)) << "Ghost's slot is empty while it is held";
    EXPECT_TRUE(Near(corner(held, 1), kTileWhite, 10)) << "the others stay";

    // Let go over no tile: Ghost is back in its slot, the order unchanged.
    ASSERT_TRUE(shell.WaitForPixel(kGridLeft + 88, kGridTop + kTile + 8 + kPageTop, kTileWhite));
    EXPECT_TRUE(Near(corner(shell.Shot(), 6), ground, 10));
    EXPECT_EQ(shell.Log().find("programs: moved", from), std::string::npos);
}

TEST_F(ProgramsPageProcessTest, AHeldTileIsDrawnAboveTheOthersUnderTheFingerAndTheGridStays)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs("programs: tile Ghost (icon)", 0));
    IconShown(4, "Ghost");
    const auto corner = [](const shelltest::Picture &picture, int position) {
        return picture.Dominant(kGridLeft + kTile * (position % 4) + 80,
                                kGridTop + kTile * (position / 4) + 4 + kPageTop, 16, 8);
    };
    // Writer (third) taken by a finger that goes down first, then left onto
    // Camera Roll, its neighbour, which is drawn before it in the grid.
    const int dx = -kTile, dy = 32;
    ASSERT_EQ(shell.RunScreen({"jump", std::to_string(TileX(2)), std::to_string(TileY(2) + kPageTop)}), 0);
    ASSERT_EQ(shell.RunScreen({"press"}), 0);
    for (int step = 1; step <= 4; ++step)
        ASSERT_EQ(
            shell.RunScreen({"jump", std::to_string(TileX(2)), std::to_string(TileY(2) + kPageTop + step * dy / 4)}),
            0);
    for (int step = 1; step <= 8; ++step)
        ASSERT_EQ(shell.RunScreen(
                      {"jump", std::to_string(TileX(2) + step * dx / 8), std::to_string(TileY(2) + kPageTop + dy)}),
                  0);
    // Under the finger: Writer's tile, its icon where the finger holds it.
    const Rgb writerBlue{0x20, 0x50, 0xA0};
    const int iconX = kGridLeft + kTile * 2 + 36 + dx + 4, iconY = kGridTop + 12 + dy + 4 + kPageTop;
    shelltest::Picture held;
    const bool under = shell.WaitForShot(
        [&](const shelltest::Picture &shot) {
            held = shot;
            return Near(shot.Dominant(iconX, iconY, 24, 24), writerBlue, 40);
        },
        std::chrono::seconds(10));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"release"}), 0);
    ASSERT_TRUE(under) << "Writer's tile is not under the finger";
    EXPECT_TRUE(Near(corner(held, 2), kGround, 10)) << "Writer's slot is empty while it is held";
    // The grid stays where it was: Calculator and Ghost in their slots.
    EXPECT_TRUE(Near(corner(held, 0), kFixedGrey, 10)) << "the grid moved";
    EXPECT_TRUE(Near(corner(held, 4), kTileWhite, 10)) << "the grid moved";
    // The place it drops into is marked: the frame over Camera Roll's slot.
    const Rgb dropAmber{232, 140, 24};
    EXPECT_TRUE(Near(held.At(kGridLeft + kTile + 50, kGridTop - 2 + kPageTop), dropAmber, 10)) << "no drop mark";

    // Let go there, Writer takes Camera Roll's place, and keeps it.
    ASSERT_TRUE(shell.Logs("programs: moved Writer from 2 to 1", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListTabX + 108, kTabY + 14), 0);
    ASSERT_TRUE(shell.Logs("programs: launcher order Calculator, Writer, Camera Roll, Bubbles, Ghost", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The keys move a tile as a finger does. Return held on Bubbles (the fourth tile)
// picks it up: its slot empties, it stands over the slot it would drop into with
// the focus mark round it; Left carries it onto Camera Roll's slot (marked for the
// drop), Return puts it down there, the order is kept and the focus is on it in its
// new place, so Return starts it. Picked up again and carried, Escape, Back or a
// finger puts it back; the fixed Calculator is not picked up.
TEST_F(ProgramsPageProcessTest, TheKeysPickATileUpCarryItAndPutItDown)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start());
    OpenPrograms();
    ASSERT_TRUE(shell.Logs("programs: tile Ghost (icon)", 0));
    // The tile's back where the grid places a position; lifted, the held tile
    // stands eight pixels right and down of it.
    const auto tile = [](int position, int lift = 0) {
        return shelltest::Area{kGridLeft + kTile * (position % 4) + lift, kGridTop + kTile * (position / 4) + lift,
                               kTile - 8, kTile - 8};
    };
    const auto markOn = [&](const shelltest::Area &area) -> ::testing::AssertionResult {
        if (shell.WaitForShot([&](const shelltest::Picture &picture) { return shelltest::Framed(picture, area); }))
            return ::testing::AssertionSuccess();
        const std::string log = shell.Log();
        const std::size_t traced = log.rfind("focus: ");
        return ::testing::AssertionFailure() << "no focus mark round (" << area.x << ", " << area.y << ", "
                                             << area.width << ", " << area.height << ")\n"
                                             << log.substr(traced == std::string::npos ? 0 : traced);
    };
    const auto holdReturn = [&](const std::string &said) {
        const std::size_t from = shell.LogSize();
        EXPECT_EQ(shell.RunScreen({"keydown", "Return"}), 0);
        const ::testing::AssertionResult held = shell.Logs(said, from);
        EXPECT_EQ(shell.RunScreen({"keyup", "Return"}), 0);
        return held;
    };
    // A band along the top of a slot, above where the held tile stands.
    const auto slotTop = [](const shelltest::Picture &picture, int position) {
        return picture.Dominant(kGridLeft + kTile * (position % 4) + 20,
                                kGridTop + kTile * (position / 4) + 1 + kPageTop, 60, 3);
    };
    for (const char *key : {"Down", "Down"})
        ASSERT_EQ(shell.Key(key), 0);
    ASSERT_TRUE(markOn(tile(0))) << "Calculator has the focus";
    ASSERT_TRUE(holdReturn("programs: Calculator is read only")) << "a fixed tile stays";
    for (const char *key : {"Right", "Right", "Right"})
        ASSERT_EQ(shell.Key(key), 0);
    ASSERT_TRUE(markOn(tile(3)));

    ASSERT_TRUE(holdReturn("programs: keys hold Bubbles at 3"));
    ASSERT_TRUE(markOn(tile(3, 8))) << "the mark is round the held tile";
    // The status line says how the keys move it while it is held, and no longer.
    const shelltest::Area status{16, 498, 448, 36};
    const auto statusClear = [&] {
        return shell.WaitForShot([&](const shelltest::Picture &picture) {
            return shelltest::CountNear(picture, status, kSuccessGreen, 24) == 0;
        });
    };
    EXPECT_TRUE(shell.ShowsColour(status, kSuccessGreen, 24)) << "how the keys move a held tile is not said";
    EXPECT_TRUE(Near(slotTop(shell.Shot(), 3), kGround, 10)) << "Bubbles' slot is empty while it is held";
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("Left"), 0);
    ASSERT_EQ(shell.Key("Left"), 0);
    ASSERT_TRUE(shell.Logs("programs: keys carry Bubbles to 1", from));
    ASSERT_TRUE(markOn(tile(1, 8))) << "the mark follows the held tile";
    const shelltest::Picture carried = shell.Shot();
    const Rgb dropAmber{232, 140, 24};
    EXPECT_TRUE(Near(carried.At(kGridLeft + kTile + 50, kGridTop - 2 + kPageTop), dropAmber, 10)) << "no drop mark";
    EXPECT_TRUE(Near(slotTop(carried, 3), kGround, 10));
    EXPECT_EQ(shell.Log().find("programs: moved", from), std::string::npos) << "carried, not yet put down";

    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    ASSERT_TRUE(shell.Logs("programs: moved Bubbles from 3 to 1", from));
    EXPECT_TRUE(markOn(tile(1))) << "the mark is on Bubbles in its new place";
    EXPECT_TRUE(statusClear()) << "the keys' hint outlives the tile put down";
    EXPECT_TRUE(shell.WaitForPixel(kGridLeft + kTile * 3 + 88, kGridTop + 8 + kPageTop, kTileWhite))
        << "Writer fills the fourth slot";
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    EXPECT_TRUE(shell.Logs("programs: started Bubbles", from)) << "Return starts Bubbles";

    // Writer, now fourth, picked up and carried, is put back by Escape, by Back
    // and by a finger that comes down on the grid's ground beside the tiles.
    const auto escape = [&] {
        return shell.Key("Escape");
    };
    const auto back = [&] {
        return shell.Softkey(kBackX);
    };
    const auto finger = [&] {
        return shell.Tap(TileX(7), TileY(7));
    };
    const struct {
        const char *name;
        std::function<int()> act;
    } putBack[] = {{"Escape", escape}, {"Back", back}, {"a finger", finger}};
    for (const auto &way : putBack) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(shell.Key("Right"), 0);
        ASSERT_EQ(shell.Key("Right"), 0);
        ASSERT_TRUE(markOn(tile(3)));
        ASSERT_TRUE(holdReturn("programs: keys hold Writer at 3"));
        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Down"), 0);
        ASSERT_TRUE(shell.Logs("programs: keys carry Writer to 4", from));
        from = shell.LogSize();
        ASSERT_EQ(way.act(), 0);
        ASSERT_TRUE(shell.Logs("programs: keys put Writer back", from));
        EXPECT_TRUE(shell.WaitForPixel(kGridLeft + kTile * 3 + 88, kGridTop + 8 + kPageTop, kTileWhite))
            << "Writer is back in its slot";
        EXPECT_EQ(shell.Log().find("Navigate in complete", from), std::string::npos) << "the page stays";
        EXPECT_EQ(shell.Log().find("programs: moved", from), std::string::npos);
        EXPECT_TRUE(markOn(tile(3))) << "the focus is on Writer in its slot";
        EXPECT_TRUE(statusClear()) << "the keys' hint outlives the tile put back";
        ASSERT_EQ(shell.Key("Left"), 0);
        ASSERT_EQ(shell.Key("Left"), 0);
    }

    // The order is the one stored.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListTabX + 108, kTabY + 14), 0);
    ASSERT_TRUE(shell.Logs("programs: launcher order Calculator, Bubbles, Camera Roll, Writer, Ghost", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
