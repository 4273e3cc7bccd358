#pragma once
// The shell process as the page tests drive it: their log checks and their start,
// as GoogleTest assertions, and what a person does and sees on a page, in page
// pixels. Kept apart from ShellProcess, which the benchmarks also use without
// GoogleTest.
#include "tests/shell/process/ScreenPixels.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

class CheckedShell : public ShellProcess {
public:
    // WaitForLog as an assertion: on failure it shows the log from `from`.
    ::testing::AssertionResult Logs(const std::string &text, std::size_t from = 0,
                                    std::chrono::seconds timeout = std::chrono::seconds(30));
    // Taps reach a page once navigation has brought it in completely.
    ::testing::AssertionResult Shown(const std::string &url, std::size_t from);
    // The outgoing calls to a number in the call history, as trelin-device lists it;
    // -1 when the tool fails.
    int OutgoingCallsTo(const std::string &number);

    // Starts the first instance and waits until the home page's script has run and
    // navigation has brought the page in completely and the window is active, so taps
    // and keys reach it. The wait is
    // long: a sanitizer build's start among a full run of tests on two busy cores
    // has taken more than 30 s.
    ::testing::AssertionResult StartAtHome(const std::vector<std::string> &arguments = {},
                                           std::chrono::seconds timeout = std::chrono::seconds(60));
    // Puts this build's music engine and album indexer into the device root, where
    // the shell starts them.
    ::testing::AssertionResult InstallBuiltPrograms();
    // Adds favourite contacts from outside (trelin-device), named apart by number.
    ::testing::AssertionResult AddFavourites(int count);

    // A tap at a page point, a click on the softkey strip's label over x, a key:
    // trelin-screen's exit status.
    int Tap(int x, int y);
    int Softkey(int x);
    int Key(const std::string &name);
    // A tap that brings in the page at `url` (the start of its address).
    ::testing::AssertionResult TapTo(int x, int y, const std::string &url);
    // A finger held on a page point until the log says `logged` (a long press taken,
    // a question asked), then lifted whatever came of it. `whileHeld` looks at what
    // shows meanwhile.
    ::testing::AssertionResult Hold(int x, int y, const std::string &logged,
                                    const std::function<::testing::AssertionResult()> &whileHeld = nullptr);

    // Waits until a picture of the desktop satisfies the test; a failed shot never does.
    // A picture takes a few milliseconds: the pause between them leaves the cores to
    // the shell.
    template <class Test>
    bool WaitForShot(Test test, std::chrono::seconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const Picture picture = Shot();
            if (!picture.Empty() && test(picture))
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(kBetweenShots);
        }
    }

    // The area's pixels once they have stayed the same for kStill; empty, and a
    // failure of the test, when they still change after the time.
    std::vector<int> Settled(const Area &area, std::chrono::seconds timeout = kWait);
    static constexpr std::chrono::milliseconds kStill{600};
    // Waits until the area's pixels are `target`.
    bool Shows(const Area &area, const std::vector<int> &target);
    // Waits until the area looks like `target` to the eye: no pixel off by more than
    // anti-aliasing gives a list a fraction of a pixel from its place.
    bool LooksLike(const Area &area, const std::vector<int> &target);
    // Waits until the area's pixels differ from `before`.
    bool Changes(const Area &area, const std::vector<int> &before, std::chrono::seconds timeout = kWait);
    // Waits until the area's pixels differ from `before`, then until they rest;
    // empty when they did not change (or never rested).
    std::vector<int> Moved(const Area &area, const std::vector<int> &before);
    // Flicks (trelin-screen's drag words, let go while the finger moves) until the area,
    // once it rests after a flick, shows what `arrived` looks for; `tries` flicks at the
    // most. How far a flick carries a list follows the finger's speed as the shell
    // measures it, and on a loaded machine the moves reach the shell late or all at
    // once: the fling falls short and the next flick goes on from there. A test that
    // judges where a list can be brought judges it so; a fling's own reach is judged
    // frame by frame in tests/shell/pages/ListScrollTest.
    ::testing::AssertionResult FlickUntil(const Area &area, const std::vector<std::string> &flick,
                                          const std::function<bool(const Picture &)> &arrived, int tries = 3);
    // Waits until some pixel of the area has the colour (texts are thin).
    bool ShowsColour(const Area &area, const Rgb &colour, int tolerance, std::chrono::seconds timeout = kWait);

private:
    static constexpr std::chrono::seconds kWait{20};
    static constexpr std::chrono::milliseconds kBetweenShots{25};
};

} // namespace shelltest
