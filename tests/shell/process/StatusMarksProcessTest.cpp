// The phone's state as a person reads it at the top of home: the status strip above
// the page and home's own status line below it show one mark for one state, each
// where the state shows. trelin-device switches the state from outside; the marks
// are judged in the window's picture.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace statusmarks {

using shelltest::Picture;
using shelltest::Rgb;

// A rectangle of the desktop (the strip is rows 0 to 51, home's page starts at 52).
struct Box {
    int x, y, width, height;
};

const Rgb kLight{0xFF, 0xFF, 0xFF};
// The red of what is off, on the strip and on home alike.
const Rgb kOffRed{224, 64, 48};

// Pixels of the box near the colour.
int Ink(const Picture &picture, const Box &box, const Rgb &colour, int tolerance)
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            count += shelltest::Near(picture.At(x, y), colour, tolerance);
    return count;
}

class StatusMarksProcessTest : public shelltest::ShellAtHomeTest {
protected:
    // Shoots until the picture passes the test, within the deadline; the last picture.
    template <typename Test>
    Picture Until(Test test)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        Picture picture;
        do {
            picture = shell.Shot();
            if (!picture.Empty() && test(picture))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return picture;
    }
};

TEST_F(StatusMarksProcessTest, ChargingRoamingAndDataOffEachHaveAMarkWhereverTheyShow)
{
    // Where each mark stands: beside the strip's bars and beside home's bars; the
    // charging bolt on the strip's battery (home writes it after the level already).
    struct Mark {
        const char *state;
        std::vector<std::string> on, off;
        Rgb ink;
        int tolerance;
        Box strip;
        Box home; // width 0: not on home's line
    } const marks[] = {
        {"charging",
         {"battery", "40", "charging"},
         {"battery", "40", "discharging"},
         kLight,
         0x30,
         {423, 20, 34, 13},
         {0, 0, 0, 0}},
        {"roaming", {"roaming", "on"}, {"roaming", "off"}, kLight, 0x30, {64, 15, 16, 24}, {274, 52 + 17, 16, 26}},
        {"data off", {"data", "off"}, {"data", "on"}, kOffRed, 40, {82, 15, 18, 24}, {292, 52 + 17, 18, 26}},
    };
    for (const Mark &mark : marks) {
        SCOPED_TRACE(mark.state);
        const auto shows = [&](const Picture &picture, const Box &box) {
            return box.width > 0 && Ink(picture, box, mark.ink, mark.tolerance) >= 8;
        };
        ASSERT_EQ(shell.RunDevice(mark.off), 0);
        Picture picture = Until([&](const Picture &p) { return !shows(p, mark.strip) && !shows(p, mark.home); });
        EXPECT_FALSE(shows(picture, mark.strip)) << "no mark on the strip before";
        EXPECT_FALSE(shows(picture, mark.home)) << "no mark on home before";

        ASSERT_EQ(shell.RunDevice(mark.on), 0);
        picture = Until(
            [&](const Picture &p) { return shows(p, mark.strip) && (mark.home.width == 0 || shows(p, mark.home)); });
        EXPECT_TRUE(shows(picture, mark.strip)) << "the strip marks it";
        if (mark.home.width > 0) {
            EXPECT_TRUE(shows(picture, mark.home)) << "home marks it";
        }

        ASSERT_EQ(shell.RunDevice(mark.off), 0);
        picture = Until([&](const Picture &p) { return !shows(p, mark.strip) && !shows(p, mark.home); });
        EXPECT_FALSE(shows(picture, mark.strip)) << "the mark goes with its state";
        EXPECT_FALSE(shows(picture, mark.home)) << "the mark goes with its state";
    }
}

TEST_F(StatusMarksProcessTest, FlightModeCrossesOutTheBarsTheSameWayOnTheStripAndOnHome)
{
    // The square the cross covers: over the strip's bars, and over home's.
    constexpr int kSide = 22;
    const Box strip{20, 16, kSide, kSide};
    const Box home{239, 52 + 19, kSide, kSide};
    const auto red = [](const Picture &picture, const Box &box, int dx, int dy) {
        return shelltest::Near(picture.At(box.x + dx, box.y + dy), kOffRed, 40);
    };
    // Crossed out: red in each corner and the middle of its square, along both diagonals.
    const auto crossed = [&](const Picture &picture, const Box &box) {
        for (const auto &[dx, dy] : {std::pair{1, 1}, std::pair{kSide - 2, 1}, std::pair{1, kSide - 2},
                                     std::pair{kSide - 2, kSide - 2}, std::pair{kSide / 2, kSide / 2}})
            if (!red(picture, box, dx, dy))
                return false;
        return true;
    };
    ASSERT_EQ(shell.RunDevice({"flightmode", "off"}), 0);
    Picture picture = Until([&](const Picture &p) { return !crossed(p, strip) && !crossed(p, home); });
    EXPECT_FALSE(crossed(picture, strip));
    EXPECT_FALSE(crossed(picture, home));

    ASSERT_EQ(shell.RunDevice({"flightmode", "on"}), 0);
    picture = Until([&](const Picture &p) { return crossed(p, strip) && crossed(p, home); });
    EXPECT_TRUE(crossed(picture, strip)) << "the strip crosses its bars out";
    EXPECT_TRUE(crossed(picture, home)) << "home crosses its bars out";
    // One mark: the same red strokes in both squares.
    int unlike = 0;
    for (int dy = 0; dy < kSide; ++dy)
        for (int dx = 0; dx < kSide; ++dx)
            unlike += red(picture, strip, dx, dy) != red(picture, home, dx, dy);
    EXPECT_LE(unlike, kSide) << "the strip's cross and home's differ in " << unlike << " pixels";

    ASSERT_EQ(shell.RunDevice({"flightmode", "off"}), 0);
    picture = Until([&](const Picture &p) { return !crossed(p, strip) && !crossed(p, home); });
    EXPECT_FALSE(crossed(picture, strip)) << "the bars show again";
    EXPECT_FALSE(crossed(picture, home)) << "the bars show again";
}

// What arrives shows on the page a person is on: the strip above it marks missed
// calls (a red handset) and unread texts (a light envelope) with home's counts,
// and each mark goes once they are seen or read. Starts with every bundled text
// read, so that the one that arrives is the only unread one.
TEST(StatusArrivalsProcessTest, MissedCallsAndUnreadTextsAreMarkedOnEveryPageUntilSeen)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    {
        // The read flag is the ninth field of a message's line.
        const std::string path = shell.DevicePath("messages.txt");
        std::ifstream in(path);
        std::ostringstream out;
        for (std::string line; std::getline(in, line);) {
            std::size_t at = 0;
            for (int field = 0; field < 8 && at != std::string::npos; ++field)
                at = line.find('\t', at + (field > 0));
            if (line.rfind("message\t", 0) == 0 && at != std::string::npos && line.compare(at, 3, "\t0\t") == 0)
                line[at + 1] = '1';
            out << line << '\n';
        }
        in.close();
        std::ofstream(path) << out.str();
    }
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.Logs("home: sms 0"));
    ASSERT_TRUE(shell.Logs("home: missed 0"));
    // On the sounds page, a page without counts of its own.
    ASSERT_TRUE(shell.TapTo(353, 478, "Trelin://settings\\sounds.page"));

    const Box missed{104, 15, 46, 24}, texts{152, 15, 46, 24};
    const Rgb kMissedInk{255, 128, 112};
    const auto marks = [](const Picture &picture, const Box &box, const Rgb &ink) {
        return Ink(picture, box, ink, 40) >= 12;
    };
    const auto until = [&](auto test) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        Picture picture;
        do {
            picture = shell.Shot();
            if (!picture.Empty() && test(picture))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return picture;
    };
    Picture picture = shell.Shot();
    EXPECT_FALSE(marks(picture, missed, kMissedInk)) << "no missed call to mark yet";
    EXPECT_FALSE(marks(picture, texts, kLight)) << "no unread text to mark yet";

    ASSERT_EQ(shell.RunDevice({"call", "missed", "+15557654", "Ana Moreira"}), 0) << shell.InstanceLog();
    picture = until([&](const Picture &p) { return marks(p, missed, kMissedInk); });
    EXPECT_TRUE(marks(picture, missed, kMissedInk)) << "the strip marks the missed call";
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+15551234", "Lunch at one?"}), 0) << shell.InstanceLog();
    picture = until([&](const Picture &p) { return marks(p, texts, kLight); });
    EXPECT_TRUE(marks(picture, texts, kLight)) << "the strip marks the unread text";
    EXPECT_TRUE(marks(picture, missed, kMissedInk)) << "beside the missed call";

    // Read: the new conversation opened; seen: the calls list shown.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://conversation.page?address=" + shelltest::Hex("+15551234") +
                                                       "&name=" + shelltest::Hex("+15551234")}),
              0)
        << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://conversation.page", from));
    picture = until([&](const Picture &p) { return !marks(p, texts, kLight); });
    EXPECT_FALSE(marks(picture, texts, kLight)) << "the text's mark goes once it is read";
    EXPECT_TRUE(marks(picture, missed, kMissedInk)) << "the missed call is not seen yet";
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Home"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page", from));
    picture = until([&](const Picture &p) { return !marks(p, missed, kMissedInk); });
    EXPECT_FALSE(marks(picture, missed, kMissedInk)) << "the missed call's mark goes once the calls are seen";
}

} // namespace statusmarks
