// The photos page as a person finds it, through the X server: it shows its own
// heading at once and answers a key while large photos are still being decoded;
// a tap on a photo opens it large and upright (a camera's orientation tag), and
// Back returns to the album where it was.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/JpegBytes.h"

namespace {

using shelltest::Near;
using shelltest::Rgb;
using shelltest::CheckedShell;

// The album's first listing and decoding may take long on a loaded machine.
constexpr std::chrono::seconds kLoad{60};

namespace jpeg = testsupport::jpeg;
using Clock = std::chrono::steady_clock;

constexpr int kPhotosTop = 52;
// Page pixels of the parts (tools/make-content draws them).
constexpr int kHomePhotosTapX = 14 + 38, kHomePhotosTapY = 106 + 20;
constexpr int kFirstTileX = 20 + 70, kFirstTileY = 66 + 46, kTileStep = 120;
// A spot of the heading's strip beside its title, and its colour.
constexpr int kHeadSpotX = 470, kHeadSpotY = 50;
constexpr Rgb kPhotosHead{28, 128, 132};
// The picture view: its ground, and the box its picture is fitted into.
constexpr Rgb kViewGround{8, 10, 12};
constexpr int kViewY = 40, kViewH = 450, kViewW = 480;
constexpr int kGridX = 20, kGridY = 66, kGridW = 450, kGridH = 420;

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<Rgb> PhotosArea(const shelltest::Picture &picture, int x, int y, int width, int height)
{
    std::vector<Rgb> pixels;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            pixels.push_back(picture.At(column, row));
    return pixels;
}

class PhotosPageProcessTest : public ::testing::Test {
protected:
    template <class Test>
    bool WaitForShot(Test test, std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const shelltest::Picture picture = shell.Shot();
            if (!picture.Empty() && test(picture))
                return true;
            if (Clock::now() > deadline)
                return false;
        }
    }
    int Tap(int x, int y) { return shell.RunScreen({"click", std::to_string(x), std::to_string(y + kPhotosTop)}); }
    Rgb At(const shelltest::Picture &picture, int x, int y) { return picture.At(x, y + kPhotosTop); }

    void StartShell()
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_EQ(shell.RunDevice({"install", TRELIN_BUILD_FOLDER}), 0) << shell.InstanceLog();
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.Logs("home: page script ran", 0, kLoad));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", 0, kLoad));
    }
    std::string Pictures(const std::string &name) { return shell.DevicePath("My Documents/My Pictures/" + name); }

    // Opens the photos page from home and waits until the indexer's list is shown.
    void OpenAndIndex(const std::string &first)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
        ASSERT_TRUE(shell.Logs("photos: the album changed", from, kLoad));
        ASSERT_TRUE(shell.Logs(" first \\My Documents\\My Pictures\\" + first, from, kLoad));
    }

    CheckedShell shell;
};

// Photos whose headers claim 22,500 x 33,300 pixels: each costs the decoder a
// noticeable while even reduced, and a page of them many times that.
TEST_F(PhotosPageProcessTest, ThePageShowsAndAnswersAtOnceWhileLargePhotosDecode)
{
    StartShell();
    const std::vector<std::uint8_t> large = jpeg::HugeHeader(22500, 33300, 700000);
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Large%02d.jpg", i);
        WriteBytes(Pictures(name), large);
    }
    // The first visit has the indexer list them; then home.
    OpenAndIndex("Large");
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F2"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, kLoad));

    // Again, with all of them listed from the start.
    from = shell.LogSize();
    const auto tapped = Clock::now();
    ASSERT_EQ(Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
    ASSERT_TRUE(WaitForShot([&](const shelltest::Picture &picture) {
        return Near(At(picture, kHeadSpotX, kHeadSpotY), kPhotosHead, 12);
    }));
    const auto shown = Clock::now() - tapped;
    ASSERT_TRUE(shell.Logs("photos: page script ran", from, kLoad));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F2"}), 0);
    const auto pressed = Clock::now();
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, kLoad));
    const auto answered = Clock::now() - pressed;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    RecordProperty("shown_ms", std::to_string(duration_cast<milliseconds>(shown).count()));
    RecordProperty("answered_ms", std::to_string(duration_cast<milliseconds>(answered).count()));
    EXPECT_LT(shown, std::chrono::seconds(3)) << shell.Log();
    EXPECT_LT(answered, std::chrono::seconds(1)) << shell.Log();
}

TEST_F(PhotosPageProcessTest, ATapOpensThePhotoLargeAndUprightAndBackReturnsToTheAlbum)
{
    StartShell();
    // A camera's photo held on its side: stored with red above blue, tagged to be
    // turned a quarter clockwise, so upright the red is on the right.
    std::vector<std::uint8_t> camera = jpeg::TwoTone(320, 240);
    jpeg::InsertOrientation(camera, 6, jpeg::ExifType::Short, false);
    WriteBytes(Pictures("Camera.jpg"), camera);
    OpenAndIndex("Camera.jpg");
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Camera.jpg 240x320", 0, kLoad));

    // The grid as it stands once every thumbnail has come.
    std::vector<Rgb> grid;
    ASSERT_TRUE(WaitForShot([&](const shelltest::Picture &picture) {
        std::vector<Rgb> now = PhotosArea(picture, kGridX, kGridY + kPhotosTop, kGridW, kGridH);
        const bool still = now == grid;
        grid = std::move(now);
        return still;
    }));

    from = shell.LogSize();
    ASSERT_EQ(Tap(kFirstTileX, kFirstTileY), 0);
    // Upright and fitted: 240 x 320 becomes 338 x 450, centred across the page.
    const int left = (kViewW - 338) / 2, right = left + 338, middle = kViewY + kViewH / 2;
    const bool upright = WaitForShot([&](const shelltest::Picture &picture) {
        const Rgb red{255, 0, 0}, blue{0, 0, 255};
        // Both halves over the whole height, and the view's ground beside them.
        return Near(At(picture, left + 40, middle), blue, 40) && Near(At(picture, right - 40, middle), red, 40) &&
               Near(At(picture, left + 40, kViewY + 12), blue, 40) &&
               Near(At(picture, right - 40, kViewY + kViewH - 12), red, 40) &&
               Near(At(picture, left / 2, middle), kViewGround, 8);
    });
    EXPECT_TRUE(upright) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: picture Camera.jpg 338x450", from, std::chrono::seconds(5)));

    // Back: the album again, where it was; the page stays.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
    const bool album = WaitForShot([&](const shelltest::Picture &picture) {
        return PhotosArea(picture, kGridX, kGridY + kPhotosTop, kGridW, kGridH) == grid;
    });
    EXPECT_TRUE(album) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));

    // The grid moved down, a photo of its second row opened and closed: the grid
    // stays where it was moved.
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    std::vector<Rgb> scrolled;
    ASSERT_TRUE(WaitForShot([&](const shelltest::Picture &picture) {
        std::vector<Rgb> now = PhotosArea(picture, kGridX, kGridY + kPhotosTop, kGridW, kGridH);
        const bool still = now == scrolled && now != grid;
        scrolled = std::move(now);
        return still;
    }));
    from = shell.LogSize();
    ASSERT_EQ(Tap(kFirstTileX, kFirstTileY + kTileStep), 0);
    ASSERT_TRUE(shell.Logs("photos: picture ", from, std::chrono::seconds(10)));
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("Camera.jpg"));
    ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
    EXPECT_TRUE(WaitForShot([&](const shelltest::Picture &picture) {
        return PhotosArea(picture, kGridX, kGridY + kPhotosTop, kGridW, kGridH) == scrolled;
    }));
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("Navigate in complete"));
}

} // namespace
