/*
 * Runs the mail database against a store in the test's own device root: opening, selecting,
 * loading by slices, following arrivals, changes, deletions and sends, and refusing work once the
 * store is deleted. Store notifications wait on the UI dispatcher, so a test moves time on by
 * hand: RunUntil or ProcessAll runs what is queued, and HeldTimers::Tick fires the timer that
 * starts placing new arrivals. A test therefore waits until an arrival was heard before it ticks,
 * then runs the queue again until the list has grown. The recorder turns a result's events into
 * strings so that their order can be compared.
 */
#include "services/messaging/MailDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/Utf.h"
#include "services/database/Exception.h"
#include "tests/services/messaging/MailTestStore.h"
#include "tests/support/Narrow.h"

namespace {

using namespace Trelin::database;
using mailtest::At;
using mailtest::HeldTimers;

using testsupport::Utf8;

// What a result tells its followers, in order.
struct Recorder {
    // Keeps a plain reference to the result, so the result has to outlive the recorder. The tests
    // declare the recorder after the result, which destroys it first.
    explicit Recorder(MailQueryResult &result) : result(result)
    {
        result.ItemsAdded.Connect(this, &Recorder::Added);
        result.ItemsRemoved.Connect(this, &Recorder::Removed);
        result.ItemsReplaced.Connect(this, &Recorder::Replaced);
        result.MessageCreated.Connect(this, &Recorder::Created);
        result.MessageDeleted.Connect(this, &Recorder::Deleted);
        result.MessageMoved.Connect(this, &Recorder::Moved);
    }
    // Undoes all six connections, since each names this object as the one to call. An event added
    // to the constructor needs its counterpart here.
    ~Recorder()
    {
        result.ItemsAdded.Disconnect(this, &Recorder::Added);
        result.ItemsRemoved.Disconnect(this, &Recorder::Removed);
        result.ItemsReplaced.Disconnect(this, &Recorder::Replaced);
        result.MessageCreated.Disconnect(this, &Recorder::Created);
        result.MessageDeleted.Disconnect(this, &Recorder::Deleted);
        result.MessageMoved.Disconnect(this, &Recorder::Moved);
    }
    // The first number is the index and the second the count, so "added 2 2" means two items
    // starting at index 2. One test reads the count back from behind the last space, so it has to
    // stay last.
    void Added(int at, int n) { seen.push_back("added " + std::to_string(at) + " " + std::to_string(n)); }
    void Removed(int at, int n) { seen.push_back("removed " + std::to_string(at) + " " + std::to_string(n)); }
    void Replaced(int at, int n) { seen.push_back("replaced " + std::to_string(at) + " " + std::to_string(n)); }
    void Created(const MessageID &) { seen.push_back("created"); }
    void Deleted(const MessageID &) { seen.push_back("deleted"); }
    void Moved(const MessageID &) { seen.push_back("moved"); }

    MailQueryResult &result;
    std::vector<std::string> seen;
};

std::vector<std::string> Subjects(MailQueryResult &result)
{
    std::vector<std::string> out;
    for (int i = 0; i < result.GetCount(); ++i)
        out.push_back(Utf8(result.GetMessage(i)->GetSubject()));
    return out;
}

class MailDatabaseTest : public mailtest::MailStoreTest {
protected:
    // The sort order is a local that ends with this call, yet the result goes on placing later
    // arrivals by it, so a caller need not keep one alive.
    boost::intrusive_ptr<MailQueryResult> SelectNewestFirst(MailDatabase &db, MailWhereCondition *where = nullptr)
    {
        MailSortBy sort;
        sort.SORTBY(u"DeliveryTime", Descending);
        return db.SelectMail(where, &sort);
    }
    bool RunUntil(const std::function<bool()> &done) { return ui.RunUntil(done); }
};

TEST_F(MailDatabaseTest, OpensAStoreByItsNameWithoutRegardToCase)
{
    // The constructor itself throws for an unknown store, so no half-opened database is left to
    // use. Message, place and line are all part of what is expected.
    try {
        MailDatabase missing(u"Nowhere", log);
        FAIL() << "a store that does not exist opened";
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "Couldn't find the Mail message store.");
        EXPECT_EQ(Utf8(e.GetWhere()), "Trelin::database::MailDatabase::MailDatabase");
        EXPECT_EQ(e.GetLine(), 80);
    }
    MailDatabase sms(u"sms", log);
    EXPECT_EQ(sms.GetUnreadMessageCount(), 0);
}

TEST_F(MailDatabaseTest, SelectsTheReceiveFolderInStoreOrderWithoutEvents)
{
    Sms(u"+1111", u"old", At(1, 9, 0));
    Sms(u"+2222", u"new", At(3, 9, 0));
    Sms(u"+1111", u"middle", At(2, 9, 0));
    Mail(u"Mail", u"a@example.org", u"elsewhere", At(1, 8, 0), 0, {});
    MailDatabase db(u"SMS", log);

    // With no sort the order is that of delivery to the store, not of time: "new" was delivered
    // second and stays second. The message in the other store does not appear.
    auto unsorted = db.SelectMail(nullptr, nullptr);
    EXPECT_EQ(Subjects(*unsorted), (std::vector<std::string>{"old", "new", "middle"}));

    auto newest = SelectNewestFirst(db);
    EXPECT_EQ(Subjects(*newest), (std::vector<std::string>{"new", "middle", "old"}));

    // Two messages share the sender +1111, so only the first and last places are checked; the
    // order between those two is left open.
    MailSortBy bySender;
    bySender.SORTBY(u"Sender", Ascending);
    auto sender = db.SelectMail(nullptr, &bySender);
    EXPECT_EQ(Utf8(sender->GetMessage(0)->GetSender()), "+1111");
    EXPECT_EQ(Utf8(sender->GetMessage(2)->GetSender()), "+2222");

    MailWhereCondition from;
    from.SetCondition(u"Sender", Equals, Bstrlib::BString(u"+1111"));
    EXPECT_EQ(Subjects(*db.SelectMail(&from, nullptr)), (std::vector<std::string>{"old", "middle"}));
    EXPECT_EQ(db.GetUnreadMessageCount(), 3);
}

TEST_F(MailDatabaseTest, AFolderOfManySlicesIsListedWhollyInItsOrder)
{
    // Three slices and a bit of rows, every third from another sender, times
    // running backwards through the folder and repeating in pairs.
    const int count = int(MailQueryResult::kLoadSlice) * 3 + 7;
    {
        // The seed replaces the whole store listing. The enclosing block closes the stream before
        // the database is made, so every row is on disk by then.
        std::ofstream seed(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc);
        seed << "store\tSMS\t-\n";
        for (int i = 0; i < count; ++i) {
            // Whole-number division makes the pairs: 7 and 6 rows from the end both give minute 3.
            // In the next statement minute 1500 becomes "2026-03-02 01:00".
            const int minutes = (count - i) / 2;
            char when[32];
            std::snprintf(when, sizeof when, "2026-03-%02d %02d:%02d", 1 + minutes / 1440, minutes / 60 % 24, minutes % 60);
            const char *from = i % 3 == 2 ? "+2222" : "+1111";
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << from << "\t" << from << "\tm" << i << "\t" << when
                 << "\t1\t+15550000\tplain:m" << i << "\n";
        }
    }
    MailDatabase db(u"SMS", log);
    struct Case {
        const char *name;
        bool onlyOneSender;
        bool sorted;
    };
    for (const Case &c : {Case{"everything in store order", false, false}, Case{"one sender, newest first", true, true}}) {
        SCOPED_TRACE(c.name);
        MailWhereCondition from;
        from.SetCondition(u"Sender", Equals, Bstrlib::BString(u"+1111"));
        MailSortBy sort;
        sort.SORTBY(u"DeliveryTime", Descending);
        auto result = db.SelectMail(c.onlyOneSender ? &from : nullptr, c.sorted ? &sort : nullptr);
        EXPECT_LT(result->GetCount(), count) << "the rows past the first slice are read later";
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i)
            if (!c.onlyOneSender || i % 3 != 2)
                expected.push_back("m" + std::to_string(i));
        // Once the expected number is reached the queue is run dry, so a row that a late slice
        // listed twice would still show up in the comparison below.
        ASSERT_TRUE(RunUntil([&] { return result->GetCount() == int(expected.size()); }));
        ui.Get().ProcessAll();
        std::vector<std::string> subjects = Subjects(*result);
        // Times repeat in pairs, so newest first does not settle the order within a pair. The
        // times are checked to never increase, and then both lists are sorted by subject to check
        // that nothing is lost or doubled.
        if (c.sorted) {
            // Starts at the largest value so that the first message passes whatever its time is.
            std::uint64_t previous = ~std::uint64_t(0);
            for (int i = 0; i < result->GetCount(); ++i) {
                const std::uint64_t time = result->GetMessage(i)->GetDeliveryFileTime();
                EXPECT_LE(time, previous) << "at " << i;
                previous = time;
            }
            std::sort(subjects.begin(), subjects.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(subjects, expected);
    }
}

TEST_F(MailDatabaseTest, ANewMessageIsPlacedAtItsSortedPlaceWhenTheTimerFires)
{
    Sms(u"+1111", u"first", At(1, 9, 0));
    Sms(u"+1111", u"third", At(3, 9, 0));
    MailDatabase db(u"SMS", log);
    auto result = SelectNewestFirst(db);
    Recorder recorder(*result);

    Sms(u"+1111", u"second", At(2, 9, 0));
    // Hearing the arrival only announces it and starts the timer; the list is left alone until the
    // tick.
    ASSERT_TRUE(RunUntil([&] { return !recorder.seen.empty(); }));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"created"}) << "nothing is placed before the timer fires";
    ASSERT_EQ(HeldTimers::Live(), 1);
    EXPECT_EQ(HeldTimers::timers.back().milliseconds, 500u);

    HeldTimers::Tick();
    EXPECT_EQ(HeldTimers::Live(), 0) << "the timer stops once nothing is pending";
    // The tick alone does not finish the placing: the rest runs on the dispatcher, so the queue
    // has to be run once more. Day 2 then goes between day 3 and day 1, at index 1.
    ASSERT_TRUE(RunUntil([&] { return result->GetCount() == 3; }));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"created", "added 1 1"}));
    EXPECT_EQ(Subjects(*result), (std::vector<std::string>{"third", "second", "first"}));
}

TEST_F(MailDatabaseTest, MessagesArrivingTogetherArePlacedAsOneAtATimeWouldAndAnnouncedPerRun)
{
    // Listed: days 1, 3 and 5. Arriving together, in this order: 3, 6, 3 again.
    // A descending order places a new message before equal ones, an ascending
    // one after them.
    struct Case {
        const char16_t *sender; // each case its own part of the store
        SortDirection direction;
        std::vector<std::string> order;
        std::vector<std::string> events;
    };
    // Each index counts the runs before it as already in place. Descending, 5 3 1 first gets day 6
    // at 0, giving 6 5 3 1, and then both new day 3 messages at 2. Ascending, 1 3 5 gets its pair
    // at 2 and then day 6 at 5.
    const Case cases[] = {
        {u"+1111", Descending, {"new 6", "old 5", "new 3 b", "new 3 a", "old 3", "old 1"}, {"added 0 1", "added 2 2"}},
        {u"+3333", Ascending, {"old 1", "old 3", "new 3 a", "new 3 b", "old 5", "new 6"}, {"added 2 2", "added 5 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction == Descending ? "descending" : "ascending");
        Sms(c.sender, u"old 1", At(1, 9, 0));
        Sms(c.sender, u"old 3", At(3, 9, 0));
        Sms(c.sender, u"old 5", At(5, 9, 0));
        MailDatabase db(u"SMS", log);
        MailWhereCondition from;
        from.SetCondition(u"Sender", Equals, Bstrlib::BString(c.sender));
        MailSortBy sort;
        sort.SORTBY(u"DeliveryTime", c.direction);
        auto result = db.SelectMail(&from, &sort);
        ASSERT_EQ(result->GetCount(), 3);
        Recorder recorder(*result);
        Sms(c.sender, u"new 3 a", At(3, 9, 0));
        Sms(c.sender, u"new 6", At(6, 9, 0));
        Sms(c.sender, u"new 3 b", At(3, 9, 0));
        // All three must be heard before the tick, or they would be placed in more than one batch
        // and announced in other runs.
        ASSERT_TRUE(RunUntil([&] { return recorder.seen.size() == 3; })) << "the three were heard";
        HeldTimers::Tick();
        ASSERT_TRUE(RunUntil([&] { return result->GetCount() == 6; }));
        EXPECT_EQ(Subjects(*result), c.order);
        // The first three entries are the "created" announcements, one per arrival, so only what
        // follows them is compared.
        EXPECT_EQ(std::vector<std::string>(recorder.seen.begin() + 3, recorder.seen.end()), c.events);
    }
}

TEST_F(MailDatabaseTest, AMessageDeletedWhileItsBatchLoadsIsNotPlaced)
{
    // A conversation of three loading slices; its newest message loads in the
    // first and is deleted before the last.
    constexpr int kMessages = int(MailQueryResult::kLoadSlice) * 2 + 10;
    {
        std::ofstream seed(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc);
        seed << "store\tSMS\t-\n";
        // One message a minute, so a higher index is newer and the last one written is the newest.
        for (int i = 0; i < kMessages; ++i) {
            char when[32];
            std::snprintf(when, sizeof when, "2026-12-%02d %02d:%02d", 1 + i / 1440, i / 60 % 24, i % 60);
            seed << "message\tSMS\tinbox\tIPM.SMStext\t+2222\t+2222\tm" << i << "\t" << when
                 << "\t1\t+15550000\tplain:m" << i << "\n";
        }
    }
    MailDatabase db(u"SMS", log);
    // Matches messages sent to or from +2222. The rows cannot settle the first part, since that is
    // not the device's own number, and an undecided part ends the chain, so every message has to
    // be loaded before it is decided. That is why the list starts empty.
    MailWhereCondition where;
    where.SetCondition(u"Receiver", Equals, Bstrlib::BString(u"+2222"));
    where.SetIncludeSentItems(true);
    auto bySender = std::make_shared<MailWhereCondition>();
    bySender->SetCondition(u"SenderAddress", Equals, Bstrlib::BString(u"+2222"));
    where.Join(Or, bySender);
    auto conversation = SelectNewestFirst(db, &where);
    ASSERT_EQ(conversation->GetCount(), 0) << "decided on the loaded messages";
    // Runs a single queued step and not the whole queue, so that the deletion below falls in the
    // middle of the load.
    ui.Get().ProcessOne();
    EXPECT_EQ(conversation->GetCount(), 0) << "one slice loaded, nothing placed yet";

    // A plain query is decided on the rows and has the newest message at index 0 at once. It
    // serves here to get hold of the message to delete while the conversation is still loading.
    auto all = SelectNewestFirst(db);
    ASSERT_EQ(Utf8(all->GetMessage(0)->GetSubject()), "m" + std::to_string(kMessages - 1));
    // Read before the deletion. Read after it, the count might already include the deletion's
    // post, and the wait would be for another that never comes.
    const std::size_t posted = ui.Wakes();
    ASSERT_EQ(db.Delete(all->GetMessage(0)), Success);
    ASSERT_TRUE(ui.WaitForPostAfter(posted)) << "the deletion was heard";
    ASSERT_TRUE(RunUntil([&] { return conversation->GetCount() > 0; }));
    // Runs the remaining slices, after which one message fewer than the seed holds is listed and
    // the second newest leads.
    ui.Get().ProcessAll();
    EXPECT_EQ(conversation->GetCount(), kMessages - 1);
    EXPECT_EQ(Utf8(conversation->GetMessage(0)->GetSubject()), "m" + std::to_string(kMessages - 2));
}

TEST_F(MailDatabaseTest, AMessageArrivingWhileAQueryReadsItsFolderIsListedOnce)
{
    // The rows decide a plain query; a conversation's condition is decided on the
    // loaded messages, which are placed in a later call.
    for (const bool conversation : {false, true}) {
        // The whole-folder pass has to come first. Messages stay in the store between passes, and
        // a plain query in the second pass would list those of the first as well; the conversation
        // filters by address and does not.
        SCOPED_TRACE(conversation ? "a conversation" : "the whole folder");
        const char16_t *address = conversation ? u"+2222" : u"+1111";
        Sms(address, u"earlier", At(1, 9, 0));
        MailDatabase db(u"SMS", log);
        const std::size_t posted = ui.Wakes();
        Sms(address, u"while loading", At(2, 9, 0));
        // Its notification waits on the UI thread while the query reads the
        // folder, which already holds the message.
        ASSERT_TRUE(ui.WaitForPostAfter(posted));
        MailWhereCondition where;
        where.SetCondition(u"Receiver", Equals, Bstrlib::BString(address));
        where.SetIncludeSentItems(true);
        auto bySender = std::make_shared<MailWhereCondition>();
        bySender->SetCondition(u"SenderAddress", Equals, Bstrlib::BString(address));
        where.Join(Or, bySender);
        auto result = SelectNewestFirst(db, conversation ? &where : nullptr);
        Recorder recorder(*result);

        // A live timer shows that the waiting notification was handled and the message is pending,
        // although the query has already read it from the folder. The tick then gives it the
        // chance to be placed a second time.
        ASSERT_TRUE(RunUntil([&] { return HeldTimers::Live() == 1; })) << "the notification was heard";
        HeldTimers::Tick();
        ui.Get().ProcessAll();
        EXPECT_EQ(Subjects(*result), (std::vector<std::string>{"while loading", "earlier"}));
        // The plain query lists both messages before the recorder is connected, so it announces
        // none. The conversation places both afterwards, and "added 0 2" contributes 2.
        int added = 0;
        for (const std::string &event : recorder.seen) {
            if (event.rfind("added", 0) == 0)
                added += std::stoi(event.substr(event.rfind(' ') + 1));
        }
        EXPECT_EQ(added, conversation ? 2 : 0) << "each message is announced once";
        if (conversation) {
            EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), "added 0 2"), recorder.seen.end())
                << "placed together, announced as one change";
        }
    }
}

TEST_F(MailDatabaseTest, ANewMessageThatDoesNotMatchOnlyAnnouncesItself)
{
    MailDatabase db(u"SMS", log);
    MailWhereCondition from;
    from.SetCondition(u"Sender", Equals, Bstrlib::BString(u"+1111"));
    auto result = db.SelectMail(&from, nullptr);
    Recorder recorder(*result);
    Sms(u"+9999", u"stranger", At(1, 9, 0));
    // An arrival is announced before the condition is looked at, so "created" comes even for a
    // sender the result does not list.
    ASSERT_TRUE(RunUntil([&] { return !recorder.seen.empty(); }));
    HeldTimers::Tick();
    ui.Get().ProcessAll();
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"created"});
    EXPECT_EQ(result->GetCount(), 0);

    // A message created in another store's folder is no concern of this result.
    Mail(u"Mail", u"a@example.org", u"mail", At(1, 9, 0), 0, {});
    Sms(u"+1111", u"friend", At(1, 10, 0));
    // Only the second SMS raises the count to two; had the mail from the other store been heard,
    // there would be a third entry.
    ASSERT_TRUE(RunUntil([&] { return recorder.seen.size() == 2; }));
    HeldTimers::Tick();
    ASSERT_TRUE(RunUntil([&] { return result->GetCount() == 1; }));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"created", "created", "added 0 1"}));
}

TEST_F(MailDatabaseTest, DeletesModifiesAndReportsItsResults)
{
    Sms(u"+1111", u"a", At(1, 9, 0));
    Sms(u"+1111", u"b", At(2, 9, 0));
    MailDatabase db(u"SMS", log);
    auto result = SelectNewestFirst(db);
    Recorder recorder(*result);
    ASSERT_EQ(result->GetCount(), 2);

    // Newest first puts b at index 0 and a at index 1, which is what the events below refer to.
    MailMessage *b = result->GetMessage(0);
    ASSERT_TRUE(b->GetUnread());
    b->SetUnread(false);
    EXPECT_TRUE(b->GetUnread()) << "the cached mark stays until the store's change reloads it";
    ASSERT_TRUE(RunUntil([&] { return !recorder.seen.empty(); }));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"replaced 0 1"});
    // Fetched again by index and not through b, because the item at that place was announced as
    // replaced.
    EXPECT_FALSE(result->GetMessage(0)->GetUnread());
    EXPECT_EQ(db.GetUnreadMessageCount(), 1);

    recorder.seen.clear();
    EXPECT_EQ(db.Delete(result->GetMessage(1)), Success);
    ASSERT_TRUE(RunUntil([&] { return recorder.seen.size() == 2; }));
    // The deletion is announced by id before the item leaves the list, and the removal then names
    // the index it had.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"deleted", "removed 1 1"}));
    EXPECT_EQ(Subjects(*result), std::vector<std::string>{"b"});

    // An id the store does not hold makes Delete return DoesNotExist and not throw. Update is
    // refused even for a message that is listed.
    MailMessage gone;
    gone.Attach(MessageID(std::vector<std::uint8_t>{'n', 'o'}), nullptr);
    EXPECT_EQ(db.Delete(&gone), DoesNotExist);
    EXPECT_EQ(db.Update(result->GetMessage(0)), InvalidOperation);
    EXPECT_TRUE(db.CompareIDs(result->GetMessage(0)->GetID(), result->GetMessage(0)->GetID()));
}

TEST_F(MailDatabaseTest, SendingGoesThroughOutgoingToSentItems)
{
    struct Case {
        const char16_t *store;
        const char16_t *addressType;
        std::int64_t status;
    } const cases[] = {{u"SMS", u"SMS", 0x40000}, {u"Mail", u"Mail", 0x20000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.store));
        platform::pim::IncomingMessage m;
        m.store = c.store;
        m.messageClass = u"IPM.Note";
        m.sender = m.senderAddress = u"+4444";
        m.subject = u"hello there";
        m.to = u"+15550000";
        m.bodyKind = platform::pim::MSGSTATUS_HAS_PLAIN;
        m.body = "hello there";
        Deliver(m);

        MailDatabase db(c.store, log);
        // Has no comparer, so it matches everything and serves only to bring sent items into the
        // result.
        MailWhereCondition sentToo;
        sentToo.SetIncludeSentItems(true);
        auto result = db.SelectMail(&sentToo, nullptr);
        Recorder recorder(*result);
        ASSERT_EQ(result->GetCount(), 1);

        // A reply goes to the message's receiver with its body as the text.
        EXPECT_EQ(db.Insert(result->GetMessage(0)), Success);
        // The lambda runs only if the wait fails, and then lists the store events so far to show
        // how far the send got.
        ASSERT_TRUE(RunUntil([&] { return !recorder.seen.empty(); })) << "the send reaches sent items: " << [] {
            std::string events;
            for (const auto &e : platform::pim::ReadStoreEvents())
                events += e.kind + " " + e.detail + "; ";
            return events;
        }();
        // The sent message shows up as a move, not as a creation, and like an arrival it is placed
        // only after the tick. With no sort order it goes to the end, index 1.
        EXPECT_EQ(recorder.seen, std::vector<std::string>{"moved"});
        HeldTimers::Tick();
        ASSERT_TRUE(RunUntil([&] { return result->GetCount() == 2; }));
        MailMessage *sent = result->GetMessage(1);
        EXPECT_EQ(Utf8(sent->GetSubject()), "hello there");
        EXPECT_EQ(Utf8(sent->GetReceiver()), "+15550000");
        EXPECT_FALSE(sent->GetUnread());

        // Reads the sent message through a session of its own, since recipients and status are
        // compared as the store holds them and not as the result shows them.
        std::string error;
        auto session = platform::pim::MessageSession::Logon(error);
        ASSERT_TRUE(session) << error;
        std::vector<platform::pim::PropRow> recipients;
        ASSERT_EQ(session->GetRecipients(sent->GetID().Bytes(), recipients), platform::pim::S_OK_);
        ASSERT_EQ(recipients.size(), 1u);
        EXPECT_EQ(recipients[0][2].value.text, c.addressType);
        platform::pim::PropRow props;
        ASSERT_EQ(session->GetMessageProps(sent->GetID().Bytes(), {platform::pim::PR_MSG_STATUS}, props), platform::pim::S_OK_);
        EXPECT_EQ(props[0].value.integer, c.status);
    }
    // The store events cover both passes of the loop, so the expected list holds one submitted and
    // sent pair for each store.
    std::vector<std::string> kinds;
    for (const auto &e : platform::pim::ReadStoreEvents())
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"submitted", "sent", "submitted", "sent"}));
}

TEST_F(MailDatabaseTest, AfterDeletingTheStoreEveryOperationRefuses)
{
    Mail(u"Mail", u"a@example.org", u"x", At(1, 9, 0), 0, {});
    MailDatabase db(u"Mail", log);
    // Called twice because a repeated deletion must pass without an exception.
    db.DeleteStore();
    db.DeleteStore();
    try {
        db.SelectMail(nullptr, nullptr);
        FAIL() << "Select after DeleteStore";
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "MailDatabase failed to initialize properly");
        EXPECT_EQ(Utf8(e.GetWhere()), "Trelin::database::MailDatabase::Select");
    }
    EXPECT_THROW(db.GetUnreadMessageCount(), Trelin::Exception);
    // Update reports its refusal as a return value, while selecting and counting throw. Opening
    // the store again throws too, since the store itself is gone and not just this object's hold
    // on it.
    EXPECT_EQ(db.Update(nullptr), InvalidOperation);
    EXPECT_THROW(MailDatabase again(u"Mail", log), Trelin::Exception);
}

} // namespace
