// A tap goes to the page a person made it on: a double tap on home's Calls tile
// opens Calls and nothing under the finger there, however soon Calls shows; a
// press held while the page changes is released on no row of the new page. A
// tap of its own on Calls opens the row. Presses and releases go through XTEST
// at a person's pace; the X server's own times of the presses tell whether they
// were a double tap.
#include "tests/shell/process/PressTimes.h"
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

// The few calls of Xlib and XTEST the finger needs, declared as the libraries
// do: their headers' macros (None, Status, Bool) would break the files compiled
// after this one in a batch.
extern "C" {
struct _XDisplay;
_XDisplay *XOpenDisplay(const char *name);
int XCloseDisplay(_XDisplay *display);
int XSync(_XDisplay *display, int discard);
int XTestFakeButtonEvent(_XDisplay *display, unsigned int button, int isPress, unsigned long delay);
}

namespace pagechangetap {

using shelltest::kPageTop;

// The middle of home's Calls tile (tools/make-content); a row of the calls list
// lies there once Calls shows.
constexpr int kTileX = 246 + 107, kTileY = 328 + 46;
// The calls list while it stands still.
constexpr shelltest::Area kCallsList{20, 80, 440, 420};
const std::string kCallsIn = "Navigate in complete: Trelin://calls.page?filter=all";
// The latest a second press of a double tap is made (the shell's bound is 500 ms).
constexpr int kSecondPressBy = 380;
constexpr std::uint32_t kDoubleTapBound = 500;
// Rounds of one kind tried until the X server made a round's presses within a double
// tap of each other: on a busy machine it may get to an XTEST press late.
constexpr int kRounds = 10;

// The second of two presses came within a double tap of the first, by the server's
// times; the presses taken either way.
bool WithinDoubleTap(shelltest::PressTimes &presses)
{
    const std::vector<std::uint32_t> times = presses.Take(2, std::chrono::seconds(5));
    EXPECT_EQ(times.size(), 2u) << "the X server handled a press the recording did not see";
    return times.size() == 2 && times[1] - times[0] <= kDoubleTapBound;
}

// The pointer's button on the shell's X server, pressed through XTEST at a
// finger's pace (a program a press, as trelin-screen is, takes a tenth of a second).
class Finger {
public:
    explicit Finger(const std::string &display) : m_display(XOpenDisplay(display.c_str())) {}
    ~Finger()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Finger(const Finger &) = delete;
    Finger &operator=(const Finger &) = delete;
    bool Open() const { return m_display != nullptr; }
    void Press(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down ? 1 : 0, 0);
        XSync(m_display, 0);
    }
    // Two taps, the second press `interval` ms after the first, each held 30 ms. The
    // X server spaces them itself (XTEST's delay), so the presses' times are as
    // asked however late this process runs on a busy machine.
    void DoubleTap(int interval)
    {
        XTestFakeButtonEvent(m_display, 1, 1, 0);
        XTestFakeButtonEvent(m_display, 1, 0, 30);
        XTestFakeButtonEvent(m_display, 1, 1, static_cast<unsigned long>(interval - 30));
        XTestFakeButtonEvent(m_display, 1, 0, 30);
        XSync(m_display, 0);
    }

private:
    _XDisplay *m_display;
};

class PageChangeTapProcessTest : public shelltest::ShellAtHomeTest {};

TEST_F(PageChangeTapProcessTest, ATapGoesToThePageItWasMadeOn)
{
    Finger finger(shell.DisplayName());
    ASSERT_TRUE(finger.Open());
    shelltest::PressTimes presses(shell.DisplayName());
    ASSERT_TRUE(presses.Open());
    const auto backHome = [&] {
        const std::size_t back = shell.LogSize();
        ASSERT_EQ(shell.Key("Home"), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", back));
    };
    // The finger over home's Calls tile, home drawn: a press there is taken.
    const auto overTile = [&] {
        ASSERT_EQ(shell.RunScreen({"jump", std::to_string(kTileX), std::to_string(kTileY + kPageTop)}), 0);
        ASSERT_TRUE(shell.AwaitPageDrawn());
    };
    // Calls in since `since` and at rest, its rows in.
    const auto callsAtRest = [&](std::size_t since) {
        ASSERT_TRUE(shell.Logs(kCallsIn, since));
        ASSERT_FALSE(shell.Settled(kCallsList).empty());
    };
    const auto openedNoRow = [](const std::string &log) {
        EXPECT_EQ(log.find("calls: open"), std::string::npos) << log;
        EXPECT_EQ(log.find("contact.page"), std::string::npos) << log;
    };

    // Double taps, the second press 120, 250 and 400 ms after the first (a person's
    // double tap is within half a second): the first opens Calls, which shows
    // before the second lands on the slower ones. From home each time. A round whose
    // presses the server made further apart (it was busy) was two taps, and the
    // second may open a row: tried again.
    std::size_t from = 0;
    for (const int interval : {120, 250, 400}) {
        SCOPED_TRACE(interval);
        bool judged = false;
        for (int round = 0; round < kRounds && !judged; ++round) {
            from = shell.LogSize();
            ASSERT_NO_FATAL_FAILURE(overTile());
            presses.Take(0, std::chrono::milliseconds(0));
            finger.DoubleTap(interval);
            judged = WithinDoubleTap(presses);
            // Calls at rest, its rows in: the second tap opened none of them.
            ASSERT_NO_FATAL_FAILURE(callsAtRest(from));
            if (judged)
                openedNoRow(shell.Log().substr(from));
            ASSERT_NO_FATAL_FAILURE(backHome());
        }
        ASSERT_TRUE(judged) << "the X server never made the two presses within a double tap";
    }

    // The rule itself: a second tap made once Calls is drawn, still within a double
    // tap of the first, and read by the shell only well after (its thread was busy:
    // stopped here until the press is older than a double tap). Refused above, a press
    // may also have been made before Calls was drawn, which refuses it by another
    // rule; here the shell must say it was the double tap's. How soon Calls is drawn
    // is the machine's: a round where it came too late for a double tap is tried again.
    const std::string kRefused = "Press refused: the second tap of a double tap that changed the page";
    bool checked = false;
    for (int round = 0; round < kRounds && !checked; ++round) {
        from = shell.LogSize();
        ASSERT_NO_FATAL_FAILURE(overTile());
        presses.Take(0, std::chrono::milliseconds(0));
        const auto pressed = std::chrono::steady_clock::now();
        finger.Press(true);
        finger.Press(false);
        // Calls in and taking input again, looked for as often as a frame comes.
        bool in = false;
        while (!in && std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(kSecondPressBy)) {
            const std::string log = shell.Log().substr(from);
            const std::size_t off = log.find("Disabling input");
            in = off != std::string::npos && log.find("Enabling input", off) != std::string::npos &&
                 log.find(kCallsIn) != std::string::npos;
            if (!in)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Drawn a frame after it takes input: well inside a double tap still.
        in = in && shell.AwaitPageDrawn(std::chrono::milliseconds(kSecondPressBy + 60) -
                                        std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - pressed));
        std::size_t second = 0;
        bool within = false;
        if (in) {
            second = shell.LogSize();
            ASSERT_EQ(kill(shell.Pid(), SIGSTOP), 0);
            finger.Press(true);
            finger.Press(false);
            std::this_thread::sleep_until(pressed + std::chrono::milliseconds(2 * kDoubleTapBound));
            ASSERT_EQ(kill(shell.Pid(), SIGCONT), 0);
            within = WithinDoubleTap(presses);
        }
        ASSERT_NO_FATAL_FAILURE(callsAtRest(from));
        if (within) {
            const std::string log = shell.Log().substr(second);
            openedNoRow(log);
            checked = log.find(kRefused) != std::string::npos;
        }
        ASSERT_NO_FATAL_FAILURE(backHome());
    }
    ASSERT_TRUE(checked) << "no second tap reached Calls drawn within a double tap's time, "
                            "so the double tap's rule was never put to the test";

    // Pressed on the tile, the Calls softkey (F1) changes the page under the
    // finger, and the release there opens no row.
    from = shell.LogSize();
    ASSERT_NO_FATAL_FAILURE(overTile());
    finger.Press(true);
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_NO_FATAL_FAILURE(callsAtRest(from));
    finger.Press(false);
    // The next tap is taken: the release above was the last input before it.
    ASSERT_TRUE(shell.TapTo(kTileX, kTileY, "Trelin://contact.page"));
    const std::string log = shell.Log().substr(from);
    EXPECT_EQ(log.find("calls: open"), log.rfind("calls: open")) << "one row opened, by the last tap\n" << log;
}

} // namespace pagechangetap
