// The read marker writes every batch handed to it: one the store refuses while
// another writer holds it past its busy time-out is kept and written once the
// store is free, off the thread that handed it over; and the marker's end stops
// a wait for the busy store at once.
#include "services/messaging/ReadMarker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "tests/services/messaging/HeldStoreTest.h"

// Named: the unity build puts several test files into one translation unit.
namespace readmarkertest {

using namespace platform::pim;
using testsupport::StoreWriterHold;
using Trelin::database::ReadMarker;

constexpr int kMessages = 1000;

class ReadMarkerTest : public mailtest::HeldStoreTest {
protected:
    void SetUp() override
    {
        HeldStoreTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        {
            std::ofstream seed(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc);
            seed << "store\tSMS\t-\n";
            for (int i = 0; i < kMessages; ++i)
                seed << "message\tSMS\tinbox\tIPM.SMStext\t+1111\t+1111\tm" << i << "\t2026-03-01 " << i / 60 % 24
                     << ":" << i % 60 << "\t0\t+15550000\tplain:m" << i << "\n";
        }
        std::string error;
        auto session = MessageSession::Logon(error);
        ASSERT_TRUE(session) << error;
        std::vector<PropRow> stores;
        ASSERT_EQ(session->GetStoresTable({PR_ENTRYID}, stores), S_OK_);
        ASSERT_EQ(stores.size(), 1u);
        EntryId inbox;
        ASSERT_EQ(session->GetReceiveFolder(stores[0][0].value.bytes, inbox), S_OK_);
        std::unique_ptr<ContentsTable> table;
        ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
        std::vector<PropRow> rows;
        while (table->QueryRows(kMaxRowsPerQuery, rows) == S_OK_ && !rows.empty())
            for (const PropRow &row : rows)
                messages.push_back(row[0].value.bytes);
        ASSERT_EQ(messages.size(), std::size_t(kMessages));
        ASSERT_EQ(Unread(), kMessages);
    }

    static int Unread()
    {
        std::uint32_t sms = 0, email = 0;
        return CountUnread(sms, email) ? int(sms) : -1;
    }
    std::string Store() const { return RootFile("messages.db"); }

    std::vector<EntryId> messages;
};

TEST_F(ReadMarkerTest, ABatchTheBusyStoreRefusedIsWrittenOnceTheStoreIsFree)
{
    ReadMarker marker;
    StoreWriterHold other(Store());
    ASSERT_TRUE(other.Held());
    marker.Mark(messages);
    // The store's busy time-out passes with the other writer still in: the first
    // try is refused.
    ASSERT_TRUE(said.Says(u"could not be marked read", std::chrono::seconds(60)));
    EXPECT_EQ(Unread(), kMessages);
    other.Release();

    ASSERT_TRUE(marker.WaitUntilDone(std::chrono::seconds(60)));
    EXPECT_EQ(Unread(), 0) << "the batch the busy store refused was dropped";
    EXPECT_EQ(marker.Writes(), 1u);
    EXPECT_TRUE(WrittenOffThisThread(marker.LastWriter()));
}

TEST_F(ReadMarkerTest, ItsEndStopsAWaitForTheBusyStoreAtOnce)
{
    StoreWriterHold other(Store());
    ASSERT_TRUE(other.Held());
    auto marker = std::make_unique<ReadMarker>();
    marker->Mark(messages);
    // The marker's thread takes the batch at once and waits for the store's lock;
    // nothing shows that it waits, so it is given a moment to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto asked = std::chrono::steady_clock::now();
    marker.reset();
    const auto ended = std::chrono::steady_clock::now() - asked;
    // Far below the store's busy time-out of 5 s, which the end waited out.
    EXPECT_LT(ended, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count() << " ms to end";
    other.Release();
    EXPECT_EQ(Unread(), kMessages) << "a stopped write keeps nothing";
}

} // namespace readmarkertest
