// The emulated phone's call log: seeded history, snapshot reads by position,
// deletes by start and end time, and the calls that add entries.
#include "platform/phone/Calls.h"
#include "platform/phone/MakeCall.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/CallLog.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/DeviceTestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace pim = platform::pim;

// Opens a snapshot of its own, so each call sees the log as it stands at that moment. The position
// rises from 0 until the seek fails, which is the only sign of the end: with 30 records, 0 to 29
// succeed and 30 stops the loop. An empty log gives an empty vector.
std::vector<pim::CallLogRecord> ReadAll()
{
    std::vector<pim::CallLogRecord> records;
    pim::HCALLLOG log = nullptr;
    EXPECT_EQ(pim::PhoneOpenCallLog(&log), pim::S_OK);
    pim::CallLogRecord r;
    for (std::uint32_t i = 0; pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, i, nullptr) == pim::S_OK; ++i) {
        EXPECT_EQ(pim::PhoneGetCallLogEntry(log, &r), pim::S_OK);
        records.push_back(r);
    }
    EXPECT_EQ(pim::PhoneCloseCallLog(log), pim::S_OK);
    return records;
}

TEST(CallLogTest, SeededHistoryIsMostRecentFirstAndPrivate)
{
    ContentDeviceRoot root;
    const std::vector<pim::CallLogRecord> records = ReadAll();
    ASSERT_EQ(records.size(), 30u);
    // Neighbours are compared from the second record on; equal start times are allowed.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_GE(records[i - 1].startTime, records[i].startTime) << i;
    // 2026-12-11 18:42:10 UTC, missed, from Ilse Varga.
    EXPECT_EQ(records[0].startTime, 134414881300000000ull);
    EXPECT_EQ(records[0].direction, pim::IOM_MISSED);
    EXPECT_EQ(records[0].number.value_or(u""), u"+351912345678");
    // Times count units of 100 nanoseconds, ten million to the second, so this call lasted 312
    // seconds, or 5 minutes 12.
    EXPECT_EQ(records[1].endTime - records[1].startTime, 312 * 10000000ull);
    EXPECT_EQ(records[1].flags, pim::CALLLOG_CONNECTED | pim::CALLLOG_ENDED);
    // A call without a number holds no value, which is not the same as an empty string;
    // value_or(u"") would hide the difference.
    EXPECT_FALSE(records[3].number.has_value());
    EXPECT_EQ(records[9].name.value_or(u""), u"Mei 陈");

    struct stat st {};
    ASSERT_EQ(stat((root.Path() + "/calllog.db").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CallLogTest, HostileSeedLinesAreSkipped)
{
    ContentDeviceRoot root;
    // The seed must be replaced before the log is first opened. The stream is a temporary, so it
    // is flushed and closed at the end of this statement, ahead of the read. A good line has five
    // fields split by tabs: time, seconds, direction, number, name. The line with four fields and
    // the one without tabs fall out, while the last passes with zero seconds, a dash for no number
    // and a CRLF ending.
    std::ofstream(root.Path() + "/calllog.txt", std::ios::trunc)
        << "2026-01-01 10:00:00\t5\toutgoing\t123\tGood\n"
        << "2026-01-01 10:00:00\t5\tsideways\t123\tBad direction\n"
        << "yesterday\t5\tmissed\t123\tBad time\n"
        << "2026-01-01 10:00:00\t-5\tmissed\t123\tBad duration\n"
        << "2026-01-01 10:00:00\t5\tmissed\t123\n"
        << std::string(5000, 'x') << "\n"
        << "2026-01-02 10:00:00\t0\tmissed\t-\t-\r\n";
    const std::vector<pim::CallLogRecord> records = ReadAll();
    // The line for 2 January comes last in the file but first in the log, since records are
    // ordered by start time and not by their place in the seed.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].number.has_value());
    EXPECT_EQ(records[1].name.value_or(u""), u"Good");
}

TEST(CallLogTest, SeekFromTheEndAndEmptyLog)
{
    ContentDeviceRoot root;
    pim::HCALLLOG log = nullptr;
    ASSERT_EQ(pim::PhoneOpenCallLog(&log), pim::S_OK);
    std::uint32_t index = 0;
    // Offset 0 from the end is the last record itself, so 30 records give position 29, and
    // position 30 from the beginning is already outside.
    EXPECT_EQ(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &index), pim::S_OK);
    EXPECT_EQ(index, 29u);
    EXPECT_NE(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, 30, &index), pim::S_OK);
    // A reader keeps its snapshot while the log changes under it.
    ASSERT_TRUE(pim::DeleteAllCallLogRecords());
    // The snapshot keeps the positions but not the contents: the seek still succeeds after the
    // delete, while fetching the entry fails. A caller must therefore check the result of the
    // fetch even after a good seek.
    EXPECT_EQ(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &index), pim::S_OK);
    pim::CallLogRecord r;
    EXPECT_NE(pim::PhoneGetCallLogEntry(log, &r), pim::S_OK);  // the entry itself is gone
    EXPECT_EQ(pim::PhoneCloseCallLog(log), pim::S_OK);

    // Opening an empty log succeeds; it is the seek that tells a caller there is nothing to read.
    ASSERT_EQ(pim::PhoneOpenCallLog(&log), pim::S_OK);
    EXPECT_NE(pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &index), pim::S_OK);
    EXPECT_EQ(pim::PhoneCloseCallLog(log), pim::S_OK);
    EXPECT_EQ(pim::PhoneOpenCallLog(nullptr), pim::E_INVALIDARG);
}

TEST(CallLogTest, DeleteRemovesTheFirstRecordWithBothTimes)
{
    ContentDeviceRoot root;
    ASSERT_TRUE(pim::DeleteAllCallLogRecords());
    // Two records that share both times and differ only in name, so a delete by time matches both
    // and has to take just one.
    pim::CallLogRecord a;
    a.startTime = 1000, a.endTime = 2000, a.name = u"first";
    pim::CallLogRecord b = a;
    b.name = u"second";
    ASSERT_TRUE(pim::AddCallLogRecord(a));
    ASSERT_TRUE(pim::AddCallLogRecord(b));
    // An end time one unit off matches nothing: both times must be equal exactly.
    EXPECT_FALSE(pim::DeleteCallLogRecord(1000, 2001));
    EXPECT_TRUE(pim::DeleteCallLogRecord(1000, 2000));
    std::vector<pim::CallLogRecord> left = ReadAll();
    ASSERT_EQ(left.size(), 1u);
    // The same delete now takes the twin, and a third finds nothing left and returns false.
    EXPECT_TRUE(pim::DeleteCallLogRecord(1000, 2000));
    EXPECT_FALSE(pim::DeleteCallLogRecord(1000, 2000));
    EXPECT_TRUE(ReadAll().empty());
}

TEST(CallLogTest, FinishedCallsJoinTheHistory)
{
    ContentDeviceRoot root;
    // The recorder is compared as a whole list at the end, so it has to start empty.
    platform::phone::ClearRecordedCalls();
    // The count is taken beforehand and compared by difference, so the test does not depend on
    // what it starts from.
    const std::uint32_t missedBefore = platform::registry::ReadDword(platform::registry::Key::CurrentUser,
                                                                 u"System\\State\\Phone", u"Missed Call Count");
    ASSERT_TRUE(platform::phone::PlaceCall(u"+49 1", u"Out", 60));
    ASSERT_TRUE(platform::phone::ReceiveCall(u"+49 2", u"", platform::phone::IncomingCall::Answered, 5));
    ASSERT_TRUE(platform::phone::ReceiveCall(u"", u"", platform::phone::IncomingCall::Missed));
    const std::vector<pim::CallLogRecord> records = ReadAll();
    // The 30 seeded records and the three calls just made, the latest in front: missed, answered,
    // placed.
    ASSERT_EQ(records.size(), 33u);
    EXPECT_EQ(records[0].direction, pim::IOM_MISSED);
    EXPECT_FALSE(records[0].number.has_value());
    // A missed call has ended but was never connected, so only one flag is set.
    EXPECT_EQ(records[0].flags, pim::CALLLOG_ENDED);
    EXPECT_EQ(records[1].direction, pim::IOM_INCOMING);
    // The empty name passed to ReceiveCall is stored as no name at all.
    EXPECT_FALSE(records[1].name.has_value());
    EXPECT_EQ(records[2].direction, pim::IOM_OUTGOING);
    EXPECT_EQ(records[2].flags, pim::CALLLOG_OUTGOING | pim::CALLLOG_CONNECTED | pim::CALLLOG_ENDED);
    EXPECT_EQ(records[2].endTime - records[2].startTime, 600000000ull);
    EXPECT_EQ(platform::registry::ReadDword(platform::registry::Key::CurrentUser, u"System\\State\\Phone",
                                         u"Missed Call Count"),
              missedBefore + 1);
    // The recorder lists calls in the order they were made, the reverse of the history. The missed
    // call had no number, hence the space at the end of its entry.
    EXPECT_EQ(platform::phone::RecordedCalls(),
              (std::vector<std::string>{"call +49 1", "call-incoming +49 2", "call-missed "}));
}

// While a call is on, the phone state's "Status" holds its request (bit 16 coming
// in, bit 17 going out); it drops once the call is in the history, so a watcher
// that hears of the drop reads the history with the call in it.
TEST(CallLogTest, ACallHoldsItsRequestUntilItIsInTheHistory)
{
    ContentDeviceRoot root;
    struct Change {
        std::uint32_t status;
        std::size_t calls;
    };
    // The callback uses these by reference, and the mutex guards the list between it and the
    // test's own thread. They must outlive the watch.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Change> changes;
    platform::registry::Notification watch = 0;
    ASSERT_EQ(platform::registry::NotifyCallback(
                  platform::registry::Key::LocalMachine, u"System\\State\\Phone", u"Status",
                  [&](platform::registry::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
                      // Stays 0 when the value is absent or is not four bytes long. The bytes are
                      // copied because the data pointer promises no alignment for a 32-bit read.
                      std::uint32_t status = 0;
                      if (data && size == sizeof status)
                          std::memcpy(&status, data, sizeof status);
                      // The history as this watcher finds it now.
                      std::size_t calls = 0;
                      // The history is read before the mutex is taken, so no lock of the test is
                      // held during calls into the log.
                      pim::HCALLLOG log = nullptr;
                      if (pim::PhoneOpenCallLog(&log) == pim::S_OK) {
                          // The last position plus one is the number of calls, 29 giving 30; on an
                          // empty log the seek fails and the count stays 0.
                          std::uint32_t last = 0;
                          if (pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_END, 0, &last) == pim::S_OK)
                              calls = last + 1;
                          pim::PhoneCloseCallLog(log);
                      }
                      std::lock_guard lock(mutex);
                      changes.push_back({status, calls});
                      changed.notify_all();
                  },
                  0, watch),
              platform::registry::ERROR_SUCCESS);

    struct Case {
        const char *call;
        std::uint32_t request;
        bool (*make)();
    } const cases[] = {
        {"incoming", 1u << 16, [] { return platform::phone::ReceiveCall(u"+49 2", u"", platform::phone::IncomingCall::Answered, 5); }},
        {"missed", 1u << 16, [] { return platform::phone::ReceiveCall(u"+49 3", u"", platform::phone::IncomingCall::Missed); }},
        {"placed", 1u << 17, [] { return platform::phone::PlaceCall(u"+49 1", u"Out", 60); }},
    };
    std::size_t expectedCalls = ReadAll().size();
    for (const Case &c : cases) {
        {
            // Clearing the list makes entries 0 and 1 belong to the coming call. The lock is
            // released before the call is made, because the callback needs the same mutex to
            // record its changes.
            std::lock_guard lock(mutex);
            changes.clear();
        }
        ASSERT_TRUE(c.make()) << c.call;
        ++expectedCalls;
        std::unique_lock lock(mutex);
        // The predicate is tested before any waiting, so changes that arrived during the call
        // count too. The ten seconds only bound a failure.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return changes.size() >= 2; })) << c.call;
        EXPECT_EQ(changes[0].status & c.request, c.request) << c.call << ": raised while the call is on";
        EXPECT_EQ(changes[1].status & c.request, 0u) << c.call << ": dropped after it";
        // From 30 seeded records, the second change must see 31 after the incoming call, 32 after
        // the missed one and 33 after the placed one. A request dropped before the record was
        // added would show one fewer.
        EXPECT_EQ(changes[1].calls, expectedCalls) << c.call << ": in the history when the request drops";
    }
    // 0x30000 is bits 16 and 17 together: neither request may be left raised.
    EXPECT_EQ(platform::registry::ReadDword(platform::registry::Key::LocalMachine, u"System\\State\\Phone", u"Status") &
                  0x30000u,
              0u);
    EXPECT_EQ(platform::registry::CloseNotification(watch), platform::registry::ERROR_SUCCESS);
}

// A call from the phone's own dialler is on until it ends: its request stays
// raised and it is not in the history; when the far end hangs up it joins the
// history with its name and the request drops. One call at a time.
TEST(CallLogTest, ADialledCallIsOnUntilItEnds)
{
    ContentDeviceRoot root;
    // Keeps only bit 17, the outgoing request, so other bits in Status do not disturb the checks.
    const auto request = [] {
        return platform::registry::ReadDword(platform::registry::Key::LocalMachine, u"System\\State\\Phone",
                                             u"Status") &
               (1u << 17);
    };
    // Dials as a program would, through the info structure, and returns the result of
    // PhoneMakeCall, 0 for success. The call is still on when it returns.
    const auto dial = [](const char16_t *number, const char16_t *name) {
        platform::phone::PHONEMAKECALLINFO info;
        info.cbSize = 28;
        info.dwFlags = platform::phone::PMCF_DEFAULT;
        info.pszDestAddress = number;
        info.pszCalledParty = name;
        return platform::phone::PhoneMakeCall(&info);
    };
    const std::size_t before = ReadAll().size();
    EXPECT_FALSE(platform::phone::IsCallOn());
    EXPECT_FALSE(platform::phone::EndCall()) << "no call to end";

    ASSERT_EQ(dial(u"+49 7", u"Ida"), 0);
    EXPECT_TRUE(platform::phone::IsCallOn());
    EXPECT_NE(request(), 0u) << "raised while the call is on";
    EXPECT_EQ(ReadAll().size(), before) << "not in the history while it is on";

    // A second call ends the first.
    ASSERT_EQ(dial(u"+49 8", nullptr), 0);
    // Only the first call has joined the history; the one that replaced it is still on and must
    // not appear yet.
    std::vector<pim::CallLogRecord> records = ReadAll();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records[0].number.value_or(u""), u"+49 7");
    EXPECT_EQ(records[0].name.value_or(u""), u"Ida");
    EXPECT_NE(request(), 0u) << "the second call is on";

    ASSERT_TRUE(platform::phone::EndCall());
    EXPECT_FALSE(platform::phone::IsCallOn());
    EXPECT_EQ(request(), 0u) << "dropped once it has ended";
    records = ReadAll();
    ASSERT_EQ(records.size(), before + 2);
    EXPECT_EQ(records[0].number.value_or(u""), u"+49 8");
    // The second call was dialled with a null name, which the history keeps as no name.
    EXPECT_FALSE(records[0].name.has_value());
    EXPECT_EQ(records[0].direction, pim::IOM_OUTGOING);
    EXPECT_EQ(records[0].flags, pim::CALLLOG_OUTGOING | pim::CALLLOG_CONNECTED | pim::CALLLOG_ENDED);
    // Equal times are allowed, as the call is ended right after it was dialled.
    EXPECT_GE(records[0].endTime, records[0].startTime);
    EXPECT_FALSE(platform::phone::EndCall()) << "ended once";
    EXPECT_FALSE(platform::phone::EndCallStarted(0));
}

// The call that is on stands in the phone state, where every page reads it,
// whoever placed it; a second call replaces it, and none is left once it ends.
TEST(CallLogTest, TheCallThatIsOnIsInThePhoneState)
{
    ContentDeviceRoot root;
    const auto current = [](const char16_t *value) {
        return platform::registry::ReadString(platform::registry::Key::LocalMachine, u"System\\State\\Phone", value);
    };
    // The steps run in order on one phone state, each starting from what the last one left. The
    // second has an empty name, which must overwrite the first call's name and not leave it
    // standing beside the new number.
    struct Step {
        const char16_t *number, *name; // the call placed; null: the far end hangs up
        const char16_t *shownNumber, *shownName;
    } const steps[] = {
        {u"+49 7", u"Ida", u"+49 7", u"Ida"},
        {u"+49 8", u"", u"+49 8", u""},
        {nullptr, nullptr, u"", u""},
    };
    for (const Step &step : steps) {
        std::uint64_t started = 0;
        if (step.number) {
            ASSERT_TRUE(platform::phone::StartCall(step.number, step.name, started));
        } else {
            ASSERT_TRUE(platform::phone::EndCall());
        }
        // After the hang-up both values must read as empty strings, so a page can take an empty
        // number for no call.
        EXPECT_EQ(current(u"Current Call Number"), step.shownNumber);
        EXPECT_EQ(current(u"Current Call Name"), step.shownName);
    }
}

// The emulated far end hangs up after fifteen seconds unless the environment
// gives it a time it can use; anything else leaves the fifteen.
TEST(CallLogTest, TheFarEndsTimeComesFromTheEnvironmentWhenItIsATime)
{
    // Whole numbers from 1 to 86400, the seconds in a day, are used as they are. The others each
    // miss in one way: zero, negative, one over the top, trailing letters, no digits, a leading
    // space, or too many digits for 64 bits.
    struct Case {
        const char *value; // null: unset
        std::uint32_t seconds;
    } const cases[] = {
        {nullptr, 15}, {"", 15},      {"900", 900},  {"1", 1},    {"86400", 86400}, {"0", 15},
        {"-5", 15},    {"86401", 15}, {"12abc", 15}, {"abc", 15}, {" 30", 15},      {"99999999999999999999", 15},
    };
    const char *kept = std::getenv("TRELIN_CALL_SECONDS");
    // The text is copied at once because setenv and unsetenv may invalidate the pointer from
    // getenv; after this, kept only tells whether the variable was set.
    const std::string old = kept ? kept : "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("TRELIN_CALL_SECONDS", c.value, 1);
        else
            unsetenv("TRELIN_CALL_SECONDS");
        // CallSeconds has to read the environment on each call; a value remembered from the first
        // case would fail the second numeric one.
        EXPECT_EQ(platform::phone::CallSeconds(), c.seconds);
    }
    // The environment belongs to the whole process, so the old state is put back for the tests
    // that follow, with unset kept apart from empty.
    if (kept)
        setenv("TRELIN_CALL_SECONDS", old.c_str(), 1);
    else
        unsetenv("TRELIN_CALL_SECONDS");
}

} // namespace
