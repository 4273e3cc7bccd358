// The message store as the mail services call it: the stores table, contents
// tables read ten rows at a time, identifiers that are only ever compared and
// parsed, refused identifiers from outside, and the file's privacy.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>

#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "platform/registry/DeviceRegistry.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace platform::pim;

namespace {

// Drives the message store through the session interface against a real store file, from seeding
// to listing, reading, marking and deleting. The fixture writes a seed text, logs on, and keeps
// the SMS store's and its inbox's identifiers for the tests; derived fixtures replace the seed to
// get thousands of messages. New messages come in through DeliverMessage, outside the session, and
// are then found through contents tables. Sinks report on their own schedule, so those tests wait
// on condition variables, while the tests on long stores measure the bytes read instead of the
// time taken.
class MessageStoreTest : public ::testing::Test {
protected:
    // The store's first contents; the stores SMS and Mail first.
    virtual std::string Seed() const { return "store\tSMS\t-\nstore\tMail\tSMTP\n"; }

    // Seed is called from here and not from a constructor, so a derived fixture's override takes
    // effect. The file must be written before Logon, which is what brings the seed into the store.
    void SetUp() override
    {
        std::ofstream(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc) << Seed();
        std::string error;
        session = MessageSession::Logon(error);
        ASSERT_TRUE(session) << error;
        std::vector<PropRow> stores;
        ASSERT_EQ(session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID, PR_TRANSPORT_PROVIDER_W}, stores), S_OK_);
        ASSERT_EQ(stores.size(), 2u);
        // Columns come back in the order they were asked for, so index 1 is the entry identifier
        // and index 2 the transport. Stores come in seed order, which makes row 0 SMS.
        sms = stores[0][1].value.bytes;
        EXPECT_EQ(stores[0][0].value.text, u"SMS");
        EXPECT_EQ(stores[0][2].tag, ErrorTag(PR_TRANSPORT_PROVIDER_W)) << "a missing value carries the error type";
        EXPECT_EQ(stores[1][2].value.text, u"SMTP");
        ASSERT_EQ(session->GetReceiveFolder(sms, inbox), S_OK_);
    }

    // Gives each message a letter and a shuffled time. The factor 600000000 is one minute in
    // 100-nanosecond units, and since 7 and 25 share no factor, the arguments 0 to 24 give 25
    // different minutes: 0, 7, 14, 21, 3 and so on. Delivery order and time order therefore
    // differ, which the sorting test needs.
    void Deliver(int minute)
    {
        IncomingMessage m;
        m.store = u"SMS";
        m.messageClass = u"IPM.SMStext";
        m.sender = m.senderAddress = u"+1";
        m.subject = u"m" + std::u16string(1, char16_t(u'A' + minute));
        m.deliveryTime = 134000000000000000ull + std::uint64_t((minute * 7) % 25) * 600000000ull;
        std::string error;
        ASSERT_TRUE(DeliverMessage(m, false, error)) << error;
    }

    // Declared before the session, so it is destroyed after it: the session closes while the
    // device root is still there.
    ContentDeviceRoot root;
    std::unique_ptr<MessageSession> session;
    EntryId sms;
    EntryId inbox;
};

TEST_F(MessageStoreTest, ContentsTablesHandOutAtMostTenRowsInTheirSortOrder)
{
    for (int i = 0; i < 25; ++i)
        Deliver(i);
    std::unique_ptr<ContentsTable> table;
    ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
    ASSERT_EQ(table->SortTable(PR_MESSAGE_DELIVERY_TIME, true), S_OK_);
    ASSERT_EQ(table->SetColumns({PR_ENTRYID, PR_MESSAGE_DELIVERY_TIME, PR_SUBJECT_W, PR_BODY_A}), S_OK_);
    std::uint32_t count = 0;
    ASSERT_EQ(table->GetRowCount(count), S_OK_);
    EXPECT_EQ(count, 25u);
    std::vector<PropRow> rows;
    std::vector<std::int64_t> times;
    std::vector<std::size_t> batches;
    // Asks for 100 rows at a time and still gets ten at most. The end of the table is an empty
    // batch with a success code, so the loop needs both conditions.
    while (table->QueryRows(100, rows) == S_OK_ && !rows.empty()) {
        batches.push_back(rows.size());
        for (const PropRow &row : rows) {
            times.push_back(row[1].value.integer);
            EXPECT_EQ(row[3].tag, ErrorTag(PR_BODY_A)) << "a body is no column";
        }
    }
    EXPECT_EQ(batches, (std::vector<std::size_t>{10, 10, 5}));
    ASSERT_EQ(times.size(), 25u);
    // Walking backwards in ascending order means the table itself runs from newest to oldest.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));

    // A tag without a column keeps table order.
    ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
    table->SortTable(PR_EMAIL_ADDRESS_W, false);
    table->SetColumns({PR_SUBJECT_W});
    ASSERT_EQ(table->QueryRows(3, rows), S_OK_);
    ASSERT_EQ(rows.size(), 3u);
    // Table order here is delivery order. Sorted by time, the second row would be mS, because
    // message 18 falls on minute 126 % 25 = 1, so mA to mC shows that the sort was not applied.
    EXPECT_EQ(rows[0][0].value.text, u"mA");
    EXPECT_EQ(rows[2][0].value.text, u"mC");
}

TEST_F(MessageStoreTest, RefusesIdentifiersThatAreNotItsOwn)
{
    Deliver(0);
    std::unique_ptr<ContentsTable> table;
    ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
    table->SetColumns({PR_ENTRYID});
    std::vector<PropRow> rows;
    ASSERT_EQ(table->QueryRows(1, rows), S_OK_);
    const EntryId message = rows.at(0).at(0).value.bytes;

    // Malformed identifiers of several lengths, followed by two genuine ones of the wrong kind: a
    // folder and a store must not pass for a message either.
    const EntryId hostile[] = {{}, {1, 2, 3}, EntryId(12, 0xFF), EntryId(4096, 'T'), inbox, sms};
    PropRow props;
    std::string bytes;
    for (const EntryId &id : hostile) {
        EXPECT_NE(session->OpenMessage(id), S_OK_);
        EXPECT_NE(session->GetMessageProps(id, {PR_SUBJECT_W}, props), S_OK_);
        EXPECT_NE(session->ReadBody(id, PR_BODY_A, bytes), S_OK_);
        EXPECT_NE(session->SetMessageProps(id, {{PR_MESSAGE_FLAGS, PropertyValue::Integer(1)}}), S_OK_);
        // Run before the real deletion below, so the message is still there for the later checks
        // if these calls rightly change nothing.
        EXPECT_NE(session->DeleteMessage(inbox, id), S_OK_);
    }
    // Starts at a value that is neither answer, so a result of 1 or 0 must have been written by
    // the call.
    std::uint32_t same = 9;
    EXPECT_EQ(session->CompareEntryIDs(message, message, same), S_OK_);
    EXPECT_EQ(same, 1u);
    EXPECT_EQ(session->CompareEntryIDs(message, inbox, same), S_OK_);
    EXPECT_EQ(same, 0u);
    EXPECT_EQ(session->CompareEntryIDs({}, inbox, same), MAPI_E_INVALID_ENTRYID);

    // Deliver sets neither a body nor recipients, so asking for either gives its own error code
    // rather than an empty success.
    EXPECT_EQ(session->ReadBody(message, PR_BODY_HTML_A, bytes), MAPI_E_NOT_FOUND);
    std::vector<PropRow> recipients;
    EXPECT_EQ(session->GetRecipients(message, recipients), MAPI_E_NO_RECIPIENTS);
    PropRow sent;
    ASSERT_EQ(session->GetStoreProps(sms, {PR_IPM_SENTMAIL_ENTRYID}, sent), S_OK_);
    // Deleting through the wrong folder is reported as partial completion and leaves the message
    // alone, which the successful deletion from the inbox then proves. Repeating that deletion
    // gives the partial result again, as nothing is left to remove.
    EXPECT_EQ(session->DeleteMessage(sent[0].value.bytes, message), MAPI_W_PARTIAL_COMPLETION)
        << "the message is not in that folder";
    EXPECT_EQ(session->DeleteMessage(inbox, message), S_OK_);
    EXPECT_EQ(session->DeleteMessage(inbox, message), MAPI_W_PARTIAL_COMPLETION);

    struct stat info {};
    ASSERT_EQ(::stat((root.Path() + "/messages.db").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A body read in blocks is the body ReadBody gives, whole and in order, in blocks
// small enough that none is a copy of a large body; each names the whole size.
TEST_F(MessageStoreTest, HandsABodyOutInBlocks)
{
    // Grows to at least 307217 bytes, which is no multiple of 64 KiB, so the last block is a
    // partial one. The numbered lines make a swapped or repeated block show up in the comparison.
    std::string large;
    for (int i = 0; large.size() < 300 * 1024 + 17; ++i)
        large += "line " + std::to_string(i) + " of the message\r\n";
    const struct {
        const char *name;
        std::uint32_t kind;
        std::string body;
    } cases[] = {
        {"several blocks", MSGSTATUS_HAS_MIME, large},
        {"one short block", MSGSTATUS_HAS_MIME, std::string("short\0with a NUL", 16)},
        {"empty", MSGSTATUS_HAS_MIME, ""},
        {"plain", MSGSTATUS_HAS_PLAIN, large.substr(0, 70000)},
    };
    int minute = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IncomingMessage m;
        m.store = u"SMS";
        m.messageClass = u"IPM.Note";
        m.sender = m.senderAddress = u"a@example.org";
        // Each case is delivered one minute later than the one before. Sorting newest first then
        // puts this case's message in row 0, although the earlier ones stay in the inbox.
        m.deliveryTime = 135000000000000000ull + std::uint64_t(++minute) * 600000000ull;
        m.bodyKind = c.kind;
        m.body = c.body;
        std::string error;
        ASSERT_TRUE(DeliverMessage(m, false, error)) << error;
        std::unique_ptr<ContentsTable> table;
        ASSERT_EQ(session->GetContentsTable(inbox, table), S_OK_);
        ASSERT_EQ(table->SortTable(PR_MESSAGE_DELIVERY_TIME, true), S_OK_);
        ASSERT_EQ(table->SetColumns({PR_ENTRYID}), S_OK_);
        std::vector<PropRow> rows;
        ASSERT_EQ(table->QueryRows(1, rows), S_OK_);
        ASSERT_EQ(rows.size(), 1u);
        const EntryId message = rows[0][0].value.bytes;
        const std::uint32_t tag = c.kind == MSGSTATUS_HAS_MIME ? PR_MIME_TEXT : PR_BODY_A;

        std::string whole;
        ASSERT_EQ(session->ReadBody(message, tag, whole), S_OK_);
        EXPECT_EQ(whole, c.body);
        std::string joined;
        std::size_t blocks = 0;
        // The callback checks each block as it comes: never empty, at most 64 KiB, and always
        // given the size of the whole body, so a reader can know the total from the first block.
        ASSERT_EQ(session->ReadBodyInBlocks(message, tag,
                                            [&](std::string_view block, std::size_t total) {
                                                ++blocks;
                                                EXPECT_EQ(total, c.body.size());
                                                EXPECT_FALSE(block.empty());
                                                EXPECT_LE(block.size(), 64u * 1024);
                                                joined += block;
                                            }),
                  S_OK_);
        EXPECT_EQ(joined, c.body);
        // Rounds up to whole blocks: the large body takes 5, the 70000 bytes take 2, the short one
        // 1. An empty body gives 0, so its callback is not called at all and the read still
        // succeeds.
        EXPECT_EQ(blocks, (c.body.size() + 64 * 1024 - 1) / (64 * 1024));

        // The forms the message lacks, and tags that name no body, are refused.
        const auto never = [](std::string_view, std::size_t) {
            ADD_FAILURE() << "a block of a body that is not there";
        };
        EXPECT_EQ(session->ReadBodyInBlocks(message, PR_BODY_HTML_A, never), MAPI_E_NOT_FOUND);
        EXPECT_EQ(session->ReadBodyInBlocks(message, PR_SUBJECT_W, never), E_INVALIDARG_);
    }
    const auto never = [](std::string_view, std::size_t) {
        ADD_FAILURE() << "a block of a refused message";
    };
    const EntryId hostile[] = {{}, {1, 2, 3}, EntryId(12, 0xFF), inbox, sms};
    for (const EntryId &id : hostile)
        EXPECT_NE(session->ReadBodyInBlocks(id, PR_MIME_TEXT, never), S_OK_);
}

TEST_F(MessageStoreTest, AdviseSinksHearOfChangesUntilUnadvised)
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<StoreNotification> seen;
    // The sink may be called from another thread, so whatever it shares with the test is touched
    // under the mutex, and the test waits for it instead of looking at once.
    const std::uint32_t connection = session->Advise(sms, fnevObjectCreated | fnevObjectDeleted, [&](const auto &batch) {
        std::lock_guard lock(mutex);
        seen.insert(seen.end(), batch.begin(), batch.end());
        arrived.notify_all();
    });
    ASSERT_NE(connection, 0u);
    Deliver(1);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !seen.empty(); }));
        EXPECT_EQ(seen[0].type, fnevObjectCreated);
        EXPECT_EQ(seen[0].parent, inbox);
    }
    // The size is read below without the lock, which relies on no callback running once Unadvise
    // has returned.
    session->Unadvise(connection);
    const std::size_t before = seen.size();
    Deliver(2);
    // A second session's sink hears of the same change: the first's is gone by then.
    std::string error;
    auto other = MessageSession::Logon(error);
    bool heard = false;
    std::mutex otherMutex;
    std::condition_variable otherArrived;
    other->Advise(sms, fnevObjectCreated, [&](const auto &) {
        std::lock_guard lock(otherMutex);
        heard = true;
        otherArrived.notify_all();
    });
    Deliver(3);
    std::unique_lock lock(otherMutex);
    // Hearing a later change through the second sink is a positive sign that notifications are
    // flowing, which is better evidence than a pause that the first sink stayed silent.
    ASSERT_TRUE(otherArrived.wait_for(lock, std::chrono::seconds(10), [&] { return heard; }));
    std::lock_guard seenLock(mutex);
    EXPECT_EQ(seen.size(), before) << "no callback after Unadvise";
}

// A conversation's worth of unread messages marked read at once: one write, whose
// every change reaches the store's watchers (more of them than the change log
// keeps between writes), and the unread count published from it.
class MessageMarkTest : public MessageStoreTest {
protected:
    // Used by Seed for the rows and by the tests for the expected counts, so the two cannot drift
    // apart.
    static constexpr int kMessages = 10000;
    std::string Seed() const override
    {
        // Spaces the messages one minute apart: number 9999 lands on day 1 + 6 = 7 at 22:39. The 0
        // after the time marks a message unread.
        std::string seed = MessageStoreTest::Seed();
        for (int i = 0; i < kMessages; ++i)
            seed += "message\tSMS\tinbox\tIPM.SMStext\t+1\t+1\tm" + std::to_string(i) + "\t2026-03-" +
                    std::to_string(1 + i / 1440 % 28) + " " + std::to_string(i / 60 % 24) + ":" +
                    std::to_string(i % 60) + "\t0\t+2\tplain:m\n";
        return seed;
    }
    // The inbox's messages in table order.
    std::vector<EntryId> Inbox()
    {
        // Sets no columns, so it depends on the entry identifier being the first of the table's
        // default columns.
        std::unique_ptr<ContentsTable> table;
        EXPECT_EQ(session->GetContentsTable(inbox, table), S_OK_);
        std::vector<EntryId> ids;
        std::vector<PropRow> rows;
        // The null check is needed because EXPECT_EQ carries on after a failure, where the table
        // might not have been made.
        while (table && table->QueryRows(kMaxRowsPerQuery, rows) == S_OK_ && !rows.empty())
            for (const PropRow &row : rows)
                ids.push_back(row[0].value.bytes);
        return ids;
    }
    static std::uint32_t PublishedSms()
    {
        // The fallback 99999 is above any count these messages can give, so a missing value cannot
        // be taken for a right one.
        return platform::registry::ReadDword(platform::registry::Key::CurrentUser,
                                             u"System\\State\\Messages\\SMS\\Unread", u"Count", 99999);
    }
};

TEST_F(MessageMarkTest, MarksManyInOneWriteThatEveryWatcherHearsWhole)
{
    const std::vector<EntryId> all = Inbox();
    ASSERT_EQ(all.size(), std::size_t(kMessages));
    // A stop asked before the write writes nothing.
    std::stop_source stopped;
    // The stop is requested before the call, so the outcome does not depend on timing. The count
    // starts at 99 to show that the cancelled call sets it to 0.
    stopped.request_stop();
    std::uint32_t marked = 99;
    EXPECT_EQ(session->MarkRead(all, marked, stopped.get_token()), MAPI_E_USER_CANCEL);
    EXPECT_EQ(marked, 0u);
    std::uint32_t smsUnread = 0, emailUnread = 0;
    ASSERT_TRUE(CountUnread(smsUnread, emailUnread));
    ASSERT_EQ(smsUnread, std::uint32_t(kMessages));

    std::mutex mutex;
    std::condition_variable arrived;
    std::set<EntryId> modified;
    std::size_t notes = 0;
    ASSERT_NE(session->Advise(sms, fnevObjectModified,
                              [&](const auto &batch) {
                                  std::lock_guard lock(mutex);
                                  for (const StoreNotification &n : batch)
                                      modified.insert(n.entry);
                                  notes += batch.size();
                                  arrived.notify_all();
                              }),
              0u);
    // All but the last thousand, named twice, among identifiers of nothing.
    std::vector<EntryId> asked(all.begin(), all.end() - 1000);
    asked.insert(asked.end(), all.begin(), all.begin() + 10);
    asked.push_back(EntryId{1, 2, 3});
    asked.push_back(inbox);
    ASSERT_EQ(session->MarkRead(asked, marked), S_OK_);
    EXPECT_EQ(marked, std::uint32_t(kMessages - 1000));
    ASSERT_TRUE(CountUnread(smsUnread, emailUnread));
    EXPECT_EQ(smsUnread, 1000u);
    EXPECT_EQ(PublishedSms(), 1000u);
    {
        std::unique_lock lock(mutex);
        // Changes may arrive in several batches, so the wait is for the running total. The set
        // then shows that they name exactly the messages marked, and the block releases the mutex
        // before the next call.
        ASSERT_TRUE(
            arrived.wait_for(lock, std::chrono::seconds(30), [&] { return notes >= std::size_t(kMessages - 1000); }));
        EXPECT_EQ(modified, std::set<EntryId>(all.begin(), all.end() - 1000));
    }
    // Marked already: nothing more is written.
    EXPECT_EQ(session->MarkRead(asked, marked), S_OK_);
    EXPECT_EQ(marked, 0u);
    std::unique_lock lock(mutex);
    // The predicate looks at the total since the sink was added, so a surplus from the first write
    // fails here as well as one from the second. A quiet 300 ms is the passing case.
    EXPECT_FALSE(
        arrived.wait_for(lock, std::chrono::milliseconds(300), [&] { return notes > std::size_t(kMessages - 1000); }));
}

// Bytes this process has read through the system's read calls so far.
std::uint64_t BytesRead()
{
    // Linux lists name and value pairs here. The rchar count includes reads served from the page
    // cache, so a warm cache does not hide them.
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    // Zero means the counter was not found; the logon test asserts against it, since a difference
    // of two zeros would pass for no reading at all.
    return 0;
}

// A long store of long texts. Each page that reads it logs on, and a logon looks
// for sends that are due: it does so without reading every message.
class MessageLogonTest : public MessageStoreTest {
protected:
    static constexpr int kMessages = 2000;
    std::string Seed() const override
    {
        std::string seed = MessageStoreTest::Seed();
        const std::string text(2000, 'x');
        // Marked read with a 1, unlike the seed of the marking test, and carrying 2000 characters
        // each, about 4 MB in all.
        for (int i = 0; i < kMessages; ++i)
            seed += "message\tSMS\tinbox\tIPM.SMStext\t+1\t+1\tm" + std::to_string(i) +
                    "\t2026-03-01 10:" + std::to_string(i % 60) + "\t1\t+2\tplain:" + text + "\n";
        return seed;
    }
};

TEST_F(MessageLogonTest, LogsOnWithoutReadingEveryMessage)
{
    const std::uintmax_t size = std::filesystem::file_size(root.Path() + "/messages.db");
    ASSERT_GT(size, std::uintmax_t(kMessages) * 2000u) << "the texts are in the store";
    // Taken after SetUp has logged on and filled the store, so only the second, ordinary logon is
    // measured and the cost of seeding stays out.
    const std::uint64_t before = BytesRead();
    ASSERT_GT(before, 0u) << "this system counts what a process reads";
    std::string error;
    const std::unique_ptr<MessageSession> another = MessageSession::Logon(error);
    ASSERT_TRUE(another) << error;
    EXPECT_LT(BytesRead() - before, size / 10) << "of a store of " << size << " bytes";
}

// The same long store, every third text unread and each from a number of its own.
class MessageListingTest : public MessageLogonTest {
protected:
    std::string Seed() const override
    {
        std::string seed = MessageStoreTest::Seed();
        const std::string text(2000, 'x');
        // Message i comes from number i + 1 and is unread when i divides by 3, so +1 and +4 are
        // unread and +2 and +3 are read.
        for (int i = 0; i < kMessages; ++i) {
            const std::string number = "+" + std::to_string(i + 1);
            seed += "message\tSMS\tinbox\tIPM.SMStext\t" + number + "\t" + number + "\tm" + std::to_string(i) +
                    "\t2026-03-01 10:" + std::to_string(i % 60) + (i % 3 == 0 ? "\t0" : "\t1") + "\t+2\tplain:" + text +
                    "\n";
        }
        return seed;
    }
};

// A list opening on the folder: its texts listed newest first and the unread ones by
// sender, without reading the texts themselves (only the rows asked for are read).
TEST_F(MessageListingTest, ListsTheNewestAndTheUnreadWithoutReadingEveryMessage)
{
    const std::uintmax_t size = std::filesystem::file_size(root.Path() + "/messages.db");
    std::string error;
    const std::unique_ptr<MessageSession> another = MessageSession::Logon(error);
    ASSERT_TRUE(another) << error;
    // Taken after the logon, so the limit applies to opening the sorted table, counting it and
    // collecting the unread senders.
    const std::uint64_t before = BytesRead();
    std::unique_ptr<ContentsTable> table;
    ASSERT_EQ(another->GetContentsTable(inbox, PR_MESSAGE_DELIVERY_TIME, true, table), S_OK_);
    std::uint32_t count = 0;
    ASSERT_EQ(table->GetRowCount(count), S_OK_);
    std::vector<PropRow> unread;
    ASSERT_EQ(another->GetUnreadSenders(inbox, unread), S_OK_);
    // Checked before QueryRows, which has to read the rows it returns and would blur the
    // measurement.
    EXPECT_LT(BytesRead() - before, size / 10) << "of a store of " << size << " bytes";
    EXPECT_EQ(count, std::uint32_t(kMessages));
    // The newest minute's texts first, in the order they came (equal times keep table order).
    ASSERT_EQ(table->SetColumns({PR_SUBJECT_W}), S_OK_);
    std::vector<PropRow> rows;
    ASSERT_EQ(table->QueryRows(10, rows), S_OK_);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Minute 59 is the newest, and it holds messages 59, 119, 179 and on in steps of 60, so
        // the ten rows end with m599.
        const std::string subject = "m" + std::to_string(59 + 60 * i);
        EXPECT_EQ(rows[i][0].value.text, std::u16string(subject.begin(), subject.end()));
    }
    // Every third text is unread, each from a number of its own.
    ASSERT_EQ(unread.size(), std::size_t((kMessages + 2) / 3));
    std::set<std::u16string> senders;
    for (const PropRow &row : unread)
        senders.insert(row[1].value.text);
    EXPECT_EQ(senders.size(), unread.size());
    EXPECT_TRUE(senders.count(u"+4")) << "the fourth text's sender";
    EXPECT_FALSE(senders.count(u"+2")) << "the second text was read";
}

} // namespace
