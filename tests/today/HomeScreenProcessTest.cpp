// The home screen as a user meets it, on the bundled content: trelin-today-host shows
// the shell's item, which says it is launching the shell; the real Trelin appears,
// comes back when killed, and after three quick relaunches the item asks to be tapped,
// and a tap launches it. At a midnight of the device's clock, a resume makes the
// activator close the shell, and the item starts it afresh; relaunch after relaunch
// the home screen holds no more descriptors than before. A runtime folder open to
// other users stops the home screen at once, saying why. Judged by pictures of the
// display, the programs' log and the device's state.
#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryApi.h"
#include "platform/today/HomeLook.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/process/Scheduler.h"
#include "tests/today/HomeScreenProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using shelltest::Picture;
using shelltest::ShellProcess;
using std::chrono::seconds;

namespace {

// Where the item's text starts on the desktop: the work area's top, then one line,
// the logo's offset and side, and one more line (lines of 26 pixels).
constexpr int kTextTop = 52 + 26 + 92 + 185 + 26;
constexpr int kLineHeight = 26;

using hometest::HomeOnTop;
using hometest::ShellPids;
using hometest::Start;
using hometest::Starts;

int OpenDescriptors(pid_t pid)
{
    std::error_code error;
    int count = 0;
    for (auto entry = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        ++count;
    return error ? -1 : count;
}

// The item's texts as a person reads them (English, the bundled device's language).
constexpr const char16_t *kLaunchingText = u"Launching Glidex™ 3D...";
constexpr const char16_t *kTapText = u"Tap here to launch Glidex™ 3D";

// The item's text band: between its margins, one line.
constexpr int kTextLeft = 10, kTextRight = 470;
// Letters of a word stand at most 3 columns apart, words at least 5 (a space):
// this many columns without text part two words.
constexpr int kWordGap = 5;

// The words of the item's first text line, as a person sees them: runs of columns
// that hold some of the white text (a pixel lighter in every channel than the blue
// ground, whose red is 24), apart by at least a space; each run's first and last
// column.
std::vector<std::pair<int, int>> Words(const Picture &picture)
{
    std::vector<std::pair<int, int>> words;
    for (int x = 0; x < 480; ++x) {
        bool ink = false;
        for (int y = kTextTop; y < kTextTop + kLineHeight && !ink; ++y) {
            const shelltest::Rgb p = picture.At(x, y);
            ink = std::min({p.r, p.g, p.b}) > 48;
        }
        if (!ink)
            continue;
        if (words.empty() || x - words.back().second > kWordGap)
            words.push_back({x, x});
        else
            words.back().second = x;
    }
    return words;
}

std::string Describe(const std::vector<std::pair<int, int>> &words)
{
    std::string text = std::to_string(words.size()) + " words:";
    for (const auto &[first, last] : words)
        text += " " + std::to_string(first) + "-" + std::to_string(last);
    return text;
}

// Whether the line shows the text: as many words as it has, the line centred
// between the item's margins.
bool Shows(const Picture &picture, std::u16string_view text)
{
    const auto words = Words(picture);
    const std::size_t count = std::size_t(std::count(text.begin(), text.end(), u' ')) + 1;
    if (words.size() != count)
        return false;
    const int left = words.front().first - kTextLeft, right = kTextRight - 1 - words.back().second;
    return std::abs(left - right) <= 3;
}

class HomeScreenProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.DisplayReady()) << home.Error();
        home.PrepareDevice();
    }
    void TearDown() override
    {
        for (const int pid : ShellPids(home))
            kill(pid, SIGKILL);
    }

    // A new shell started, its window up and on top of the home screen.
    bool WaitForShell(size_t starts) { return hometest::WaitForShell(home, starts); }
    // The home screen on top, its item showing the text.
    bool WaitForText(std::u16string_view text, seconds timeout = seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::vector<std::pair<int, int>> seen;
        while (std::chrono::steady_clock::now() < end) {
            const Picture picture = home.Shot();
            if (HomeOnTop(picture)) {
                if (Shows(picture, text))
                    return true;
                if (auto words = Words(picture); !words.empty())
                    seen = std::move(words);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "text last seen: " << Describe(seen);
        return false;
    }
    // Reads a registry value of the device the programs run on.
    uint32_t DeviceDword(const char16_t *name)
    {
        platform::fs::SetDeviceRoot(home.Base() + "/device");
        uint32_t value = 0xDEAD;
        platform::registry::GetDWORD(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", name, value);
        platform::fs::SetDeviceRoot({});
        return value;
    }
    uint64_t DeviceLastLaunch()
    {
        platform::fs::SetDeviceRoot(home.Base() + "/device");
        namespace registry = platform::registry;
        uint64_t value = ~0ull;
        registry::Key key;
        if (registry::OpenKey(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", registry::KEY_READ, key) == 0) {
            uint32_t size = sizeof value, type = 0;
            registry::QueryValue(key, u"LastLaunch", &type, reinterpret_cast<uint8_t *>(&value), &size);
            registry::CloseKey(key);
        }
        platform::fs::SetDeviceRoot({});
        return value;
    }

    ShellProcess home;
};

TEST_F(HomeScreenProcessTest, TheItemLaunchesWatchesAndRestartsTheShell)
{
    ASSERT_TRUE(home.Start());

    // The item says it is launching the shell, until the shell's window covers it.
    ASSERT_TRUE(home.WaitForLog("[TrelinToday]: ### Launching trelin ###", seconds(60))) << home.Log();
    EXPECT_TRUE(WaitForText(kLaunchingText, seconds(10))) << "the launching text was never seen";
    ASSERT_TRUE(WaitForShell(1)) << home.Log();
    EXPECT_TRUE(home.WaitForLog("item \"Glidex 3D\" shows state 3")) << home.Log();
    const std::vector<Start> first = Starts(home);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0].program, "\\windows\\TrelinActivateToday.exe");
    EXPECT_EQ(first[0].arguments, std::vector<std::string>{"-t"});
    EXPECT_EQ(first[1].program, "\\windows\\vidora.exe") << "the demo, once, after the first boot";

    // Killed three times in quick succession, the shell comes back each time.
    for (size_t kills = 1; kills <= 3; ++kills) {
        ASSERT_EQ(kill(ShellPids(home).back(), SIGKILL), 0);
        ASSERT_TRUE(WaitForShell(kills + 1)) << "after kill " << kills << "\n" << home.Log();
    }
    // The fourth quick end is one too many: the item asks to be tapped.
    ASSERT_EQ(kill(ShellPids(home).back(), SIGKILL), 0);
    ASSERT_TRUE(WaitForText(kTapText)) << home.Log();
    EXPECT_EQ(ShellPids(home).size(), 4u);
    EXPECT_EQ(DeviceDword(u"LaunchCounter"), 3u);

    // A tap on the item launches it at once.
    ASSERT_EQ(home.RunScreen({"click", "240", std::to_string(kTextTop + 5)}), 0);
    ASSERT_TRUE(WaitForShell(5)) << home.Log();

    // Midnight, by the device's clock, with the device asleep: the wake-up runs the
    // activator, which closes the shell; the item starts it afresh.
    std::ifstream runs(home.Base() + "/device/scheduler/runs.txt");
    std::string line;
    std::getline(runs, line);
    const std::string midnight = line.substr(0, line.find('\t'));
    ASSERT_EQ(midnight.substr(11), "00:00:00") << line;
    const int closed = ShellPids(home).back();
    ASSERT_EQ(home.RunDevice({"power", "suspend"}), 0);
    ASSERT_EQ(home.RunDevice({"clock", "set", midnight}), 0);
    ASSERT_EQ(home.RunDevice({"power", "resume"}), 0);
    EXPECT_NE(kill(closed, 0), 0) << "the shell was closed";
    ASSERT_TRUE(WaitForShell(6)) << home.Log();
    const auto after = Starts(home);
    bool activatorRan = false;
    for (const Start &start : after)
        activatorRan |= start.program == "\\windows\\TrelinActivateToday.exe" &&
                        start.arguments == std::vector<std::string>{"AppRunAtTime"};
    EXPECT_TRUE(activatorRan);
    EXPECT_EQ(DeviceDword(u"LaunchCounter"), 0u) << "the reset let the item start a fresh count";
    // The fresh launch happened at (or just after) the device's midnight.
    platform::clock::SystemTime due;
    ASSERT_TRUE(platform::process::Scheduler::ParseTime(midnight, due));
    uint64_t dueTime = 0;
    platform::clock::SystemTimeToFileTime(due, dueTime);
    EXPECT_GE(DeviceLastLaunch(), dueTime);
    EXPECT_LT(DeviceLastLaunch(), dueTime + 600ull * 10000000);
    std::ifstream power(home.Base() + "/run/state/power.log");
    std::stringstream records;
    records << power.rdbuf();
    EXPECT_NE(records.str().find("state resuming"), std::string::npos);
    EXPECT_NE(records.str().find("unattended on"), std::string::npos);
}

TEST_F(HomeScreenProcessTest, ARuntimeFolderOpenToOtherUsersEndsTheStartSayingWhy)
{
    const std::string folder = home.Base() + "/run";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    const std::string why = "RuntimeFolder: " + folder + " is open to other users";

    // The home screen as the phone starts it.
    ASSERT_TRUE(home.Start());
    EXPECT_EQ(home.Wait(seconds(30)), 1) << "it kept running, or ended otherwise\n" << home.Log();
    EXPECT_NE(home.Log().find(why), std::string::npos) << home.Log();

    // tools/run --home as a person starts it, in a terminal on the display.
    const int status = home.RunProgram(
        TRELIN_RUN_TOOL, {"--home"},
        {"TRELIN_RUN_NO_BUILD=1", "TRELIN_BUILD_DIR=" TRELIN_RUN_BUILD_DIR, "TRELIN_FORECAST_PORT=18479"}, seconds(60));
    EXPECT_EQ(status, 1) << "-1: it kept running\n" << home.InstanceLog();
    EXPECT_NE(home.InstanceLog().find(why), std::string::npos) << home.InstanceLog();
    EXPECT_TRUE(ShellPids(home).empty()) << "no shell was started";
}

TEST_F(HomeScreenProcessTest, RelaunchAfterRelaunchTheHomeScreenHoldsNoMoreDescriptors)
{
    ASSERT_TRUE(home.Start());
    ASSERT_TRUE(WaitForShell(1)) << home.Log();
    ASSERT_TRUE(home.WaitForLog("item \"Glidex 3D\" shows state 3")) << home.Log();
    // What it holds with a shell up; a descriptor open for a moment (a registry read)
    // may come and go, one kept per relaunch does not.
    const auto settled = [&](int most) {
        const auto end = std::chrono::steady_clock::now() + seconds(15);
        int now = OpenDescriptors(home.Pid());
        while (now > most && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = OpenDescriptors(home.Pid());
        }
        return now;
    };
    const int first = settled(0);
    ASSERT_GT(first, 0);
    std::vector<int> counts{first};
    // Three relaunches by themselves, then each further one by a tap, as the
    // throttle asks.
    constexpr size_t kKills = 6;
    for (size_t kills = 1; kills <= kKills; ++kills) {
        ASSERT_EQ(kill(ShellPids(home).back(), SIGKILL), 0);
        if (kills > 3) {
            ASSERT_TRUE(WaitForText(kTapText)) << "after kill " << kills << "\n" << home.Log();
            ASSERT_EQ(home.RunScreen({"click", "240", std::to_string(kTextTop + 5)}), 0);
        }
        ASSERT_TRUE(WaitForShell(kills + 1)) << "after kill " << kills << "\n" << home.Log();
        counts.push_back(settled(first));
    }
    std::string seen;
    for (const int count : counts)
        seen += std::to_string(count) + " ";
    for (const int count : counts)
        EXPECT_LE(count, first) << "descriptors after each relaunch: " << seen;
}

} // namespace
