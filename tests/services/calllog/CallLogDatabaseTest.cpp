// The call log as a store: the result count, the direction filter (applied
// after the count), deletes by start and end time, and the condition's errors.
#include "platform/pim/CallLog.h"
#include "platform/text/Utf.h"
#include "services/calllog/CallLogDatabase.h"
#include "services/calllog/CallLogQueryResult.h"
#include "services/calllog/CallLogWhereCondition.h"
#include "services/contacts/PoomDatabase.h"
#include "services/database/Exception.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/HeapBlockCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace Trelin::database;

// The contact store follows the test's device root.
struct CallLogRoot : ContentDeviceRoot {
    // Runs once the base has set up its part, so the next use of the contact store makes a new
    // instance instead of reusing one left from an earlier root.
    CallLogRoot() { Trelin::services::contacts::PoomDatabase::DestroyInstance(); }
    // Runs before the base is destroyed, so the instance is let go while this test's root still
    // stands.
    ~CallLogRoot() { Trelin::services::contacts::PoomDatabase::DestroyInstance(); }
};
namespace pim = platform::pim;
using Bstrlib::BString;

// File times count steps of 100 nanoseconds, so ten million of them make one second.
constexpr std::uint64_t kSecond = 10000000ull;

// A log of `count` calls whose directions repeat missed, incoming, outgoing;
// call i started i seconds after the first, so position p holds call count-1-p.
void FillLog(int count)
{
    // The log is emptied first, so that afterwards it holds these calls and nothing left from
    // before.
    ASSERT_TRUE(pim::DeleteAllCallLogRecords());
    for (int i = 0; i < count; ++i) {
        pim::CallLogRecord r;
        r.startTime = 130000000000000000ull + std::uint64_t(i) * kSecond;
        r.endTime = r.startTime + kSecond;
        r.direction = std::uint32_t(i % 3);
        // The last digit repeats every ten calls: calls 3 and 13 share the number "+49 555 3".
        r.number = u"+49 555 " + std::u16string(1, char16_t(u'0' + i % 10));
        ASSERT_TRUE(pim::AddCallLogRecord(r));
    }
}

// Keeps the order of the result, so comparing two of these lists checks which calls came back and
// also their order, newest first.
std::vector<std::uint64_t> Starts(IQueryResult<CallLogContact> &result)
{
    std::vector<std::uint64_t> starts;
    for (int i = 0; i < result.GetCount(); ++i)
        starts.push_back(result.GetItem(i)->GetRecord().startTime);
    return starts;
}

// Must use the same base and step as FillLog, because the tests name a call by its index and
// compare start times.
std::uint64_t Start(int call)
{
    return 130000000000000000ull + std::uint64_t(call) * kSecond;
}

TEST(CallLogDatabaseTest, LimitReadsTheMostRecentEntries)
{
    CallLogRoot root;
    FillLog(20);
    CallLogDatabase db;
    // A limit of 0 means no limit: the Select that follows returns all 20 calls.
    EXPECT_EQ(db.GetLastNumberOfCalls(), 0u);
    EXPECT_EQ(db.Select(nullptr, nullptr)->GetCount(), 20);
    db.SetLastNumberOfCalls(5);
    auto result = db.Select(nullptr, nullptr);
    EXPECT_EQ(Starts(*result), (std::vector<std::uint64_t>{Start(19), Start(18), Start(17), Start(16), Start(15)}));
    // A limit above the size of the log is no error; it returns what there is.
    db.SetLastNumberOfCalls(50);
    EXPECT_EQ(db.Select(nullptr, nullptr)->GetCount(), 20);
}

TEST(CallLogDatabaseTest, FilterAppliesAfterTheLimit)
{
    CallLogRoot root;
    FillLog(20);  // calls 19..10 are: 19 incoming, 18 missed, 17 outgoing, ...
    CallLogDatabase db;
    db.SetLastNumberOfCalls(10);
    struct Case {
        int filter;
        std::vector<int> calls;
    };
    // The limit keeps calls 19 to 10 and the filter then picks from those ten. Call 19 has
    // direction 19 % 3 = 1, incoming, and so have 16, 13 and 10. Four entries come back, not ten,
    // because older calls do not fill the gaps. The values 4 and -1 name no direction and match
    // nothing; they do not fall back to All.
    const Case cases[] = {
        {CallLogWhereCondition::All, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
        {CallLogWhereCondition::Missed, {18, 15, 12}},
        {CallLogWhereCondition::Incoming, {19, 16, 13, 10}},
        {CallLogWhereCondition::Outgoing, {17, 14, 11}},
        {4, {}},
        {-1, {}},
    };
    for (const Case &c : cases) {
        // The odd spelling is deliberate input: the field name is matched without regard to case.
        CallLogWhereCondition where;
        where.SetCondition(BString(u"fILTer"), Equals, c.filter);
        std::vector<std::uint64_t> expected;
        for (int call : c.calls)
            expected.push_back(Start(call));
        auto result = db.Select(&where, nullptr);
        EXPECT_EQ(Starts(*result), expected) << c.filter;
        for (int i = 0; i < result->GetCount(); ++i) {
            const CallLogContact *e = result->GetItem(i);
            // In the missed list each entry must say it is a missed call. In the full list, filter
            // 0, just those recorded with direction 0 do, and under the other filters none.
            EXPECT_EQ(e->IOMMissedCall(), c.filter == CallLogWhereCondition::Missed || (c.filter == 0 && e->GetRecord().direction == 0));
        }
    }
}

TEST(CallLogDatabaseTest, EmptyLogGivesAnEmptyResult)
{
    CallLogRoot root;
    FillLog(0);
    CallLogDatabase db;
    auto result = db.Select(nullptr, nullptr);
    // An empty log still gives a result object, so a caller can ask it for a count without testing
    // for null first.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetCount(), 0);
    EXPECT_EQ(result->GetItem(0), nullptr);
}

TEST(CallLogDatabaseTest, DeleteByStartAndEndTime)
{
    CallLogRoot root;
    FillLog(3);
    CallLogDatabase db;
    auto result = db.Select(nullptr, nullptr);
    ASSERT_EQ(result->GetCount(), 3);
    // GetItem hands out a const entry while Delete takes a plain pointer. With three calls,
    // position 1 holds call 3 - 1 - 1 = 1.
    auto *entry = const_cast<CallLogContact *>(result->GetItem(1));
    EXPECT_EQ(db.Delete(entry), Success);
    // Gone from the log, still readable in the snapshot result.
    EXPECT_EQ(db.Delete(entry), Unknown);
    EXPECT_EQ(entry->GetRecord().startTime, Start(1));
    // A fresh Select sees the log as it is now: call 1 is gone and its neighbours, 2 and 0, are
    // untouched. The older result keeps its own entries.
    EXPECT_EQ(Starts(*db.Select(nullptr, nullptr)), (std::vector<std::uint64_t>{Start(2), Start(0)}));
    // Insert and Update are refused with InvalidOperation, a different code from the Unknown that
    // a delete gives when it finds nothing to remove.
    EXPECT_EQ(db.Insert(entry), InvalidOperation);
    EXPECT_EQ(db.Update(entry), InvalidOperation);
    // A null entry gets the same answer as one no longer in the log.
    EXPECT_EQ(db.Delete(nullptr), Unknown);
    db.DeleteAll();
    EXPECT_EQ(db.Select(nullptr, nullptr)->GetCount(), 0);
}

TEST(CallLogDatabaseTest, ConditionRefusesEverythingButFilterEquals)
{
    struct Case {
        const char *name;
        // Taking the condition by reference lets each row call a different overload, or Join, on
        // the object that is inspected afterwards.
        std::function<void(CallLogWhereCondition &)> call;
        const char16_t *message;
        const char16_t *where;
    };
    const char16_t *set = u"Trelin::database::CallLogWhereCondition::SetCondition";
    // The first row gets both the field and the operator wrong, and the expected message shows
    // that the operator is checked first. The string, date and bool rows use the right field and
    // operator, so the type of the value is the one thing left to refuse.
    const Case cases[] = {
        {"operator first", [](auto &c) { c.SetCondition(BString(u"Other"), GT, 1); }, u"Unexpected Operator", set},
        {"field", [](auto &c) { c.SetCondition(BString(u"Direction"), Equals, 1); },
         u"Unexpected FieldName for CallLog Queries", set},
        {"string", [](auto &c) { c.SetCondition(BString(u"Filter"), Equals, BString(u"1")); },
         u"There are no string properties on CallLog Queries", set},
        {"date", [](auto &c) { c.SetCondition(BString(u"Filter"), Equals, boost::gregorian::date(2026, 1, 1)); },
         u"There are no date properties on CallLog Queries", set},
        {"bool", [](auto &c) { c.SetCondition(BString(u"Filter"), Equals, true); },
         u"There are no bool properties on CallLog Queries", set},
        {"join", [](auto &c) { c.Join(And, std::make_shared<CallLogWhereCondition>()); },
         u"Join Condition Not Supported in CallLog Queries", u"Trelin::database::CallLogWhereCondition::Join"},
    };
    for (const Case &c : cases) {
        CallLogWhereCondition condition;
        // A valid filter is stored first, so the check after the failed call can tell an untouched
        // condition from one that was overwritten or reset.
        condition.SetCondition(BString(u"Filter"), Equals, 2);
        try {
            c.call(condition);
            // Reached when the call returned without throwing. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Trelin::Exception &e) {
            EXPECT_EQ(e.GetMessage(), BString(c.message)) << c.name;
            EXPECT_EQ(e.GetWhere(), BString(c.where)) << c.name;
            // what() carries the message alone, as UTF-8; the place of the error is read through
            // GetWhere.
            EXPECT_EQ(std::string(e.what()), platform::text::ToUtf8(c.message)) << c.name;
        }
        EXPECT_EQ(condition.GetFilter(), 2) << c.name << ": nothing stored";
    }
}

TEST(CallLogDatabaseTest, EntriesKnowTheContactOfTheirNumber)
{
    CallLogRoot root;
    CallLogDatabase db;
    auto result = db.Select(nullptr, nullptr);  // the bundled history and contacts
    ASSERT_EQ(result->GetCount(), 30);
    struct Case {
        int index;
        const char16_t *fileAs;  // null: no contact
    };
    // Indexes are positions in the result. Two of the matches differ from the stored number in
    // spaces, brackets and dashes, so the comparison has to look past punctuation.
    const Case cases[] = {
        {0, u"Moreira, Ana"},   // "+351912345678" against "+351 912 345 678"
        {1, u"Moreira, Ana"},
        {3, nullptr},           // no number
        {7, nullptr},           // "112"
        {17, nullptr},          // a number no contact has
        {11, u"Park, Dana \"Dee\""},  // "+1 206 555 0163" against "+1 (206) 555-0163"
    };
    for (const Case &c : cases) {
        const CallLogContact *entry = result->GetItem(c.index);
        if (!c.fileAs) {
            EXPECT_FALSE(entry->GetPoomContact().has_value()) << c.index;
            // With no contact expected there is no file-as name to compare, so the row ends here.
            continue;
        }
        // An ASSERT, not an EXPECT, because the next line reads through the contact and needs it
        // to be there.
        ASSERT_TRUE(entry->GetPoomContact().has_value()) << c.index;
        // A contact without a file-as name compares as an empty string, so the row reports a
        // mismatch instead of reading an optional that holds nothing.
        EXPECT_EQ(entry->GetContact()->GetFileAs().value_or(BString()), BString(c.fileAs)) << c.index;
    }
}

// One number, one name: every call of a number is named by the newest name a
// call of it came with (the number matched as the contact store matches it),
// whatever filter the page chose; a number no call named keeps no name.
TEST(CallLogDatabaseTest, EveryCallOfANumberHasTheNumbersName)
{
    CallLogRoot root;
    // Removes the history the device root comes with, so the six calls below are the whole log and
    // the expected lists are complete.
    ASSERT_TRUE(pim::DeleteAllCallLogRecords());
    struct Call {
        std::uint32_t direction;
        const char16_t *number;
        const char16_t *name; // null: the call came with none
    };
    // Oldest first.
    const Call calls[] = {
        {pim::IOM_INCOMING, u"+15557654", u"J. Stranger"},
        {pim::IOM_MISSED, u"+15557654", u"Jo Stranger"},
        {pim::IOM_OUTGOING, u"+1 555 7654", nullptr}, // the call back
        {pim::IOM_OUTGOING, u"5557654", nullptr},     // seven digits: another number
        {pim::IOM_MISSED, u"4321", u"Short"},
        {pim::IOM_OUTGOING, u"43 21", nullptr}, // too short to match but as written
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        pim::CallLogRecord r;
        // The row index is also the time, so a later row is a newer call. That makes "Jo Stranger"
        // newer than "J. Stranger" for the same number.
        r.startTime = Start(int(i));
        r.endTime = r.startTime + kSecond;
        r.direction = calls[i].direction;
        r.number = calls[i].number;
        // A null name leaves the record's name unset, which is not the same as storing an empty
        // one.
        if (calls[i].name)
            r.name = calls[i].name;
        ASSERT_TRUE(pim::AddCallLogRecord(r));
    }
    // The incoming list holds just call 0, which came with "J. Stranger" yet must show "Jo
    // Stranger". That name comes from call 1, a missed call this filter drops, so names have to be
    // settled over the calls before the filter is applied. The outgoing list is calls 5, 3 and 2,
    // and only the last of them shares a number with a named call.
    const struct {
        int filter;
        std::vector<std::u16string> names; // newest first; "" for no name
    } cases[] = {
        {CallLogWhereCondition::All, {u"", u"Short", u"", u"Jo Stranger", u"Jo Stranger", u"Jo Stranger"}},
        {CallLogWhereCondition::Outgoing, {u"", u"", u"Jo Stranger"}},
        {CallLogWhereCondition::Incoming, {u"Jo Stranger"}},
    };
    CallLogDatabase db;
    for (const auto &c : cases) {
        CallLogWhereCondition where;
        where.SetCondition(BString(u"Filter"), Equals, c.filter);
        auto result = db.Select(&where, nullptr);
        std::vector<std::u16string> names;
        for (int i = 0; i < result->GetCount(); ++i) {
            const auto name = result->GetItem(i)->GetName();
            // A missing name becomes an empty string so the whole list can be compared in one
            // step.
            names.emplace_back(name.has_value() ? std::u16string(name.get().view()) : std::u16string());
        }
        EXPECT_EQ(names, c.names) << c.filter;
    }
}

TEST(CallLogDatabaseTest, EntryReadsItsRecord)
{
    pim::CallLogRecord r;
    r.direction = pim::IOM_OUTGOING;
    r.flags = pim::CALLLOG_CONNECTED | pim::CALLLOG_ROAMING;
    r.name = u"Zoë";
    // The entry is built straight from a record, with no database involved, so it shows what the
    // accessors read from the record itself.
    const CallLogContact entry(r);
    EXPECT_TRUE(entry.IOMOutgoingCall());
    EXPECT_FALSE(entry.IOMMissedCall() || entry.IOMIncomingCall());
    // Direction and flags are separate sources. The direction says outgoing, which IOMOutgoingCall
    // reports, but GetOutgoing reads the flags, and only connected and roaming are set there.
    EXPECT_FALSE(entry.GetOutgoing());
    EXPECT_TRUE(entry.GetConnected());
    EXPECT_FALSE(entry.GetEnded());
    EXPECT_TRUE(entry.GetRoaming());
    // The record was given no number, so there is neither a number to show nor one to look a
    // contact up by.
    EXPECT_FALSE(entry.GetNumber().has_value());
    EXPECT_FALSE(entry.GetPoomContact().has_value());
    ASSERT_TRUE(entry.GetName().has_value());
    EXPECT_EQ(entry.GetName().get(), BString(u"Zoë"));
    EXPECT_FALSE(entry.GetStartTime().IsValid());  // a zero file time is no time
}

// The number and name texts are made once per entry: a list reads them each time
// the entry's row comes back, and those reads take no block. Copies of an entry
// read the same texts.
TEST(CallLogDatabaseTest, EntryTextsAreMadeOnceAndReadAgainFreely)
{
    CallLogRoot root;
    struct Case {
        std::optional<std::u16string> number;
        std::optional<std::u16string> name;
    };
    // The rows keep an empty number apart from a missing one, and include a name too long for a
    // string's built-in buffer, where a text made anew would show up as a block.
    const Case cases[] = {
        {u"+351 912 345 678", u"Moreira, Ana"},
        {u"", std::nullopt},
        {std::nullopt, u"A name long enough to need a block of its own"},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        pim::CallLogRecord r;
        r.number = c.number;
        r.name = c.name;
        const CallLogContact entry(r);
        const CallLogContact copy(entry);
        // Turns the service's optional into a standard one without merging "empty" and "no value".
        const auto text = [](const lodrin::optional<BString> &t) {
            return t.has_value() ? std::optional<std::u16string>(std::u16string(t.get().view())) : std::nullopt;
        };
        // These reads also come before the counting below, so a text made on its first read is
        // already there when the count starts.
        for (const CallLogContact *e : {&entry, &copy}) {
            EXPECT_EQ(text(e->GetNumber()), c.number);
            EXPECT_EQ(text(e->GetName()), c.name);
        }
        if (!heapcount::Counting())
            continue; // the sanitizer's heap is not counted
        const long before = heapcount::Blocks();
        // Only has_value is asked here. The helper above builds strings of its own, and their
        // blocks would be counted with the entry's.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(entry.GetNumber().has_value(), c.number.has_value());
            EXPECT_EQ(copy.GetName().has_value(), c.name.has_value());
        }
        EXPECT_EQ(heapcount::Blocks() - before, 0);
    }
}

TEST(CallLogDatabaseTest, ResultOwnsWhatScriptsAdd)
{
    // The result is reference counted, so it is held by an intrusive pointer and not placed on the
    // stack.
    boost::intrusive_ptr<CallLogQueryResult> result(new CallLogQueryResult());
    {
        pim::CallLogRecord r;
        r.note = u"kept";
        const CallLogContact outside(r);
        result->AddItem(outside);
    }  // the record added is gone; the result holds its own copy
    ASSERT_EQ(result->GetCount(), 1);
    EXPECT_EQ(result->GetItem(0)->GetNote().get(), BString(u"kept"));
    // An index equal to the count and a negative one both give null.
    EXPECT_EQ(result->GetItem(1), nullptr);
    EXPECT_EQ(result->GetItem(-1), nullptr);
}

} // namespace
