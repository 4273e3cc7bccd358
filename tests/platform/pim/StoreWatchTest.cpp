// The change watches of the contact store, the call log and a message session:
// while nothing changes their threads sleep with no time-out (no periodic
// wake-up), and a write by another process wakes them and reaches the callback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/fs/DeviceRoot.h"
#include "platform/pim/CallLog.h"
#include "platform/pim/CallLogWatch.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/PeerProcess.h"

using namespace platform::pim;

namespace {

using Clock = std::chrono::steady_clock;

// The peer: hears the device root, then writes what the role says and reports.
int WriteContactRole()
{
    platform::fs::SetDeviceRoot(testsupport::PeerHear());
    std::string error;
    auto store = ContactStore::Open(error);
    std::int32_t oid = 0;
    const bool saved = store && store->Save(oid, {{FieldIndex(u"FileAs"), PropertyValue::Text(u"From afar")}}) == S_OK_;
    testsupport::PeerSay(saved ? "saved " + std::to_string(oid) : "failed " + error);
    return saved ? 0 : 1;
}
const bool g_contactWriter = testsupport::PeerRole("contact-writer", WriteContactRole);

int WriteCallRole()
{
    platform::fs::SetDeviceRoot(testsupport::PeerHear());
    CallLogRecord record;
    record.startTime = 133000000000000000ull;
    record.endTime = record.startTime + 600000000ull;
    record.direction = IOM_INCOMING;
    record.number = u"+44 20 7946 0000";
    const bool added = AddCallLogRecord(record);
    testsupport::PeerSay(added ? "added" : "failed");
    return added ? 0 : 1;
}
const bool g_callWriter = testsupport::PeerRole("call-writer", WriteCallRole);

int WriteMessageRole()
{
    platform::fs::SetDeviceRoot(testsupport::PeerHear());
    IncomingMessage m;
    m.store = u"SMS";
    m.messageClass = u"IPM.SMStext";
    m.sender = m.senderAddress = u"+44 20 7946 0001";
    m.subject = u"From afar";
    std::string error;
    const bool delivered = DeliverMessage(m, false, error);
    testsupport::PeerSay(delivered ? "delivered" : "failed " + error);
    return delivered ? 0 : 1;
}
const bool g_messageWriter = testsupport::PeerRole("message-writer", WriteMessageRole);

// What the kernel says the named thread of this process is blocked in: true when
// it waits in poll or ppoll without a time-out.
bool SleepsWithoutTimeout(const std::string &threadName)
{
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != threadName)
            continue;
        std::ifstream syscall(task.path() / "syscall");
        std::string number, fds, count, timeout;
        if (!(syscall >> number >> fds >> count >> timeout))
            return false;
        const unsigned long long value = std::strtoull(timeout.c_str(), nullptr, 16);
        if (number == "7") // poll: a negative time-out waits for ever
            return (value & 0xffffffffull) == 0xffffffffull;
        if (number == "271") // ppoll: no time-out structure
            return value == 0;
        return false;
    }
    return false;
}

// How often the named thread of this process has been switched out so far (each
// wake-up from a sleep ends in one); -1 when there is no such thread.
long long ContextSwitches(const std::string &threadName)
{
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != threadName)
            continue;
        std::ifstream status(task.path() / "status");
        long long total = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::atoll(line.c_str() + line.find(':') + 1);
        }
        return total;
    }
    return -1;
}

bool Eventually(const std::function<bool()> &condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Counts callbacks, whatever thread they come on.
struct Calls {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;

    void Add()
    {
        std::lock_guard lock(mutex);
        ++count;
        arrived.notify_all();
    }
    int Now()
    {
        std::lock_guard lock(mutex);
        return count;
    }
    bool AwaitMoreThan(int seen)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return count > seen; });
    }
};

// One store under watch: how to start watching it and which peer writes to it.
struct Store {
    const char *name;
    const char *thread;
    const char *writer;
    const char *written;
    std::function<std::shared_ptr<void>(Calls &)> watch;
};

std::shared_ptr<void> WatchContacts(Calls &calls)
{
    std::string error;
    std::shared_ptr<ContactStore> store = ContactStore::Open(error);
    if (!store)
        return nullptr;
    const int id = store->AddListener([&calls](ChangeKind, std::int32_t) { calls.Add(); });
    // Holds the store while the test watches; lets go of the listener at the end.
    return std::shared_ptr<void>(store.get(), [store, id](void *) { store->RemoveListener(id); });
}

std::shared_ptr<void> WatchCalls(Calls &calls)
{
    auto watch = std::make_shared<CallLogWatch>([&calls] { calls.Add(); });
    return watch->IsRunning() ? watch : nullptr;
}

// A session watching the SMS store for new messages.
std::shared_ptr<void> WatchMessages(Calls &calls)
{
    std::string error;
    std::shared_ptr<MessageSession> session = MessageSession::Logon(error);
    if (!session)
        return nullptr;
    std::vector<PropRow> stores;
    if (session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID}, stores) != S_OK_)
        return nullptr;
    for (const PropRow &store : stores) {
        if (store[0].value.text != u"SMS")
            continue;
        const std::uint32_t connection =
            session->Advise(store[1].value.bytes, fnevObjectCreated, [&calls](const auto &) { calls.Add(); });
        if (connection == 0)
            return nullptr;
        return std::shared_ptr<void>(session.get(), [session, connection](void *) { session->Unadvise(connection); });
    }
    return nullptr;
}

class StoreWatchTest : public ::testing::TestWithParam<Store> {
protected:
    ContentDeviceRoot root;
    Calls calls;
};

TEST_P(StoreWatchTest, SleepsWhileNothingChangesAndWakesForAnotherProcess)
{
    const Store &store = GetParam();
    std::shared_ptr<void> watch = store.watch(calls);
    ASSERT_TRUE(watch) << "the watch did not start";
    ASSERT_TRUE(Eventually([&] { return SleepsWithoutTimeout(store.thread); }))
        << store.thread << " is not asleep without a time-out";
    EXPECT_EQ(calls.Now(), 0) << "nothing changed yet";
    // A second of nothing changing: the thread does not run at all.
    const long long switches = ContextSwitches(store.thread);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(ContextSwitches(store.thread), switches) << store.thread << " woke while nothing changed";

    const int before = calls.Now();
    testsupport::PeerProcess peer(store.writer);
    ASSERT_GT(peer.Pid(), 0);
    ASSERT_TRUE(peer.WriteLine(root.Path()));
    EXPECT_EQ(peer.ReadLine().rfind(store.written, 0), 0u);
    EXPECT_EQ(peer.Wait(), 0);
    ASSERT_TRUE(calls.AwaitMoreThan(before)) << "the other process's write did not reach the callback";

    // Back to sleep, and the write was reported once.
    EXPECT_TRUE(Eventually([&] { return SleepsWithoutTimeout(store.thread); }));
    EXPECT_EQ(calls.Now(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreWatchTest,
                         ::testing::Values(Store{"contacts", "contact-watch", "contact-writer", "saved", WatchContacts},
                                           Store{"calls", "calllog-watch", "call-writer", "added", WatchCalls},
                                           Store{"messages", "message-watch", "message-writer", "delivered",
                                                 WatchMessages}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CallLogWatchTest, ChangesInThisProcessAreReportedAndNothingAfterTheWatchEnds)
{
    ContentDeviceRoot root;
    Calls calls;
    auto watch = std::make_unique<CallLogWatch>([&calls] { calls.Add(); });
    ASSERT_TRUE(watch->IsRunning());

    CallLogRecord record;
    record.startTime = 133000000000000000ull;
    record.endTime = record.startTime + 10000000ull;
    record.direction = IOM_MISSED;
    ASSERT_TRUE(AddCallLogRecord(record));
    ASSERT_TRUE(calls.AwaitMoreThan(0)) << "an added call";
    const int afterAdd = calls.Now();
    ASSERT_TRUE(DeleteCallLogRecord(record.startTime, record.endTime));
    ASSERT_TRUE(calls.AwaitMoreThan(afterAdd)) << "a deleted call";

    watch.reset();
    const int ended = calls.Now();
    ASSERT_TRUE(DeleteAllCallLogRecords());
    EXPECT_EQ(calls.Now(), ended) << "a watch that has ended calls nobody";
}

TEST(CallLogWatchTest, ALogThatCannotBeOpenedGivesNoWatch)
{
    ContentDeviceRoot root;
    // A folder where the file should be: the log cannot be made.
    std::filesystem::create_directory(root.Path() + "/calllog.db");
    CallLogWatch watch([] {});
    EXPECT_FALSE(watch.IsRunning());
}

} // namespace
