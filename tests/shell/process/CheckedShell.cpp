/*
 * Drives the shell as a user would and judges the outcome by text awaited in its log or by pixels
 * awaited on the screen. Actions go out through RunScreen and RunDevice, which give 0 on success
 * and say nothing of the effect, so a wait has to follow. For log waits, take LogSize() before the
 * action and pass it as the start, or an older line may answer. The pixel waits hand a test to
 * WaitForShot, and Settled supplies the resting pictures that Shows, LooksLike and Changes compare
 * with.
 */
#include "tests/shell/process/CheckedShell.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace shelltest {

namespace {

// Where the softkey strip's labels are clicked, desktop pixels.
constexpr int kSoftkeyY = 614;

} // namespace

::testing::AssertionResult CheckedShell::Logs(const std::string &text, std::size_t from, std::chrono::seconds timeout)
{
    if (WaitForLog(text, timeout, from))
        return ::testing::AssertionSuccess();
    // The log is read again after the wait gave up, so it can hold lines that came a moment too
    // late.
    return ::testing::AssertionFailure() << "no \"" << text << "\" in:\n" << Log().substr(from);
}

int CheckedShell::OutgoingCallsTo(const std::string &number)
{
    // The tools' output goes on after what they printed before.
    std::error_code error;
    // With an error code, a file that is not there yet does not throw; the error then means that
    // nothing is cut off below.
    const auto printedBefore = std::filesystem::file_size(Base() + "/tools.log", error);
    // -1 tells a failed tool from a number with no calls, which gives 0.
    if (RunDevice({"calls"}) != 0)
        return -1;
    std::ifstream output(Base() + "/tools.log");
    std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    printed.erase(0, error ? 0 : std::size_t(printedBefore));
    // The tabs on both sides make the whole field match: 112 is not found in 1123. The number must
    // be spelled as the tool prints it.
    const std::string line = "\toutgoing\t" + number + "\t";
    int count = 0;
    for (std::size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1))
        ++count;
    return count;
}

::testing::AssertionResult CheckedShell::Shown(const std::string &url, std::size_t from)
{
    return Logs("Navigate in complete: " + url, from);
}

::testing::AssertionResult CheckedShell::StartAtHome(const std::vector<std::string> &arguments,
                                                     std::chrono::seconds timeout)
{
    if (!Start(arguments))
        return ::testing::AssertionFailure() << "the shell could not be started";
    // Each wait reads from the log's beginning, as its line may have come while an earlier wait
    // was on. Each also has the full timeout, so a slow start can take up to three times that.
    if (auto ran = Logs("home: page script ran", 0, timeout); !ran)
        return ran;
    if (auto in = Logs("Navigate in complete: Trelin://home.page", 0, timeout); !in)
        return in;
    // Keys go to the shell's window once it is active, which on a busy machine can
    // follow the home page's coming in and the desktop's showing: a key pressed
    // before would reach no window.
    return Logs("Window visibility status changed: true", 0, timeout);
}

::testing::AssertionResult CheckedShell::InstallBuiltPrograms()
{
    if (const int status = RunDevice({"install", TRELIN_BUILD_FOLDER}); status != 0)
        return ::testing::AssertionFailure() << "trelin-device install ended with " << status << ":\n" << InstanceLog();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckedShell::AddFavourites(int count)
{
    for (int i = 0; i < count; ++i)
        if (const int status =
                RunDevice({"contact", "add", "FirstName=Fav", "LastName=Number" + std::to_string(i), "QxvFavorite=1"});
            status != 0)
            return ::testing::AssertionFailure() << "trelin-device contact add ended with " << status << ":\n"
                                                 << InstanceLog();
    return ::testing::AssertionSuccess();
}

int CheckedShell::Tap(int x, int y)
{
    return RunScreen({"click", std::to_string(x), std::to_string(y + kPageTop)});
}

int CheckedShell::Softkey(int x)
{
    // The softkeys lie outside the page: their y is already in desktop pixels and gets no
    // kPageTop.
    return RunScreen({"click", std::to_string(x), std::to_string(kSoftkeyY)});
}

int CheckedShell::Key(const std::string &name)
{
    return RunScreen({"key", name});
}

::testing::AssertionResult CheckedShell::TapTo(int x, int y, const std::string &url)
{
    // Taken before the tap, as the page may come in before Tap returns.
    const std::size_t from = LogSize();
    if (const int status = Tap(x, y); status != 0)
        return ::testing::AssertionFailure()
               << "trelin-screen click at " << x << "," << y << " ended with " << status << ":\n"
               << InstanceLog();
    return Shown(url, from);
}

::testing::AssertionResult CheckedShell::Hold(int x, int y, const std::string &logged,
                                              const std::function<::testing::AssertionResult()> &whileHeld)
{
    const std::size_t from = LogSize();
    if (RunScreen({"jump", std::to_string(x), std::to_string(y + kPageTop)}) != 0 || RunScreen({"press"}) != 0)
        return ::testing::AssertionFailure() << "no press at " << x << "," << y;
    ::testing::AssertionResult held = Logs(logged, from);
    const ::testing::AssertionResult seen = held && whileHeld ? whileHeld() : ::testing::AssertionSuccess();
    if (RunScreen({"release"}) != 0)
        return ::testing::AssertionFailure() << "no release";
    // When the line never came, whileHeld was not run and seen is a mere success, so held carries
    // the failure.
    return held ? seen : held;
}

std::vector<int> CheckedShell::Settled(const Area &area, std::chrono::seconds timeout)
{
    // Two equal pictures in a row are not yet rest: a list's spring creeps over its
    // last hundredth of a pixel for a few frames, a colour level or two a frame, and
    // two shots taken in the middle of that may agree. The area rests once it has
    // shown the same pixels for kStill.
    using Clock = std::chrono::steady_clock;
    std::vector<int> last, settled;
    Clock::time_point since;
    WaitForShot(
        [&](const Picture &picture) {
            std::vector<int> now = Pixels(picture, area);
            const Clock::time_point at = Clock::now();
            if (now == last) {
                // since is when the first of the equal pictures was taken. Later equal ones leave
                // it alone, and a different one starts the count again.
                if (at - since < kStill)
                    return false;
                settled = std::move(now);
                return true;
            }
            last = std::move(now);
            since = at;
            return false;
        },
        timeout);
    // Every caller compares with what it gets: a picture that never rests is no
    // state to compare with.
    if (settled.empty())
        ADD_FAILURE() << "the area at " << area.x << "," << area.y << " (" << area.width << " x " << area.height
                      << ") still changes after " << timeout.count() << " s";
    // Empty after a timeout. ADD_FAILURE marks the test failed but does not stop it, so callers
    // still get here.
    return settled;
}

bool CheckedShell::Shows(const Area &area, const std::vector<int> &target)
{
    // One exact match is enough, so a moving area may pass through the target; this does not prove
    // rest.
    return WaitForShot([&](const Picture &picture) { return Pixels(picture, area) == target; });
}

bool CheckedShell::LooksLike(const Area &area, const std::vector<int> &target)
{
    const auto near = [](int a, int b) {
        // Compares the three low bytes one by one, each allowed to differ by 48: 100 and 148 are
        // near, 100 and 149 are not.
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs((a >> shift & 0xff) - (b >> shift & 0xff)) > 48)
                return false;
        return true;
    };
    return WaitForShot([&](const Picture &picture) {
        const std::vector<int> now = Pixels(picture, area);
        // Given both ends, std::equal answers false for different lengths instead of reading past
        // the shorter one.
        return std::equal(now.begin(), now.end(), target.begin(), target.end(), near);
    });
}

bool CheckedShell::Changes(const Area &area, const std::vector<int> &before, std::chrono::seconds timeout)
{
    return WaitForShot([&](const Picture &picture) { return Pixels(picture, area) != before; }, timeout);
}

std::vector<int> CheckedShell::Moved(const Area &area, const std::vector<int> &before)
{
    // Waits for a change first: Settled alone could find the old picture at rest before the shell
    // has reacted. Empty means it never changed or never rested.
    return Changes(area, before) ? Settled(area) : std::vector<int>();
}

::testing::AssertionResult CheckedShell::FlickUntil(const Area &area, const std::vector<std::string> &flick,
                                                    const std::function<bool(const Picture &)> &arrived, int tries)
{
    for (int flicked = 1; flicked <= tries; ++flicked) {
        // Taken at rest, or what is left of the last flick's movement would count as this one's.
        const std::vector<int> before = Settled(area);
        if (RunScreen(flick) != 0)
            return ::testing::AssertionFailure() << "flick " << flicked << " was not made";
        // A flick that moves nothing, as at the list's end, fails at once instead of using up the
        // tries.
        if (Moved(area, before).empty())
            return ::testing::AssertionFailure() << "flick " << flicked << " did not move the area, or it never rested";
        // At rest: a failed shot is taken again.
        if (WaitForShot(arrived, std::chrono::seconds(1)))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not there after " << tries << " flicks, each judged at rest";
}

bool CheckedShell::ShowsColour(const Area &area, const Rgb &colour, int tolerance, std::chrono::seconds timeout)
{
    // A single pixel within the tolerance is enough. False comes only after the whole timeout, so
    // this is a slow way to check that a colour is absent.
    return WaitForShot([&](const Picture &picture) { return CountNear(picture, area, colour, tolerance) > 0; },
                       timeout);
}

} // namespace shelltest
