/*
 * Runs the regional and the vendor ticker reader against ticker libraries copied into the test's
 * device root, with timers elapsed by hand. Init attaches the library, Start sets the timer, and a
 * tick fetches the next entry into the reader's one record and fires onMessageInfoChange. Launch
 * then opens the entry held at that moment, which the tests confirm through functions the
 * libraries export. Speed and failure are switched through environment variables, which the
 * fixture clears around each test.
 */
#include "foundation/RegistryKey.h"
#include "services/rss/RSSReaderBase.h"
#include "services/rss/RSSReader_API.h"
#include "services/rss/RSSReader_API_ZEV.h"
#include "services/rss/TickerKeys.h"
#include "platform/process/Module.h"
#include "platform/process/Program.h"
#include "tests/services/rss/TickerFixture.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace Qxv::Services::RSSReader;
using tickertest::ManualTimers;
using tickertest::TickerTest;

// Stores the pointers it is given, not copies of the entries: the size counts the events, while
// the contents seen through an old pointer are those of the latest fetch.
struct EventLog {
    std::vector<RSSInfo *> seen;
    void OnChange(RSSInfo *info) { seen.push_back(info); }
};

using YunqReader = RSSReaderBase<RSSReader_API>;
using ZevReader = RSSReaderBase<RSSReader_API_ZEV>;

TEST_F(TickerTest, RegionalEntrySetsItsScrollTimeAndTheNextTick)
{
    struct Case {
        const char *speed;
        int storedSpeed;
        int scrollTime;
        uint32_t nextTickMs;
    };
    // The scroll time matches 100 / speed rounded up, and the next tick comes 2 s after it: speed
    // 30 gives 4 s and 6000 ms, speed 7 gives 15 s and 17000 ms. Speed 0 is stored as 100, which
    // also keeps it from being a divisor.
    const Case cases[] = {
        {"100", 100, 1, 3000}, {"30", 30, 4, 6000}, {"50", 50, 2, 4000}, {"0", 100, 1, 3000}, {"7", 7, 15, 17000},
    };
    InstallLibrary(TRELIN_VARNOD_TICKER, "libvarnodcddll.so");
    for (const Case &c : cases) {
        setenv("TRELIN_TICKER_SPEED", c.speed, 1);
        YunqReader reader;
        ASSERT_TRUE(reader.Init());
        reader.Start();
        // No entry has been read yet, so this first interval is the same for every speed.
        EXPECT_EQ(RunningInterval(), 2000u) << "the first entry comes after two seconds";
        ManualTimers::ElapseAll();
        EXPECT_EQ(reader.GetInfo().nScrollSpeed, c.storedSpeed) << c.speed;
        EXPECT_EQ(reader.GetInfo().iScrollTime, c.scrollTime) << c.speed;
        EXPECT_EQ(RunningInterval(), c.nextTickMs) << c.speed;
        // Stop has to leave no timer behind, or the next case would start with two.
        reader.Stop();
        EXPECT_TRUE((ManualTimers::Count() == 0));
    }
}

TEST_F(TickerTest, RegionalEntryFillsTheRecordAndFiresWithTheReadersOwnRecord)
{
    InstallLibrary(TRELIN_VARNOD_TICKER, "libvarnodcddll.so");
    testsupport::DebugCapture debug;
    YunqReader reader;
    EventLog log;
    reader.onMessageInfoChange.Connect(&log, &EventLog::OnChange);
    ASSERT_TRUE(reader.Init());
    // A value left in the record beforehand shows that a regional fetch empties this field instead
    // of leaving the old text.
    reader.GetInfo().strOtherInfo = u"stale";
    reader.Start();
    ManualTimers::ElapseAll();
    ManualTimers::ElapseAll();

    ASSERT_EQ(log.seen.size(), 2u);
    // Both events carry the address of the same record, so a handler that wants to keep an entry
    // has to copy it before the next tick.
    EXPECT_EQ(log.seen[0], &reader.GetInfo());
    EXPECT_EQ(log.seen[1], &reader.GetInfo());
    const RSSInfo &info = reader.GetInfo();
    // The second headline of the stand-in: a red one.
    EXPECT_EQ(info.strTitle.view(), u"Weather");
    EXPECT_EQ(info.strDescription.view(), u"Storm warning for the coast tonight");
    EXPECT_EQ(info.strImagePath.view(), u"\\Windows\\ticker\\storm.png");
    EXPECT_EQ(info.strOtherInfo.length(), 0);
    EXPECT_EQ(info.IsRed, 1);
    EXPECT_TRUE(debug.Contains(u"[RSSReader] - get data\r\n"));
    EXPECT_TRUE(debug.Contains(u"\t\tTitle : (Weather)\r\n"));
    EXPECT_TRUE(debug.Contains(u"\t\tIsRed : (1)\r\n"));

    reader.Launch();
    // The file was installed as libvarnodcddll.so but is looked up by its Windows name; Loaded has
    // to find the library that the reader already holds, since that one recorded the launch.
    auto module = platform::process::Module::Loaded(u"varnodcddll.dll");
    ASSERT_NE(module, nullptr);
    auto lastLaunch = reinterpret_cast<const char *(*)()>(module->Symbol("VarnodTickerLastLaunch"));
    ASSERT_NE(lastLaunch, nullptr);
    EXPECT_STREQ(lastLaunch(), "Weather");
    EXPECT_TRUE(debug.Contains(u"[RSSReader] - launch application(Weather)\r\n"));
}

TEST_F(TickerTest, FailedFetchKeepsTheEntryAndFiresNothing)
{
    InstallLibrary(TRELIN_VARNOD_TICKER, "libvarnodcddll.so");
    InstallLibrary(TRELIN_ZEV_TICKER, "libmProRssInterface.so");
    YunqReader yunq;
    ZevReader zev;
    EventLog yunqLog, zevLog;
    yunq.onMessageInfoChange.Connect(&yunqLog, &EventLog::OnChange);
    zev.onMessageInfoChange.Connect(&zevLog, &EventLog::OnChange);
    ASSERT_TRUE(yunq.Init());
    ASSERT_TRUE(zev.Init());
    yunq.Start();
    zev.Start();
    ManualTimers::ElapseAll();
    ASSERT_EQ(yunqLog.seen.size(), 1u);
    ASSERT_EQ(zevLog.seen.size(), 1u);

    // Failure is switched on only after both readers hold a first entry, so there is something to
    // keep. The capture starts after that too, so the failure trace can only come from the second
    // tick.
    setenv("TRELIN_TICKER_FAIL", "1", 1);
    testsupport::DebugCapture debug;
    ManualTimers::ElapseAll();
    EXPECT_EQ(yunqLog.seen.size(), 1u);
    EXPECT_EQ(zevLog.seen.size(), 1u);
    EXPECT_EQ(yunq.GetInfo().strTitle.view(), u"Harbour");
    EXPECT_EQ(zev.GetInfo().strTitle.view(), u"Harbour");
    EXPECT_TRUE(debug.Contains(u"[RSSReader] - m_fGetNextEntry get data fail\r\n"));

    // A failed fetch forgets the entry's id: opening it asks for entry 0.
    zev.Launch();
    auto module = platform::process::Module::Loaded(u"mProRssInterface.dll");
    ASSERT_NE(module, nullptr);
    auto lastDetail = reinterpret_cast<int32_t (*)()>(module->Symbol("ZevTickerLastDetail"));
    EXPECT_EQ(lastDetail(), 0);
}

TEST_F(TickerTest, WithoutItsLibraryInitFailsAndTicksReadEmptyEntries)
{
    // No library is installed here, so both Init calls return false. Start, a tick and Launch are
    // still made on these readers and have to do nothing.
    YunqReader yunq;
    ZevReader zev;
    EXPECT_FALSE(yunq.Init());
    EXPECT_FALSE(zev.Init());
    EventLog log;
    yunq.onMessageInfoChange.Connect(&log, &EventLog::OnChange);
    yunq.Start();
    ManualTimers::ElapseAll();
    // Not attached to the record: nothing to fill, nothing fired, nothing crashes.
    EXPECT_TRUE(log.seen.empty());
    yunq.Launch();
    zev.Launch();
}

TEST_F(TickerTest, TimerSettingOverridesTheIntervalAndFollowsItsChanges)
{
    InstallLibrary(TRELIN_ZEV_TICKER, "libmProRssInterface.so");
    RegistryKey key(RegistryKey::RootKey::CurrentUser, kNuvexMessageKey);
    // The setting is in seconds: 7 gives 7000 ms instead of the 3000 ms a vendor reader starts
    // with when it is not set.
    ASSERT_TRUE(key.SetDWORD(u"Timer", 7));
    ZevReader reader;
    ASSERT_TRUE(reader.Init());
    reader.Start();
    EXPECT_EQ(RunningInterval(), 7000u);

    ASSERT_TRUE(key.SetDWORD(u"Timer", 11));
    // The new value reaches the running timer by way of the UI dispatcher, so the test runs the
    // dispatcher until the interval has changed.
    ASSERT_TRUE(ui.RunUntil([] { return RunningInterval() == 11000u; }));

    // The vendor's ticks leave the interval alone.
    ManualTimers::ElapseAll();
    EXPECT_EQ(RunningInterval(), 11000u);
}

TEST_F(TickerTest, VendorEntryLosesItsMarkupAndOpensByItsId)
{
    InstallLibrary(TRELIN_ZEV_TICKER, "libmProRssInterface.so");
    RegistryKey program(RegistryKey::RootKey::LocalMachine, kZevTickerKey);
    // Written before Init, because Init is what starts this program: the start log is read before
    // reader.Start and already has its one entry.
    ASSERT_TRUE(program.SetString(u"launch", u"\\Windows\\tickerd.exe"));
    // The log is shared by the whole process, so starts made by earlier tests would spoil the
    // count of one.
    platform::process::ClearStartLog();
    ZevReader reader;
    ASSERT_TRUE(reader.Init());
    const auto starts = platform::process::StartLog();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, u"\\Windows\\tickerd.exe");
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"hidden"});

    reader.Start();
    EXPECT_EQ(RunningInterval(), 3000u);
    ManualTimers::ElapseAll();
    ManualTimers::ElapseAll();
    const RSSInfo &info = reader.GetInfo();
    EXPECT_EQ(info.strTitle.view(), u"Weather");
    EXPECT_EQ(info.strDescription.view(), u"Storm warning for the coast tonight");
    EXPECT_EQ(info.strOtherInfo.view(), u"today");
    EXPECT_EQ(info.strImagePath.view(), u"\\Windows\\ticker\\storm.png");
    // A vendor entry leaves the scroll time at 0, unlike a regional one, which derives it from the
    // speed.
    EXPECT_EQ(info.iScrollTime, 0);

    reader.Launch();
    auto module = platform::process::Module::Loaded(u"mProRssInterface.dll");
    ASSERT_NE(module, nullptr);
    auto lastDetail = reinterpret_cast<int32_t (*)()>(module->Symbol("ZevTickerLastDetail"));
    EXPECT_EQ(lastDetail(), 2);
}

TEST_F(TickerTest, DestroyingARunningReaderStopsItsTimer)
{
    InstallLibrary(TRELIN_VARNOD_TICKER, "libvarnodcddll.so");
    {
        // The reader leaves its scope without a call to Stop, so the destructor alone has to
        // remove the timer; otherwise a later tick would reach a destroyed reader.
        YunqReader reader;
        ASSERT_TRUE(reader.Init());
        reader.Start();
        EXPECT_EQ(ManualTimers::Count(), 1u);
    }
    EXPECT_TRUE((ManualTimers::Count() == 0));
}

} // namespace
