// The music and photo pages as a new user finds them, through the X server: from
// the home page's Music entry an artist's songs, one of them played (the engine's
// status and position advance), Next and Shuffle changing the song, and the home
// page's player pausing it; a picture added to the pictures folder is indexed when
// the Photos page opens and heads the album with its thumbnail; the music engine
// ends with the shell that started it, however the shell ends.
#include "tests/shell/process/CheckedShell.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Rgb;

// Page pixels of the parts (tools/make-content draws them): the centre of each.
constexpr int kHomeMusicX = 14 + 38, kHomeMusicY = 60 + 20;
constexpr int kHomePhotosX = 14 + 38, kHomePhotosY = 106 + 20;
constexpr int kHomePlayX = 390 + 18, kHomePlayY = 152 + 20;
constexpr int kNextX = 184 + 32, kNextY = 184 + 21;
constexpr int kShuffleX = 254 + 50, kShuffleY = 184 + 21;
constexpr int kRepeatX = 360 + 50, kRepeatY = 184 + 21;
constexpr int kListX = 20 + 200, kListTop = 280, kRowHeight = 46;
constexpr int kBarX = 136, kBarY = 146 + 3;
constexpr Rgb kBarFill{240, 190, 80};
// The now-playing title and, left of the list's name, the page's heading.
constexpr Area kSongTitle{136, 64, 324, 30};
constexpr Area kHeading{20, 8, 170, 40};
// The library's tabs (Artists, Albums, ...): a spot of each bar beside its label.
constexpr int kTabX = 20 + 4, kTabStep = 110, kTabY = 234 + 4;
constexpr Rgb kTabSelected{200, 120, 40}, kTabOther{104, 52, 128};
// A spot of a row's bar left of its name.
constexpr int kRowSpotX = 20 + 4, kRowSpotY = 4;
constexpr Rgb kRowPlaying{255, 222, 140}, kRowOther{244, 236, 248};
constexpr int kHomePlayW = 42, kHomePlayH = 40;
// The first tile's picture.
constexpr int kTileX = 20 + 4, kTileY = 66 + 4, kTileW = 132, kTileH = 92;
constexpr Rgb kMagenta{230, 20, 200};

// Whether a light label in the rectangle reads to its end: the right third of its
// ink reaches above the lower half of the ink's height, as letters do and the dots
// of a label cut short ("Pa...") do not.
bool LabelEndsInLetters(const shelltest::Picture &picture, int x, int y, int width, int height)
{
    auto ink = [&](int column, int row) {
        const Rgb c = picture.At(column, row);
        return c.r > 190 && c.g > 190 && c.b > 190;
    };
    int left = x + width, right = -1, top = y + height, bottom = -1;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (ink(column, row)) {
                left = std::min(left, column), right = std::max(right, column);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
    if (right < left || bottom - top < 4)
        return false;
    const int from = right - (right - left) / 3, middle = (top + bottom) / 2;
    for (int row = top; row < middle; ++row)
        for (int column = from; column <= right; ++column)
            if (ink(column, row))
                return true;
    return false;
}

// The music engines the shell started, by the starts it logged in its runtime folder.
std::vector<int> EnginesStarted(const shelltest::ShellProcess &shell)
{
    std::vector<int> pids;
    std::ifstream file(shell.Base() + "/run/process-starts.log");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        int pid = 0, error = 0;
        std::string program;
        fields >> pid >> error >> program;
        if (pid > 0 && program.find("Sonorel_eng") != std::string::npos)
            pids.push_back(pid);
    }
    return pids;
}

// Alive: neither gone nor a zombie nobody reaped yet.
bool Alive(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// Waits until none of the processes runs any more.
bool AllEnd(const std::vector<int> &pids, std::chrono::seconds timeout = std::chrono::seconds(15))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        bool any = false;
        for (int pid : pids)
            any = any || Alive(pid);
        if (!any)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class MusicPhotoPagesProcessTest : public ::testing::Test {
protected:
    // The music engine and the album's indexer run beside the shell: its log is
    // given longer than other pages' tests give it.
    static constexpr std::chrono::seconds kLogTimeout{40};

    // Waits until exactly the given tab is marked as the selected one.
    bool TabSelected(int selected)
    {
        return shell.WaitForShot([&](const shelltest::Picture &picture) {
            for (int i = 0; i < 4; ++i)
                if (!Near(picture.At(kTabX + kTabStep * i, kPageTop + kTabY), i == selected ? kTabSelected : kTabOther))
                    return false;
            return true;
        });
    }
    // Waits until exactly the given row of the list is marked as the one playing.
    bool RowPlays(int playing, int rows)
    {
        return shell.WaitForShot([&](const shelltest::Picture &picture) {
            for (int i = 0; i < rows; ++i)
                if (!Near(picture.At(kRowSpotX, kPageTop + kListTop + kRowHeight * i + kRowSpotY),
                          i == playing ? kRowPlaying : kRowOther))
                    return false;
            return true;
        });
    }

    // The last "music: now playing" line from `from` on.
    std::string NowPlaying(std::size_t from)
    {
        const std::string log = shell.Log().substr(from);
        const std::size_t at = log.rfind("music: now playing ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    }

    // Starts the shell with the engine and the indexer where it starts them.
    void StartShell()
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.InstallBuiltPrograms());
        ASSERT_TRUE(shell.StartAtHome({}, kLogTimeout));
    }

    CheckedShell shell;
};

TEST_F(MusicPhotoPagesProcessTest, ASongPlaysSkipsShufflesAndPausesFromHome)
{
    StartShell();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://music.page", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("music: page script ran", from, kLogTimeout));
    // The engine indexes the bundled songs: six artists, by name.
    ASSERT_TRUE(shell.Logs("music: list Artists 6", from, std::chrono::seconds(60)));
    EXPECT_TRUE(TabSelected(0)) << "the Artists tab is marked as the one shown";
    const shelltest::Picture idle = shell.Shot();
    ASSERT_FALSE(idle.Empty());

    // The second artist's songs (an album on the storage card); the first song plays.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListX, kListTop + kRowHeight + kRowHeight / 2), 0);
    ASSERT_TRUE(shell.Logs("music: row 1 Dara Quinn", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("music: list Dara Quinn 3", from, kLogTimeout));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListX, kListTop + kRowHeight / 2), 0);
    ASSERT_TRUE(shell.Logs("music: play from 0", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("music: status 3", from, kLogTimeout)) << "playing";
    ASSERT_TRUE(shell.Logs("music: now playing 0 ", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("with cover", from, kLogTimeout)) << "the song's embedded cover is shown";
    // The position advances, and the bar with it.
    ASSERT_TRUE(shell.Logs("music: position 0:01 -", from, kLogTimeout));
    EXPECT_TRUE(shell.WaitForPixel(kBarX + 2, kPageTop + kBarY, kBarFill)) << shell.Log().substr(from);
    // The now-playing line leaves "Nothing is playing" for the song; the heading stays.
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Pixels(picture, kSongTitle) != Pixels(idle, kSongTitle) &&
               Pixels(picture, kHeading) == Pixels(idle, kHeading);
    })) << "the now-playing line does not follow the song";
    EXPECT_TRUE(RowPlays(0, 3)) << "the playing row is not marked";

    // Repeat all: the short songs keep playing one after the other.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRepeatX, kRepeatY), 0);
    ASSERT_TRUE(shell.Logs("music: repeat 1 shuffle false", from, kLogTimeout));

    // Next plays another song.
    const std::string first = NowPlaying(0);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNextX, kNextY), 0);
    ASSERT_TRUE(shell.Logs("music: next", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("music: now playing ", from, kLogTimeout));
    EXPECT_NE(first, NowPlaying(from));
    EXPECT_TRUE(RowPlays(1, 3)) << "the mark does not move to the next song's row";

    // Shuffle on, and Next again changes the song.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kShuffleX, kShuffleY), 0);
    ASSERT_TRUE(shell.Logs("music: repeat 1 shuffle true", from, kLogTimeout));
    const std::string second = NowPlaying(0);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNextX, kNextY), 0);
    ASSERT_TRUE(shell.Logs("music: now playing ", from, kLogTimeout));
    EXPECT_NE(second, NowPlaying(from));

    // Another tab: the mark moves to it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kTabX + kTabStep, kTabY + 10), 0);
    ASSERT_TRUE(shell.Logs("music: list Albums ", from, kLogTimeout));
    EXPECT_TRUE(TabSelected(1)) << "the Albums tab is not marked as the one shown";

    // Home: its player says what plays and pauses it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout));
    // Its button reads "Pause" whole.
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &picture) {
        return LabelEndsInLetters(picture, kHomePlayX - 18, kPageTop + kHomePlayY - 20, kHomePlayW, kHomePlayH);
    })) << "home's Play button cuts its label short";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomePlayX, kHomePlayY), 0);
    ASSERT_TRUE(shell.Logs("home: player play or pause", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("home: player 5 ", from, kLogTimeout)) << "paused";
}

// The cover shows for the song that plays, however it started: played from its
// row, then paused and played again from home, and the music page opened anew.
// The buttons read their states whole: "Shuffle on", "Repeat all", "Repeat one".
TEST_F(MusicPhotoPagesProcessTest, TheCoverFollowsTheSongAndTheButtonsSayTheirStatesWhole)
{
    StartShell();
    // Where the cover goes; without one a plain square of this colour.
    constexpr Area kCover{20, 66, 104, 104};
    constexpr Rgb kNoCover{90, 60, 110};
    const auto coverShows = [&](const shelltest::Picture &picture) {
        return shelltest::CountNear(picture, kCover, kNoCover, 10) < kCover.width * kCover.height / 4;
    };
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("music: list Artists 6", from, std::chrono::seconds(60)));
    // Judged once the page is drawn: the log comes before its picture.
    ASSERT_FALSE(shell.Settled(kCover).empty());
    EXPECT_FALSE(coverShows(shell.Shot())) << "a cover shows while nothing plays";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListX, kListTop + kRowHeight + kRowHeight / 2), 0);
    ASSERT_TRUE(shell.Logs("music: list Dara Quinn 3", from, kLogTimeout));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kListX, kListTop + kRowHeight / 2), 0);
    ASSERT_TRUE(shell.Logs("with cover", from, kLogTimeout));
    EXPECT_TRUE(shell.WaitForShot(coverShows)) << "the cover of the song played from its row";

    // Shuffle on, then Repeat through all and one: each label reads to its end.
    const Area shuffleButton{254, 184, 100, 42}, repeatButton{360, 184, 100, 42};
    const auto readsWhole = [&](const Area &button) {
        return shell.WaitForShot([&](const shelltest::Picture &picture) {
            return LabelEndsInLetters(picture, button.x, kPageTop + button.y, button.width, button.height);
        });
    };
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kShuffleX, kShuffleY), 0);
    ASSERT_TRUE(shell.Logs("shuffle true", from, kLogTimeout));
    EXPECT_TRUE(readsWhole(shuffleButton)) << "\"Shuffle on\" is cut short";
    std::vector<int> repeatAll;
    for (const char *mode : {"music: repeat 1 ", "music: repeat 2 "}) {
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kRepeatX, kRepeatY), 0);
        ASSERT_TRUE(shell.Logs(mode, from, kLogTimeout));
        EXPECT_TRUE(readsWhole(repeatButton)) << mode << ": the label is cut short";
        if (repeatAll.empty()) {
            repeatAll = shell.Settled(repeatButton);
        } else {
            // Judged once the frame after the tap is drawn: a picture taken before it
            // still shows the old label.
            EXPECT_TRUE(shell.Changes(repeatButton, repeatAll)) << "\"Repeat one\" reads as \"Repeat all\"";
        }
    }

    // Home: paused and played again with its own button.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomePlayX, kHomePlayY), 0);
    ASSERT_TRUE(shell.Logs("home: player 5 ", from, kLogTimeout)) << "paused";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomePlayX, kHomePlayY), 0);
    ASSERT_TRUE(shell.Logs("home: player 4 ", from, kLogTimeout)) << "playing again";

    // The music page anew: the song's cover, not "No cover".
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("music: page script ran", from, kLogTimeout));
    EXPECT_TRUE(shell.Logs("with cover", from, kLogTimeout)) << shell.Log().substr(from);
    EXPECT_TRUE(shell.WaitForShot(coverShows)) << "the cover of the song that plays";
}

TEST_F(MusicPhotoPagesProcessTest, TheShellEndsCleanlyAfterTheMusicPage)
{
    StartShell();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("music: page script ran", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("music: list Artists 6", from, std::chrono::seconds(60))) << "the player follows the engine";

    const std::vector<int> engines = EnginesStarted(shell);
    ASSERT_FALSE(engines.empty()) << "the music page starts the engine";
    ASSERT_TRUE(Alive(engines.front()));

    // The player, made by the page, ends with the application and not after it: a
    // sanitizer build reports a player ending later and fails the exit status.
    ASSERT_EQ(shell.RunInstance({"--close"}), 0) << shell.InstanceLog();
    EXPECT_EQ(shell.Wait(), 0) << shell.Log().substr(from);
    EXPECT_EQ(shell.Log().find("AddressSanitizer"), std::string::npos) << shell.Log().substr(from);
    // The engine ends with the shell that started it.
    EXPECT_TRUE(AllEnd(engines)) << "the music engine outlives the closed shell";
}

// A shell that did not end by itself (killed, as a test run ends it, or crashed)
// leaves no engine behind either.
TEST_F(MusicPhotoPagesProcessTest, TheEngineEndsWithAKilledShell)
{
    StartShell();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("music: list Artists 6", from, std::chrono::seconds(60)));
    const std::vector<int> engines = EnginesStarted(shell);
    ASSERT_FALSE(engines.empty()) << "the music page starts the engine";
    ASSERT_TRUE(Alive(engines.front()));
    shell.Kill(SIGKILL);
    shell.Wait();
    EXPECT_TRUE(AllEnd(engines)) << "the music engine outlives the killed shell";
}

// A plain picture of one colour, as a phone's camera would have left it.
void WriteJpeg(const std::string &path, Rgb colour)
{
    FIBITMAP *dib = FreeImage_Allocate(320, 240, 24);
    for (int y = 0; y < 240; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < 320; ++x) {
            row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(colour.r);
            row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(colour.g);
            row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(colour.b);
        }
    }
    FreeImage_Save(FIF_JPEG, dib, path.c_str(), JPEG_QUALITYSUPERB);
    FreeImage_Unload(dib);
}

TEST_F(MusicPhotoPagesProcessTest, AnAddedPictureIsIndexedAndShownWithItsThumbnail)
{
    StartShell();
    WriteJpeg(shell.DevicePath("My Documents/My Pictures/Party.jpg"), kMagenta);

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomePhotosX, kHomePhotosY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://photos.page", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("photos: page script ran", from, kLogTimeout));
    // The indexer lists the folder again, newest first.
    ASSERT_TRUE(shell.Logs("photos: the album changed", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("photos: list 12 first \\My Documents\\My Pictures\\Party.jpg", from, kLogTimeout));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Party.jpg 320x240", from, kLogTimeout));

    // The first tile shows the picture.
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &picture) {
        return Near(picture.Dominant(kTileX, kPageTop + kTileY, kTileW, kTileH), kMagenta, 30);
    })) << shell.Log().substr(from);
}

} // namespace
