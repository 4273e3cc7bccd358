// The emulated network: a submitted message leaves the outgoing folder for sent
// items 300 ms later although no session watches the store and the session that
// submitted it has closed, and a composer that ends at once still gets its
// message sent.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/clock/LocalTime.h"
#include "platform/pim/MessageCompose.h"
#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageNetwork.h"
#include "platform/pim/MessageStore.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/ThreadState.h"

using namespace platform::pim;
namespace clk = platform::clock;

namespace {

// The details of the store's events of that kind, oldest first. Reading them
// delivers nothing, unlike a new session.
std::vector<std::string> Events(const std::string &kind)
{
    std::vector<std::string> details;
    for (const StoreEvent &e : ReadStoreEvents())
        if (e.kind == kind)
            details.push_back(e.detail);
    return details;
}

// Messages of a store's folder (PR_IPM_SENTMAIL_ENTRYID or PR_OUTGOING_FOLDER_ENTRYID).
std::size_t FolderSize(const std::u16string &name, std::uint32_t folderTag)
{
    std::string error;
    auto session = MessageSession::Logon(error);
    EXPECT_TRUE(session) << error;
    if (!session)
        return 0;
    std::vector<PropRow> stores;
    EXPECT_EQ(session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID}, stores), S_OK_);
    EntryId store;
    for (const PropRow &row : stores)
        if (row[0].value.text == name)
            store = row[1].value.bytes;
    PropRow props;
    EXPECT_EQ(session->GetStoreProps(store, {folderTag}, props), S_OK_);
    std::unique_ptr<ContentsTable> table;
    EXPECT_EQ(session->GetContentsTable(props.at(0).value.bytes, table), S_OK_);
    std::uint32_t count = 0;
    EXPECT_EQ(table->GetRowCount(count), S_OK_);
    return count;
}

class MessageNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc)
            << "store\tSMS\t-\nstore\tMail\tSMTP\n";
    }
    void TearDown() override
    {
        clk::SetFakeLocalTime(std::nullopt);
        clk::SetFake(false);
        EXPECT_TRUE(MessageNetwork::Instance().WaitUntilDelivered(std::chrono::seconds(10)));
    }

    ContentDeviceRoot root;
};

TEST_F(MessageNetworkTest, ASendArrivesWithNobodyWatchingAndItsSessionClosed)
{
    // Both clocks stand still: the store's own catch-up (a send past its time,
    // delivered by the next session) cannot move anything, only the network can.
    clk::SetFake(true);
    clk::SetFakeLocalTime(clk::SystemTime{2026, 3, 2, 10, 9, 30, 0, 0});
    std::string error;
    // Each send logs on to the store and closes its session at once.
    ASSERT_TRUE(SendComposedMessage({u"SMS", u"+351 912 345 678", u"", u"On my way"}, error)) << error;
    ASSERT_TRUE(SendComposedMessage({u"Mail", u"ann@example.org", u"Minutes", u"Attached."}, error)) << error;
    const std::vector<std::string> submitted = Events("submitted");
    ASSERT_EQ(submitted.size(), 2u);

    const std::vector<int> network = testsupport::ThreadsNamed("message-network");
    ASSERT_EQ(network.size(), 1u);
    ASSERT_TRUE(testsupport::WaitUntilBlocked(network[0]));
    EXPECT_TRUE(Events("sent").empty()) << "still on the way before its time";
    EXPECT_EQ(FolderSize(u"SMS", PR_OUTGOING_FOLDER_ENTRYID), 1u);

    clk::AdvanceFake(MessageNetwork::kSendDelayNanoseconds);
    ASSERT_TRUE(MessageNetwork::Instance().WaitUntilDelivered(std::chrono::seconds(10)));
    EXPECT_EQ(Events("sent"), submitted);
    for (const std::u16string store : {u"SMS", u"Mail"}) {
        EXPECT_EQ(FolderSize(store, PR_OUTGOING_FOLDER_ENTRYID), 0u);
        EXPECT_EQ(FolderSize(store, PR_IPM_SENTMAIL_ENTRYID), 1u);
    }
}

TEST_F(MessageNetworkTest, AComposerThatEndsAtOnceStillSendsItsMessage)
{
    ASSERT_EQ(RunOnDeviceRoot(TRELIN_COMPOSER_PROGRAM, root.Path(),
                              {"-service", "SMS", "-to", "+15551234", "-text", "Leaving now"}),
              0);
    // Nothing of this process has opened the store: the composer's own exit
    // waited for the network.
    const std::vector<std::string> submitted = Events("submitted");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(Events("sent"), submitted);
    EXPECT_EQ(FolderSize(u"SMS", PR_IPM_SENTMAIL_ENTRYID), 1u);
}

} // namespace
