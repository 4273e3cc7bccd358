// The device status's unread counts follow the message store while the shell's
// machine status lives: a count the registry refused while another writer held it
// past its busy time-out lands once the registry is free, and a commit whose
// publish never came (its writer ended between the two) is published, while the
// status runs and at its next start.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "platform/registry/DeviceRegistry.h"
#include "services/machine_status/WatchedMachineStatus.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/StoreWriterHold.h"

// Named: the unity build puts several test files into one translation unit.
namespace unreadcountsfollowtest {

using namespace platform::pim;
using Trelin::Services::WatchedMachineStatus;

struct Fired {
    int count = 0;
    void Run() { ++count; }
};

class UnreadCountsFollowTest : public ::testing::Test {
protected:
    static std::uint32_t StoreSms()
    {
        std::uint32_t sms = 0, email = 0;
        EXPECT_TRUE(CountUnread(sms, email));
        return sms;
    }
    static std::uint32_t PublishedSms()
    {
        return platform::registry::ReadDword(platform::registry::Key::CurrentUser,
                                             u"System\\State\\Messages\\SMS\\Unread", u"Count", 99999);
    }
    // The SMS store's messages marked read (or unread) by a writer that ends before
    // it publishes the counts: straight to the store's file.
    void CommitWithoutPublishing(bool read)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((root.Path() + "/messages.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const std::string flags = read ? "flags | 1" : "flags & ~1";
        const int rc = sqlite3_exec(
            db,
            ("UPDATE messages SET flags = " + flags + " WHERE store IN (SELECT id FROM stores WHERE name = 'SMS')")
                .c_str(),
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(UnreadCountsFollowTest, ACountTheBusyRegistryRefusedLandsOnceItIsFree)
{
    WatchedMachineStatus status;
    Fired fired;
    status.SMSUnread.OnValueChanged.Connect(&fired, &Fired::Run);
    ASSERT_EQ(status.SMSUnread.GetValue(), 4u) << "the bundled seed's unread text messages";

    std::string error;
    auto session = MessageSession::Logon(error);
    ASSERT_TRUE(session) << error;
    std::vector<PropRow> stores;
    ASSERT_EQ(session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID}, stores), S_OK_);
    EntryId inbox;
    for (const PropRow &store : stores) {
        if (store[0].value.text == u"SMS") {
            ASSERT_EQ(session->GetReceiveFolder(store[1].value.bytes, inbox), S_OK_);
        }
    }
    std::unique_ptr<ContentsTable> table;
    ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
    std::vector<EntryId> messages;
    std::vector<PropRow> rows;
    while (table->QueryRows(kMaxRowsPerQuery, rows) == S_OK_ && !rows.empty())
        for (const PropRow &row : rows)
            messages.push_back(row[0].value.bytes);
    {
        testsupport::StoreWriterHold registry(root.Path() + "/registry.db");
        ASSERT_TRUE(registry.Held());
        // The store commits; its publish waits out the registry's busy time-out.
        std::uint32_t marked = 0;
        ASSERT_EQ(session->MarkRead(messages, marked), S_OK_);
        ASSERT_EQ(marked, 4u);
        ASSERT_EQ(StoreSms(), 0u);
        ASSERT_EQ(PublishedSms(), 4u) << "the registry was not held";
    }
    EXPECT_TRUE(ui.RunUntil([&] { return status.SMSUnread.GetValue() == 0u; }, std::chrono::seconds(60)))
        << "the store says 0 unread, the device status " << status.SMSUnread.GetValue();
    EXPECT_EQ(PublishedSms(), 0u);
}

TEST_F(UnreadCountsFollowTest, ACommitWhosePublishNeverCameIsPublished)
{
    {
        // The store is made, and its counts published, before the lost publishes.
        WatchedMachineStatus first;
        ASSERT_EQ(first.SMSUnread.GetValue(), 4u);
    }
    struct Case {
        const char *name;
        bool running; // else the status starts after the commit
        bool read;
    } const cases[] = {{"while the status runs", true, true}, {"at its next start", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = PublishedSms();
        std::uint32_t expected = 0;
        if (c.running) {
            WatchedMachineStatus status;
            Fired fired;
            status.SMSUnread.OnValueChanged.Connect(&fired, &Fired::Run);
            CommitWithoutPublishing(c.read);
            expected = StoreSms();
            ASSERT_NE(expected, before);
            EXPECT_TRUE(ui.RunUntil([&] { return status.SMSUnread.GetValue() == expected; }, std::chrono::seconds(30)))
                << "the store says " << expected << " unread, the device status " << status.SMSUnread.GetValue();
        } else {
            CommitWithoutPublishing(c.read);
            expected = StoreSms();
            ASSERT_NE(expected, before);
            ASSERT_EQ(PublishedSms(), before);
            WatchedMachineStatus status;
            EXPECT_EQ(status.SMSUnread.GetValue(), expected);
        }
        EXPECT_EQ(PublishedSms(), expected);
    }
}

} // namespace unreadcountsfollowtest
