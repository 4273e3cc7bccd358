// The task bar: what it records of the messages it is sent stays bounded however
// many a peer posts, and its strip shows the emulated device's signal, clock and
// battery, changing only when one of them does.
#include "platform/clock/LocalTime.h"
#include "platform/clock/LocaleFormat.h"
#include "platform/net/DataLink.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/SimIdentity.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/shell/TaskBarRecorder.h"
#include "platform/shell/TaskBarStrip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace shell = platform::shell;
namespace clk = platform::clock;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path &file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class TaskBarRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "trelin-taskbar-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(TaskBarRecorderTest, AFloodOfPostsKeepsTheNewestWithinBoundedMemoryAndLog)
{
    constexpr std::size_t kCapacity = 1000;
    constexpr std::size_t kLimit = 16 * 1024;
    const fs::path log = folder / "taskbar.log";
    shell::TaskBarRecorder recorder(kCapacity, log.string(), kLimit);
    constexpr unsigned kPosts = 100000;
    for (unsigned i = 1; i <= kPosts; ++i)
        recorder.Record({1155, i, -static_cast<int64_t>(i)});

    const auto received = recorder.Received();
    ASSERT_EQ(received.size(), kCapacity);
    EXPECT_EQ(received.front().wParam, kPosts - kCapacity + 1) << "oldest first";
    EXPECT_EQ(received.back().wParam, kPosts);
    EXPECT_EQ(received.back().lParam, -static_cast<int64_t>(kPosts));

    const fs::path older = folder / "taskbar.log.1";
    ASSERT_TRUE(fs::exists(older)) << "the log rolled over";
    EXPECT_LE(fs::file_size(log), kLimit);
    EXPECT_LE(fs::file_size(older), kLimit);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "two files, no more";

    // The current file ends with the newest post and the older one ends right before it begins.
    const auto current = Lines(log);
    const auto previous = Lines(older);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(current.back(), "1155 100000 -100000");
    const unsigned first = std::stoul(current.front().substr(5));
    EXPECT_EQ(previous.back(), "1155 " + std::to_string(first - 1) + " -" + std::to_string(first - 1));
}

TEST_F(TaskBarRecorderTest, ALogLeftByAnEarlierRunCountsTowardsTheLimitAndClearEmptiesOnlyMemory)
{
    const fs::path log = folder / "taskbar.log";
    std::ofstream(log) << std::string(990, 'x') << "\n";
    shell::TaskBarRecorder recorder(4, log.string(), 1000);
    recorder.Record({1155, 0, 0});
    recorder.Record({1155, 1, 0});
    EXPECT_EQ(Lines(folder / "taskbar.log.1").size(), 2u) << "the old text and the first post, then rolled";
    EXPECT_EQ(Lines(log), std::vector<std::string>{"1155 1 0"});

    recorder.Clear();
    EXPECT_TRUE(recorder.Received().empty());
    recorder.Record({7, 8, 9});
    ASSERT_EQ(recorder.Received().size(), 1u);
    EXPECT_EQ(Lines(log).back(), "7 8 9");

    // A log that cannot be written leaves the record in memory.
    shell::TaskBarRecorder nowhere(2, (folder / "missing" / "taskbar.log").string(), 1000);
    nowhere.Record({1, 2, 3});
    EXPECT_EQ(nowhere.Received().size(), 1u);
}

clk::SystemTime At(int hour, int minute, int second, int milliseconds = 0)
{
    clk::SystemTime time;
    time.year = 2009;
    time.month = 3;
    time.day = 14;
    time.dayOfWeek = 6;
    time.hour = static_cast<uint16_t>(hour);
    time.minute = static_cast<uint16_t>(minute);
    time.second = static_cast<uint16_t>(second);
    time.milliseconds = static_cast<uint16_t>(milliseconds);
    return time;
}

TEST(TaskBarStripTest, SignalBarsAndTheWaitForTheNextMinute)
{
    const struct {
        uint32_t strength, bars;
    } bars[] = {{0, 0}, {1, 1}, {20, 1}, {21, 2}, {75, 4}, {81, 5}, {100, 5}, {4000000000u, 5}};
    for (const auto &row : bars)
        EXPECT_EQ(shell::TaskBarStrip::BarsFor(row.strength), row.bars) << row.strength;

    const struct {
        clk::SystemTime now;
        uint32_t wait;
    } waits[] = {{At(12, 34, 56, 500), 3500}, {At(12, 34, 0, 0), 60000}, {At(23, 59, 59, 999), 1},
                 {At(0, 0, 30, 0), 30000}};
    for (const auto &row : waits)
        EXPECT_EQ(shell::TaskBarStrip::MillisecondsToNextMinute(row.now), row.wait) << row.now.second;
}

constexpr std::u16string_view kImsi = u"001010123456789";

// A strip whose change notices are counted, on the test's device root with a
// pinned clock and 24-hour times.
class TaskBarStripFollowing : public ::testing::Test {
protected:
    void SetUp() override
    {
        clk::LocaleConventions conventions = clk::CurrentConventions();
        conventions.timePicture = u"HH:mm:ss";
        clk::SetFakeConventions(conventions);
        clk::SetFakeLocalTime(At(9, 41, 10));
        ASSERT_TRUE(platform::phone::SetBattery(75, false));
        ASSERT_TRUE(platform::phone::SetSignalStrength(75));
        ASSERT_TRUE(platform::phone::SwitchPhoneRadio(true));
        ASSERT_TRUE(platform::phone::WriteSimValue(platform::phone::SimValue::Imsi, kImsi));
        ASSERT_TRUE(strip.Follow());
        changes = 0;
    }
    void TearDown() override
    {
        strip.StopFollowing();
        clk::SetFakeLocalTime(std::nullopt);
        clk::SetFakeConventions(std::nullopt);
    }

    bool WaitForChanges(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return changes >= count; });
    }
    int Changes()
    {
        std::lock_guard lock(mutex);
        return changes;
    }
    std::vector<uint32_t> Picture()
    {
        std::vector<uint32_t> pixels(size_t(480) * 52, 0);
        strip.Paint(pixels.data(), 480, 480, 52);
        return pixels;
    }
    // Pixels that differ between two pictures, inside columns [left, right).
    static int Differences(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int left, int right)
    {
        int count = 0;
        for (int y = 0; y < 52; ++y)
            for (int x = left; x < right; ++x)
                count += a[size_t(y) * 480 + size_t(x)] != b[size_t(y) * 480 + size_t(x)];
        return count;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    shell::TaskBarStrip strip{[this] {
        std::lock_guard lock(mutex);
        ++changes;
        changed.notify_all();
    }};
};

TEST_F(TaskBarStripFollowing, ShowsTheDevicesValuesAndTheClock)
{
    const shell::TaskBarStrip::Shown shown = strip.Current();
    EXPECT_EQ(shown.time, u"09:41");
    EXPECT_TRUE(shown.batteryKnown);
    EXPECT_EQ(shown.battery, 75u);
    EXPECT_FALSE(shown.charging);
    EXPECT_EQ(shown.bars, 4u);
    EXPECT_TRUE(shown.radioOn);

    // Not an empty bar: light text in the middle, lit bars at the left, the battery at the right.
    const auto picture = Picture();
    auto light = [&](int left, int right) {
        int count = 0;
        for (int y = 0; y < 52; ++y)
            for (int x = left; x < right; ++x)
                count += (picture[size_t(y) * 480 + size_t(x)] & 0xFF) > 0xC0;
        return count;
    };
    EXPECT_GT(light(180, 300), 40) << "the clock";
    EXPECT_GT(light(10, 60), 40) << "the signal bars";
    EXPECT_GT(light(340, 470), 40) << "the battery and its level";
}

TEST_F(TaskBarStripFollowing, EachValueChangesWhatIsDrawnWhereItIsShown)
{
    struct Step {
        const char *what;
        bool (*change)();
        int left, right;
    };
    const Step steps[] = {
        {"battery 5", [] { return platform::phone::SetBattery(5, false); }, 340, 470},
        {"charging", [] { return platform::phone::SetBattery(5, true); }, 410, 470},
        {"signal 0", [] { return platform::phone::SetSignalStrength(0); }, 10, 60},
        {"signal 100", [] { return platform::phone::SetSignalStrength(100); }, 10, 60},
        // Without a SIM the phone is on no network: no bars, whatever the signal.
        {"no SIM", [] { return platform::phone::WriteSimValue(platform::phone::SimValue::Imsi, u""); }, 10, 60},
        {"a SIM again", [] { return platform::phone::WriteSimValue(platform::phone::SimValue::Imsi, kImsi); }, 10, 60},
        {"radio off", [] { return platform::phone::SwitchPhoneRadio(false); }, 10, 60},
    };
    int expected = 0;
    for (const Step &step : steps) {
        const auto before = Picture();
        ASSERT_TRUE(step.change()) << step.what;
        ASSERT_TRUE(WaitForChanges(++expected)) << step.what << ": the strip heard of it from its watch";
        const auto after = Picture();
        EXPECT_GT(Differences(before, after, step.left, step.right), 20) << step.what;
        EXPECT_EQ(Differences(before, after, 0, step.left) + Differences(before, after, step.right, 480), 0)
            << step.what << ": nothing else moved";
    }
    EXPECT_EQ(strip.Current().battery, 5u);
    EXPECT_TRUE(strip.Current().charging);
    EXPECT_FALSE(strip.Current().radioOn);
    EXPECT_EQ(strip.Current().bars, 0u);
}

// Roaming and data off each put their mark beside the bars, and take it away again,
// heard through the watches as the other values are.
TEST_F(TaskBarStripFollowing, RoamingAndDataOffMarkTheirPlaceBesideTheBars)
{
    struct Step {
        const char *what;
        bool (*change)();
        int left, right;
    };
    const Step steps[] = {
        {"roaming", [] { return platform::net::SetRoaming(true); }, 62, 82},
        {"data off", [] { return platform::net::SetDataLink(platform::net::DataLink::Off); }, 82, 102},
        {"roaming ends", [] { return platform::net::SetRoaming(false); }, 62, 82},
        {"data on", [] { return platform::net::SetDataLink(platform::net::DataLink::On); }, 82, 102},
    };
    int expected = 0;
    for (const Step &step : steps) {
        const auto before = Picture();
        ASSERT_TRUE(step.change()) << step.what;
        ASSERT_TRUE(WaitForChanges(++expected)) << step.what << ": the strip heard of it from its watch";
        const auto after = Picture();
        EXPECT_GT(Differences(before, after, step.left, step.right), 20) << step.what;
        EXPECT_EQ(Differences(before, after, 0, step.left) + Differences(before, after, step.right, 480), 0)
            << step.what << ": nothing else moved";
    }
    EXPECT_FALSE(strip.Current().roaming);
    EXPECT_TRUE(strip.Current().dataOn);
}

// What arrives has its mark right of the network's: missed calls and unread texts
// with their counts, each gone at zero; the clock in the middle stays as it was.
TEST_F(TaskBarStripFollowing, MissedCallsAndUnreadTextsAreMarkedWithTheirCounts)
{
    using platform::pim::MessageKind;
    ASSERT_TRUE(platform::phone::SetMissedCalls(0));
    ASSERT_TRUE(platform::pim::SetUnread(MessageKind::Sms, 0));
    strip.Refresh();
    const int already = Changes();
    struct Step {
        const char *what;
        bool (*change)();
        int left, right;
        std::uint32_t missed, texts;
    };
    const Step steps[] = {
        {"a missed call", [] { return platform::phone::SetMissedCalls(1); }, 102, 152, 1, 0},
        {"two unread texts", [] { return platform::pim::SetUnread(MessageKind::Sms, 2); }, 150, 200, 1, 2},
        {"a hundred unread", [] { return platform::pim::SetUnread(MessageKind::Sms, 100); }, 150, 200, 1, 100},
        {"the calls seen", [] { return platform::phone::SetMissedCalls(0); }, 102, 152, 0, 100},
        {"the texts read", [] { return platform::pim::SetUnread(MessageKind::Sms, 0); }, 150, 200, 0, 0},
    };
    int expected = already;
    for (const Step &step : steps) {
        const auto before = Picture();
        ASSERT_TRUE(step.change()) << step.what;
        ASSERT_TRUE(WaitForChanges(++expected)) << step.what << ": the strip heard of it from its watch";
        EXPECT_EQ(strip.Current().missedCalls, step.missed) << step.what;
        EXPECT_EQ(strip.Current().unreadTexts, step.texts) << step.what;
        const auto after = Picture();
        EXPECT_GT(Differences(before, after, step.left, step.right), 20) << step.what;
        EXPECT_EQ(Differences(before, after, 0, step.left) + Differences(before, after, step.right, 480), 0)
            << step.what << ": nothing else moved";
    }
    // E-mail is not a text: its count leaves the strip as it is.
    const auto before = Picture();
    ASSERT_TRUE(platform::pim::SetUnread(MessageKind::Email, 4));
    EXPECT_FALSE(strip.Refresh());
    EXPECT_EQ(Differences(before, Picture(), 0, 480), 0);
}

TEST_F(TaskBarStripFollowing, RedrawsOnlyWhenWhatItShowsChanges)
{
    // A value written again as it was, and the clock within its minute: nothing to redraw.
    ASSERT_TRUE(platform::phone::SetBattery(75, false));
    clk::SetFakeLocalTime(At(9, 41, 59, 990));
    EXPECT_FALSE(strip.Refresh());
    // Then a real change, which the watch reports: it is the only notice.
    ASSERT_TRUE(platform::phone::SetSignalStrength(10));
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(strip.Current().bars, 1u);

    const auto before = Picture();
    clk::SetFakeLocalTime(At(9, 42, 0, 5));
    EXPECT_TRUE(strip.Refresh()) << "the minute turned";
    EXPECT_EQ(strip.Current().time, u"09:42");
    EXPECT_EQ(Changes(), 2);
    EXPECT_GT(Differences(before, Picture(), 180, 300), 10);
    EXPECT_FALSE(strip.Refresh());

    // No notice after the strip stops following: another strip that follows hears
    // of the change, this one does not.
    strip.StopFollowing();
    std::mutex otherMutex;
    std::condition_variable otherChanged;
    bool heard = false;
    shell::TaskBarStrip other([&] {
        std::lock_guard lock(otherMutex);
        heard = true;
        otherChanged.notify_all();
    });
    ASSERT_TRUE(other.Follow());
    {
        std::lock_guard lock(otherMutex);
        heard = false;
    }
    ASSERT_TRUE(platform::phone::SetBattery(50, true));
    {
        std::unique_lock lock(otherMutex);
        ASSERT_TRUE(otherChanged.wait_for(lock, std::chrono::seconds(10), [&] { return heard; }));
    }
    other.StopFollowing();
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(strip.Current().battery, 75u);
}

// Setting the phone's clock is heard at once, not at the strip's next minute: the
// strip shows the new time and tells its owner, whose minute counts from it.
TEST_F(TaskBarStripFollowing, AClockSetShowsAtOnce)
{
    std::mutex setMutex;
    std::condition_variable setHeard;
    int sets = 0;
    shell::TaskBarStrip owned([] {},
                              [&] {
                                  std::lock_guard lock(setMutex);
                                  ++sets;
                                  setHeard.notify_all();
                              });
    ASSERT_TRUE(owned.Follow());
    struct Case {
        clk::SystemTime now;
        const char16_t *shown;
    } const cases[] = {{At(18, 30, 0), u"18:30"}, {At(7, 5, 59), u"07:05"}};
    int expected = 0;
    for (const Case &c : cases) {
        // The phone's new time, as the clock set makes it; only the set tells.
        clk::SetFakeLocalTime(c.now);
        ASSERT_TRUE(platform::phone::SetClockOffset(0));
        ASSERT_TRUE(WaitForChanges(++expected)) << "the strip heard of the clock set";
        EXPECT_EQ(strip.Current().time, c.shown);
        std::unique_lock lock(setMutex);
        EXPECT_TRUE(setHeard.wait_for(lock, std::chrono::seconds(10), [&] { return sets >= expected; }))
            << "the owner heard of it";
    }
    owned.StopFollowing();
}

} // namespace
