// The photos page as a person finds it, through the X server: it shows its own
// heading at once and answers a key while large photos are still being decoded;
// a tap on a photo opens it large and upright (a camera's orientation tag), a tap
// on a video plays it there, and Back returns to the album where it was.
// Hostile videos in the pictures folder show nothing they should not: a manifest
// naming a clip outside the device root shows none of it, and a frame claiming a
// gigabyte holds no other tile back.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AviFile.h"
#include "tests/support/DashManifest.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/SanitizerBuild.h"

namespace {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Rgb;

// The album's first listing and decoding may take long on a loaded machine.
constexpr std::chrono::seconds kLoad{60};
// How soon what a person waits for must come; the sanitizer's build runs every
// call several times slower.
#ifdef TRELIN_TEST_SANITIZER_HEAP
constexpr int kSlower = 3;
#else
constexpr int kSlower = 1;
#endif

namespace jpeg = testsupport::jpeg;
using Clock = std::chrono::steady_clock;

// Page pixels of the parts (tools/make-content draws them).
constexpr int kHomePhotosTapX = 14 + 38, kHomePhotosTapY = 106 + 20;
constexpr int kFirstTileX = 20 + 70, kFirstTileY = 66 + 46, kTileStep = 120;
// A spot of the heading's strip beside its title, and its colour.
constexpr int kHeadSpotX = 470, kHeadSpotY = 50;
constexpr Rgb kPhotosHead{28, 128, 132};
// The picture view: its ground, and the box its picture is fitted into.
constexpr Rgb kViewGround{8, 10, 12};
constexpr int kViewY = 40, kViewH = 450, kViewW = 480;
constexpr Area kGrid{20, 66, 450, 420};
// The first tile's picture, and its colour while it has none.
constexpr Area kFirstTileImage{24, 70, 132, 92};
constexpr Rgb kTileGround{70, 84, 96};

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The source tree, for the test's clips.
std::string SourceTree()
{
    if (const char *source = std::getenv("TRELIN_SOURCE_DIR"))
        return source;
    return std::filesystem::path(TRELIN_CONTENT_SOURCE).parent_path().parent_path().string();
}

// The peak resident size of a process (kB), 0 when it cannot be read.
long PeakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

class PhotosPageProcessTest : public ::testing::Test {
protected:
    Rgb At(const shelltest::Picture &picture, int x, int y) { return picture.At(x, y + kPageTop); }

    void StartShell()
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        SameAgeForTheBundledPictures();
        ASSERT_TRUE(shell.InstallBuiltPrograms());
        ASSERT_TRUE(shell.StartAtHome({}, kLoad));
    }
    std::string Pictures(const std::string &name) { return shell.DevicePath("My Documents/My Pictures/" + name); }

    // The album lists the newest first and pictures of one age by name. The
    // bundled pictures are copied in one go, so their ages differ by whether the
    // clock ticked between two copies, and the album's order with them: one age,
    // an hour ago, gives every run the same order under what a test adds.
    void SameAgeForTheBundledPictures()
    {
        namespace fs = std::filesystem;
        const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry &entry : fs::directory_iterator(Pictures(""))) {
            std::error_code error;
            fs::last_write_time(entry.path(), anHourAgo, error);
            ASSERT_FALSE(error) << entry.path() << ": " << error.message();
        }
    }

    // Opens the photos page from home and waits until the indexer's list is shown.
    void OpenAndIndex(const std::string &first)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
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
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, kLoad));

    // Again, with all of them listed from the start.
    from = shell.LogSize();
    const auto tapped = Clock::now();
    ASSERT_EQ(shell.Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
    ASSERT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(At(picture, kHeadSpotX, kHeadSpotY), kPhotosHead, 12);
    }));
    const auto shown = Clock::now() - tapped;
    ASSERT_TRUE(shell.Logs("photos: page script ran", from, kLoad));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F2"), 0);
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
    std::vector<std::uint8_t> camera = jpeg::TwoTone(1200, 900);
    jpeg::InsertOrientation(camera, 6, jpeg::ExifType::Short, false);
    WriteBytes(Pictures("Camera.jpg"), camera);
    OpenAndIndex("Camera.jpg");
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Camera.jpg 900x1200", 0, kLoad));

    // The grid as it stands once every thumbnail has come.
    const std::vector<int> grid = shell.Settled(kGrid);
    ASSERT_FALSE(grid.empty());

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    // Upright and fitted: 900 x 1200 becomes 338 x 450, centred across the page.
    const int left = (kViewW - 338) / 2, right = left + 338, middle = kViewY + kViewH / 2;
    const bool upright = shell.WaitForShot([&](const shelltest::Picture &picture) {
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
    ASSERT_EQ(shell.Key("F1"), 0);
    EXPECT_TRUE(shell.Shows(kGrid, grid)) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));

    // The grid turned a page down (the arrows would move the focus), a photo of
    // its second row opened and closed: the grid stays where it was moved.
    ASSERT_EQ(shell.Key("Next"), 0);
    const std::vector<int> scrolled = shell.Moved(kGrid, grid);
    ASSERT_FALSE(scrolled.empty());
    ASSERT_NE(scrolled, grid);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY + kTileStep), 0);
    ASSERT_TRUE(shell.Logs("photos: picture ", from, std::chrono::seconds(10)));
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("Camera.jpg"));
    ASSERT_EQ(shell.Key("F1"), 0);
    EXPECT_TRUE(shell.Shows(kGrid, scrolled));
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("Navigate in complete"));
}

// The bundled clip (twelve frames of 160 x 120 at six a second: sky above
// hills, the sun and the hills moving) under a new name, so the indexer lists it first.
TEST_F(PhotosPageProcessTest, ATapOnAVideoPlaysItWhereAPhotoOpens)
{
    StartShell();
    std::filesystem::copy_file(Pictures("Clip.avi"), Pictures("Movie.avi"));
    OpenAndIndex("Movie.avi");
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Movie.avi 320x240", 0, kLoad));

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    ASSERT_TRUE(shell.Logs("photos: plays Movie.avi", from, std::chrono::seconds(10)));
    // Fitted into the view: 480 x 360, its top at 40 + (450 - 360) / 2.
    const int top = kViewY + (kViewH - 360) / 2;
    const Area frame{0, top, kViewW, 360};
    const Rgb sky{82, 141, 211}, land{62, 118, 62};
    std::vector<int> first;
    const bool shown = shell.WaitForShot([&](const shelltest::Picture &picture) {
        if (!(Near(picture.Dominant(40, kPageTop + top + 3, 400, 12), sky, 24) &&
              Near(picture.Dominant(40, kPageTop + top + 345, 400, 12), land, 24) &&
              Near(At(picture, 240, top - 20), kViewGround, 8)))
            return false;
        first = shelltest::Pixels(picture, frame);
        return true;
    });
    ASSERT_TRUE(shown) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: video Movie.avi 480x360", from, std::chrono::seconds(5)));
    // It moves on, frame after frame, to its end.
    EXPECT_TRUE(shell.Changes(frame, first)) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: played Movie.avi, 12 frames", from, std::chrono::seconds(30)))
        << shell.Log().substr(from);
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("cannot be played"));

    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    EXPECT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("Navigate in complete"));
}

// A video played to its end plays again on a tap, from its first frame.
TEST_F(PhotosPageProcessTest, ATapOnAVideoThatHasStoppedPlaysItAgain)
{
    StartShell();
    std::filesystem::copy_file(Pictures("Clip.avi"), Pictures("Movie.avi"));
    OpenAndIndex("Movie.avi");
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Movie.avi 320x240", 0, kLoad));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    ASSERT_TRUE(shell.Logs("photos: played Movie.avi, 12 frames", from, std::chrono::seconds(30)))
        << shell.Log().substr(from);
    const Area frame{0, kViewY + (kViewH - 360) / 2, kViewW, 360};
    const std::vector<int> last = shell.Settled(frame);
    ASSERT_FALSE(last.empty());

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kViewY + kViewH / 2), 0);
    ASSERT_TRUE(shell.Logs("photos: plays again Movie.avi", from, std::chrono::seconds(10)));
    EXPECT_TRUE(shell.Logs("photos: video Movie.avi 480x360", from, std::chrono::seconds(10)));
    // From its first frame (the sun and hills where they start), to its end again.
    EXPECT_TRUE(shell.Changes(frame, last)) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Logs("photos: played Movie.avi, 12 frames", from, std::chrono::seconds(30)))
        << shell.Log().substr(from);
    EXPECT_EQ(std::string::npos, shell.Log().substr(from).find("back to the album"));
}

// A photo open large: a swipe to the left opens the album's next item, one to the
// right the one before; past the last nothing changes.
TEST_F(PhotosPageProcessTest, ASidewaysSwipeOnALargePhotoGoesToTheNextOrPreviousItem)
{
    StartShell();
    namespace fs = std::filesystem;
    // A wide photo first (newest), a tall one second: the wide one fills the view's
    // width, the tall one leaves the view's ground at its sides.
    WriteBytes(Pictures("Wide.jpg"), jpeg::TwoTone(1200, 900));
    WriteBytes(Pictures("Tall.jpg"), jpeg::TwoTone(900, 1200));
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(Pictures("Wide.jpg"), now);
    fs::last_write_time(Pictures("Tall.jpg"), now - std::chrono::minutes(1));
    OpenAndIndex("Wide.jpg");
    const int middle = kViewY + kViewH / 2;
    const auto wideShows = [&](const shelltest::Picture &picture) {
        return Near(At(picture, 20, middle + 60), {0, 0, 255}, 40);
    };
    const auto tallShows = [&](const shelltest::Picture &picture) {
        return Near(At(picture, 20, middle + 60), kViewGround, 8) &&
               Near(At(picture, 240, middle + 60), {0, 0, 255}, 40);
    };
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    ASSERT_TRUE(shell.Logs("photos: picture Wide.jpg 480x360", from, std::chrono::seconds(10)));
    EXPECT_TRUE(shell.WaitForShot(wideShows));

    const auto swipe = [&](int fromX, int toX) {
        return shell.RunScreen({"drag", std::to_string(fromX), std::to_string(middle + kPageTop), std::to_string(toX),
                                std::to_string(middle + kPageTop), "10", "16"});
    };
    from = shell.LogSize();
    ASSERT_EQ(swipe(400, 80), 0);
    ASSERT_TRUE(shell.Logs("photos: next item 1", from, std::chrono::seconds(10)));
    ASSERT_TRUE(shell.Logs("photos: picture Tall.jpg 338x450", from, std::chrono::seconds(10)));
    EXPECT_TRUE(shell.WaitForShot(tallShows)) << "the next photo does not show";

    from = shell.LogSize();
    ASSERT_EQ(swipe(80, 400), 0);
    ASSERT_TRUE(shell.Logs("photos: previous item 0", from, std::chrono::seconds(10)));
    ASSERT_TRUE(shell.Logs("photos: picture Wide.jpg 480x360", from, std::chrono::seconds(10)));
    EXPECT_TRUE(shell.WaitForShot(wideShows)) << "the previous photo does not show";

    // Before the first there is none: the photo stays.
    from = shell.LogSize();
    ASSERT_EQ(swipe(80, 400), 0);
    ASSERT_TRUE(shell.Logs("photos: no previous item", from, std::chrono::seconds(10)));
    EXPECT_TRUE(shell.WaitForShot(wideShows));
}

// Saved as a video, a manifest naming a clip outside the device root (an MP4,
// which the manifest's segments are), once by a file URL and once by a bare path: neither tile shows the clip,
// a tap says it cannot be played, and nothing of the clip shows.
TEST_F(PhotosPageProcessTest, AManifestNamingAClipOutsideShowsNothingOfIt)
{
    StartShell();
    const std::string outside = shell.Base() + "/outside.mp4";
    std::filesystem::copy_file(SourceTree() + "/tests/data/video/clip.mp4", outside);
    std::ofstream(Pictures("Bare.mp4")) << testsupport::DashManifest(outside, 160, 120, 2);
    std::ofstream(Pictures("Outside.mp4")) << testsupport::DashManifest("file://" + outside, 160, 120, 2);
    // Listed newest first: Outside, Bare, then the bundled clip (an hour old).
    std::filesystem::last_write_time(Pictures("Bare.mp4"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    OpenAndIndex("Outside.mp4");
    for (const char *name : {"Outside.mp4", "Bare.mp4"})
        EXPECT_TRUE(shell.Logs(std::string(name) + " is refused: not a video the album plays", 0, kLoad)) << name;
    ASSERT_TRUE(shell.Logs("photos: no thumbnail for 0 Outside.mp4", 0, kLoad));
    ASSERT_TRUE(shell.Logs("photos: no thumbnail for 1 Bare.mp4", 0, kLoad));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 2 Clip.avi", 0, kLoad));
    ASSERT_FALSE(shell.Settled(kGrid).empty());
    const shelltest::Picture grid = shell.Shot();
    EXPECT_TRUE(Near(
        grid.Dominant(kFirstTileImage.x, kPageTop + kFirstTileImage.y, kFirstTileImage.width, kFirstTileImage.height),
        kTileGround, 8));

    // A tap on it: said plainly, and the view shows no frame of the clip.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    ASSERT_TRUE(shell.Logs("photos: cannot play Outside.mp4", from, std::chrono::seconds(20)))
        << shell.Log().substr(from);
    const shelltest::Picture view = shell.Shot();
    EXPECT_TRUE(Near(view.Dominant(0, kPageTop + kViewY, kViewW, kViewH), kViewGround, 8));
    ASSERT_EQ(shell.Key("F1"), 0);
    EXPECT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));
}

// A clip whose first frame claims a gigabyte (the file holds it as a hole): it is
// refused before it is read, so the shell stays small, the other tiles come
// without waiting behind it, and a tap on it says it cannot be played.
TEST_F(PhotosPageProcessTest, AFrameClaimingAGigabyteHoldsNoTileBack)
{
    StartShell();
    const std::vector<std::uint8_t> jpeg = jpeg::TwoTone(160, 120);
    ASSERT_TRUE(testsupport::avi::Write(Pictures("Huge.avi"), {160, 120, 6, {{jpeg, 1u << 30}, {jpeg, 0}}, true}));
    OpenAndIndex("Huge.avi");
    const auto listed = Clock::now();
    ASSERT_TRUE(shell.Logs("photos: no thumbnail for 0 Huge.avi", 0, kLoad));
    ASSERT_TRUE(shell.Logs("Huge.avi is refused: larger than 512 MiB", 0, kLoad));
    // Every bundled item's thumbnail (eleven) after it.
    const auto allThumbnails = [&] {
        return shell.CountInLog("photos: thumbnail ") >= 11;
    };
    while (!allThumbnails() && Clock::now() - listed < kLoad)
        shell.WaitForLog("photos: thumbnail ", std::chrono::seconds(1), shell.LogSize());
    ASSERT_TRUE(allThumbnails()) << shell.Log();
    RecordProperty(
        "thumbnails_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - listed).count()));
    EXPECT_LT(Clock::now() - listed, std::chrono::seconds(20) * kSlower);

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    EXPECT_TRUE(shell.Logs("photos: cannot play Huge.avi", from, std::chrono::seconds(20))) << shell.Log().substr(from);
    // Nothing near the gigabyte was ever held (read whole, twice, it took 2.7 GB).
    // The sanitizer's heap keeps freed blocks aside and shadows every one, so its
    // shell rests larger.
#ifdef TRELIN_TEST_SANITIZER_HEAP
    constexpr long kBoundKb = 1536L * 1024;
#else
    constexpr long kBoundKb = 512L * 1024;
#endif
    const long peakKb = PeakResidentKb(shell.Pid());
    RecordProperty("peak_resident_kb", std::to_string(peakKb));
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, kBoundKb);
}

// On a device root new from the bundled content, the first tile in sight (top
// left) is the first to get its thumbnail, and soon; the rest follow in the
// grid's order, whatever order the list view made their tiles in, and each is
// made once: the indexer's list, the same as the bundled one, leaves them be.
TEST_F(PhotosPageProcessTest, OnANewDeviceTheFirstTilesComeFirstAndSoon)
{
    StartShell();
    const std::size_t from = shell.LogSize();
    const auto tapped = Clock::now();
    ASSERT_EQ(shell.Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
    // When the first tile's thumbnail is handed to the page (the log is read far
    // more often than a picture of the screen can be taken).
    while (shell.Log().find("photos: thumbnail 0 Clip.avi", from) == std::string::npos && Clock::now() - tapped < kLoad)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto firstTile = Clock::now() - tapped;
    ASSERT_LT(firstTile, kLoad) << shell.Log().substr(from);
    RecordProperty("first_tile_ms",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(firstTile).count()));
    EXPECT_LT(firstTile, std::chrono::seconds(5) * kSlower);
    // And the tile shows it.
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return !Near(picture.Dominant(kFirstTileImage.x, kPageTop + kFirstTileImage.y, kFirstTileImage.width,
                                      kFirstTileImage.height),
                     kTileGround, 8);
    }));

    // The thumbnails as announced: the grid's order from the top left.
    ASSERT_TRUE(shell.Logs("photos: thumbnail 10 Sketch.gif", from, kLoad));
    const std::string log = shell.Log().substr(from);
    std::vector<int> order;
    for (std::size_t at = 0; (at = log.find("photos: thumbnail ", at)) != std::string::npos;) {
        at += 18;
        const int index = std::atoi(log.c_str() + at);
        if (std::find(order.begin(), order.end(), index) == order.end())
            order.push_back(index);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), order) << log;
    // The indexer lists what the tiles show: they keep their thumbnails, none
    // goes grey to be made again.
    ASSERT_TRUE(shell.Logs("photos: the album is as shown", from, kLoad));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 10 Sketch.gif", from, kLoad));
    const std::string all = shell.Log().substr(from);
    for (int index = 0; index <= 10; ++index) {
        const std::string line = "photos: thumbnail " + std::to_string(index) + " ";
        std::size_t count = 0;
        for (std::size_t at = 0; (at = all.find(line, at)) != std::string::npos; at += line.size())
            ++count;
        EXPECT_EQ(1u, count) << line;
    }
    EXPECT_EQ(std::string::npos, all.find("photos: the album changed"));
}

// A photo replaced under its own name while the album is open: the indexer
// lists the same paths in the same order, and the replaced photo's tile is made
// again (it shows the new picture) while every other tile keeps its thumbnail.
// The new file keeps the old one's modified time: its size alone tells it apart.
TEST_F(PhotosPageProcessTest, APhotoReplacedInPlaceShowsItsNewPicture)
{
    StartShell();
    WriteBytes(Pictures("Camera.jpg"), jpeg::TwoTone(1200, 900));
    OpenAndIndex("Camera.jpg");
    ASSERT_TRUE(shell.Logs("photos: thumbnail 0 Camera.jpg 1200x900", 0, kLoad));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 11 Sketch.gif", 0, kLoad));
    const std::vector<int> before = shell.Settled(kFirstTileImage);
    ASSERT_FALSE(before.empty());

    // The same photo held on its side: upright it is taller than wide.
    namespace fs = std::filesystem;
    const fs::file_time_type written = fs::last_write_time(Pictures("Camera.jpg"));
    std::vector<std::uint8_t> turned = jpeg::TwoTone(1200, 900);
    jpeg::InsertOrientation(turned, 6, jpeg::ExifType::Short, false);
    WriteBytes(Pictures("Camera.jpg"), turned);
    fs::last_write_time(Pictures("Camera.jpg"), written);

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunProgram(shell.DevicePath("Windows/Pictrove.exe"), {}, {}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("photos: the album is as shown", from, kLoad));
    EXPECT_TRUE(shell.Logs("photos: thumbnail 0 Camera.jpg 900x1200", from, kLoad)) << shell.Log().substr(from);
    EXPECT_TRUE(shell.Changes(kFirstTileImage, before)) << "the tile shows the old picture";
    // Only that tile was made again.
    const std::string after = shell.Log().substr(from);
    EXPECT_EQ(std::string::npos, after.find("photos: the album changed")) << after;
    for (std::size_t at = 0; (at = after.find("photos: thumbnail ", at)) != std::string::npos; at += 18)
        EXPECT_EQ(0, std::atoi(after.c_str() + at + 18)) << after;
}

// A clip opened by the keys while the album lists itself again: a picture newer
// than every other comes first meanwhile, and the clip's tile is now the second.
// Back puts the keys' focus mark on the clip's tile where it now stands, and Right
// on the clip steps to what now follows it.
TEST_F(PhotosPageProcessTest, BackFromAClipTheAlbumListedAgainMeanwhileFocusesTheClipsTile)
{
    StartShell();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomePhotosTapX, kHomePhotosTapY), 0);
    ASSERT_TRUE(shell.Logs("photos: list 11 first \\My Documents\\My Pictures\\Clip.avi", from, kLoad));
    ASSERT_TRUE(shell.Logs("photos: the album is as shown", from, kLoad));
    const Area first{20, 66, 140, 114}, second{166, 66, 140, 114};
    const auto markOn = [&](const Area &area) {
        return shell.WaitForShot([&](const shelltest::Picture &picture) { return shelltest::Framed(picture, area); });
    };
    ASSERT_EQ(shell.Key("Right"), 0);
    ASSERT_TRUE(markOn(first)) << "the clip's tile has the mark";
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    ASSERT_TRUE(shell.Logs("photos: plays Clip.avi", from, std::chrono::seconds(10)));

    WriteBytes(Pictures("Newest.jpg"), jpeg::TwoTone(160, 120));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunProgram(shell.DevicePath("Windows/Pictrove.exe"), {}, {}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("photos: list 12 first \\My Documents\\My Pictures\\Newest.jpg", from, kLoad));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 1 Clip.avi", from, kLoad));

    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));
    EXPECT_TRUE(markOn(second)) << "the mark is on the clip's tile, now second";
    EXPECT_FALSE(shelltest::Framed(shell.Shot(), first)) << "the mark is on the picture that came first";

    // Opened again (the mark's tile is the clip's), and the album lists itself again
    // with one more picture first: Right steps from the clip to the item after it,
    // and Back puts the mark on that item's tile, the first of the second line.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    ASSERT_TRUE(shell.Logs("photos: plays Clip.avi", from, std::chrono::seconds(10)));
    WriteBytes(Pictures("Newer.jpg"), jpeg::TwoTone(160, 120));
    ASSERT_EQ(shell.RunProgram(shell.DevicePath("Windows/Pictrove.exe"), {}, {}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("photos: list 13 first ", from, kLoad));
    ASSERT_TRUE(shell.Logs("photos: thumbnail 2 Clip.avi", from, kLoad));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Right"), 0);
    EXPECT_TRUE(shell.Logs("photos: next item 3", from, std::chrono::seconds(10))) << shell.Log().substr(from);
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("photos: back to the album", from, std::chrono::seconds(5)));
    EXPECT_TRUE(markOn({20, 186, 140, 114})) << "the mark is on the tile of the item shown last";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
