/*
 * Checks how a mail condition decides on a table row and on a loaded message, and how a sort order
 * decides between two messages. A row holds less than the message does, so its answer may be
 * Undecided as well as Match or NoMatch. Rows are built in memory and need no stored message,
 * while the last test delivers two messages and selects them through the database. Joined
 * conditions, refused field types and comparison by day are covered on rows alone.
 */
#include "services/messaging/MailWhereCondition.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"
#include "services/database/Exception.h"
#include "services/messaging/MailDatabase.h"
#include "services/messaging/MailSortBy.h"
#include "tests/services/messaging/MailTestStore.h"

namespace {

using namespace Trelin::database;
using mailtest::At;
namespace pim = platform::pim;

// Builds a row as the folder's table would give it. A time of 0 does not store a zero: it puts an
// error-tagged property in the delivery column, so a row lacking that property can be tested.
MailRow Row(const char16_t *sender, const char16_t *address, const char16_t *subject, std::uint64_t time)
{
    MailRow row(RowColumnCount);
    row[RowEntryId] = {pim::PR_ENTRYID, pim::PropertyValue::Bytes({1, 2, 3})};
    row[RowSenderName] = {pim::PR_SENDER_NAME_W, pim::PropertyValue::Text(sender)};
    row[RowSenderAddress] = {pim::PR_SENDER_EMAIL_ADDRESS_W, pim::PropertyValue::Text(address)};
    row[RowSubject] = {pim::PR_SUBJECT_W, pim::PropertyValue::Text(subject)};
    row[RowDeliveryTime] = time ? pim::PropValue{pim::PR_MESSAGE_DELIVERY_TIME, pim::PropertyValue::Integer(std::int64_t(time))}
                                : pim::PropValue{pim::ErrorTag(pim::PR_MESSAGE_DELIVERY_TIME), {}};
    row[RowSize] = {pim::PR_CONTENT_LENGTH, pim::PropertyValue::Integer(10)};
    row[RowClass] = {pim::PR_MESSAGE_CLASS_W, pim::PropertyValue::Text(u"IPM.SMStext")};
    row[RowFlags] = {pim::PR_MESSAGE_FLAGS, pim::PropertyValue::Integer(0)};
    row[RowStatus] = {pim::PR_MSG_STATUS, pim::PropertyValue::Integer(0)};
    return row;
}

// Returns a shared pointer because Join takes its operand that way, and the test of joined
// conditions relies on two holders seeing the same object.
std::shared_ptr<MailWhereCondition> Condition(const char16_t *field, Operator op, const char16_t *value)
{
    auto c = std::make_shared<MailWhereCondition>();
    c->SetCondition(Bstrlib::BString(field), op, Bstrlib::BString(value));
    return c;
}

class MailConditionTest : public mailtest::MailStoreTest {};

TEST_F(MailConditionTest, DecidesOnTableRows)
{
    // The address has the form "Ann <+1234>" so that both the whole text and the bare number
    // inside the brackets can be matched against it. The receiver cases get a definite answer only
    // in the receive folder: Equals with the own number +15550000, or DoesNotEqual with another
    // number. The remaining receiver cases must say Undecided and not NoMatch.
    const MailRow row = Row(u"Ann", u"Ann <+1234>", u"hello", At(2, 10, 0));
    struct Case {
        const char *name;
        std::shared_ptr<MailWhereCondition> condition;
        bool inReceiveFolder;
        MatchResult expected;
    } const cases[] = {
        {"equals", Condition(u"Sender", Equals, u"Ann"), true, Match},
        {"field name case", Condition(u"sender", Equals, u"Ann"), true, Match},
        {"value case counts", Condition(u"Sender", Equals, u"ann"), true, NoMatch},
        {"does not equal", Condition(u"Sender", DoesNotEqual, u"Bob"), true, Match},
        {"does not equal itself", Condition(u"Sender", DoesNotEqual, u"Ann"), true, NoMatch},
        {"less", Condition(u"Sender", LT, u"Anna"), true, Match},
        {"greater or equal", Condition(u"Sender", GTE, u"Ann"), true, Match},
        {"greater", Condition(u"Sender", GT, u"Ann"), true, NoMatch},
        {"like never", Condition(u"Subject", Like, u"hello"), true, NoMatch},
        {"subject of the row", Condition(u"Subject", Equals, u"hello"), true, Match},
        {"raw address", Condition(u"SenderAddress", Equals, u"+1234"), true, Match},
        {"whole address", Condition(u"SenderAddress", Equals, u"Ann <+1234>"), true, Match},
        {"receiver own number", Condition(u"Receiver", Equals, u"+15550000"), true, Match},
        {"receiver other", Condition(u"Receiver", Equals, u"+1234"), true, Undecided},
        {"receiver not own number", Condition(u"Receiver", DoesNotEqual, u"+15550000"), true, Undecided},
        {"receiver not other", Condition(u"Receiver", DoesNotEqual, u"+1234"), true, Match},
        {"receiver outside inbox", Condition(u"Receiver", Equals, u"+15550000"), false, Undecided},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.condition->IsMatch(row, c.inReceiveFolder), c.expected) << c.name;
}

TEST_F(MailConditionTest, JoinsLeftToRightAndStopsWhenUndecided)
{
    const MailRow row = Row(u"Ann", u"+1234", u"hello", At(2, 10, 0));
    // The Or part would match Ann, but the first part is Undecided for +99, and that answer stands
    // for the whole chain without the second part being used.
    auto undecided = Condition(u"Receiver", Equals, u"+99");
    undecided->Join(Or, Condition(u"Sender", Equals, u"Ann"));
    EXPECT_EQ(undecided->IsMatch(row, true), Undecided) << "undecided ends the chain under Or";

    // Traced from the left: Bob fails, Or Ann matches, And "bye" fails against the subject
    // "hello", so the last part turns the match into NoMatch.
    auto orChain = Condition(u"Sender", Equals, u"Bob");
    orChain->Join(Or, Condition(u"Sender", Equals, u"Ann"));
    orChain->Join(And, Condition(u"Subject", Equals, u"bye"));
    EXPECT_EQ(orChain->IsMatch(row, true), NoMatch) << "(Bob or Ann) and bye";

    // Evaluating every part from the left would give (no and yes) or yes, a match. NoMatch shows
    // that the failed And stops the chain, so the order of Join calls changes the result.
    auto andChain = Condition(u"Sender", Equals, u"Bob");
    andChain->Join(And, Condition(u"Sender", Equals, u"Ann"));
    andChain->Join(Or, Condition(u"Subject", Equals, u"hello"));
    EXPECT_EQ(andChain->IsMatch(row, true), NoMatch) << "a failed And ends the chain before the Or";

    // SetCondition is never called here, so the joined "Nobody" condition, which would fail, is
    // not consulted.
    MailWhereCondition joinsOnly;
    joinsOnly.Join(And, Condition(u"Sender", Equals, u"Nobody"));
    EXPECT_EQ(joinsOnly.IsMatch(row, true), Match) << "without a comparer everything matches";

    // The clone is taken while the joined part still asks for Ann. Changing that part to Bob
    // afterwards reaches the chain through the shared pointer, so it matches Bob's row, while the
    // clone still asks for Ann and does not.
    auto joined = Condition(u"Sender", Equals, u"Ann");
    auto chain = Condition(u"Subject", Equals, u"bye");
    chain->Join(And, joined);
    auto copy = chain->Clone();
    joined->SetCondition(Bstrlib::BString(u"Sender"), Equals, Bstrlib::BString(u"Bob"));
    const MailRow bob = Row(u"Bob", u"", u"bye", 0);
    EXPECT_EQ(chain->IsMatch(bob, true), Match) << "a joined condition is shared";
    EXPECT_EQ(copy->IsMatch(bob, true), NoMatch) << "a clone copies every joined condition";
}

TEST_F(MailConditionTest, RefusesWhatMailHasNot)
{
    // An int or bool value is refused as soon as it is set, whatever the field. A string or date
    // set on a field of the wrong kind is accepted and throws only when IsMatch compares it, as
    // the later cases show.
    MailWhereCondition c;
    try {
        c.SetCondition(Bstrlib::BString(u"Size"), Equals, 5);
        FAIL();
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(platform::text::ToUtf8(e.GetMessage().view()), "There are no int properties on Mail Messages");
        // The line an exception carries is compared as a fixed number, so it is part of the
        // expected result just like the message.
        EXPECT_EQ(e.GetLine(), 224);
    }
    try {
        c.SetCondition(Bstrlib::BString(u"Unread"), Equals, true);
        FAIL();
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(platform::text::ToUtf8(e.GetMessage().view()), "There are no bool properties on Mail Messages");
        EXPECT_EQ(e.GetLine(), 229);
    }
    const MailRow row = Row(u"Ann", u"+1", u"s", At(1, 1, 0));
    try {
        Condition(u"DeliveryTime", Equals, u"2026")->IsMatch(row, true);
        FAIL();
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(platform::text::ToUtf8(e.GetMessage().view()), "Attempted to compare a non-string field to a string");
    }
    MailWhereCondition date;
    date.SetCondition(Bstrlib::BString(u"Subject"), Equals, boost::gregorian::date(2026, 12, 1));
    try {
        date.IsMatch(row, true);
        FAIL();
    } catch (const Trelin::Exception &e) {
        EXPECT_EQ(platform::text::ToUtf8(e.GetMessage().view()), "Attempted to compare a non-time field to a time");
        EXPECT_EQ(e.GetLine(), 165);
    }
}

TEST_F(MailConditionTest, ComparesDeliveryDays)
{
    // One minute before midnight still equals day 2, so the time of day plays no part in the
    // comparison. Day 2 is therefore below 3, above 1 and not at most 1.
    const MailRow row = Row(u"Ann", u"+1", u"s", At(2, 23, 59));
    const MailRow none = Row(u"Ann", u"+1", u"s", 0);
    struct Case {
        Operator op;
        int day;
        MatchResult onRow;
    } const cases[] = {{Equals, 2, Match}, {DoesNotEqual, 2, NoMatch}, {LT, 3, Match}, {GT, 1, Match},
                       {LTE, 1, NoMatch},  {GTE, 2, Match},          {Like, 2, NoMatch}};
    for (const Case &c : cases) {
        MailWhereCondition date;
        date.SetCondition(Bstrlib::BString(u"DeliveryTime"), c.op, boost::gregorian::date(2026, 12, c.day));
        EXPECT_EQ(date.IsMatch(row, true), c.onRow) << int(c.op) << " " << c.day;
    }
    // File times count from 1601-01-01, so a time of zero falls on that day; the row here has no
    // delivery time at all and is treated the same way.
    MailWhereCondition epoch;
    epoch.SetCondition(Bstrlib::BString(u"DeliveryTime"), Equals, boost::gregorian::date(1601, 1, 1));
    EXPECT_EQ(epoch.IsMatch(none, true), Match) << "a missing time counts as 1601-01-01";
}

TEST_F(MailConditionTest, LoadedMessagesDecideAndSort)
{
    // The later message is delivered first, so an unsorted select, which keeps store order, gives
    // banana at index 0 and apple at index 1. Store order and time order differ on purpose.
    Sms(u"+1111", u"banana", At(2, 9, 0));
    Sms(u"+2222", u"apple", At(1, 9, 0));
    Trelin::database::MailDatabase db(u"SMS", log);
    auto all = db.SelectMail(nullptr, nullptr);
    ASSERT_EQ(all->GetCount(), 2);
    MailMessage &banana = *all->GetMessage(0);
    MailMessage &apple = *all->GetMessage(1);

    // A loaded message knows its receiver, so DoesNotEqual with the own number is a plain NoMatch
    // here, where a row could only answer Undecided.
    EXPECT_EQ(Condition(u"Receiver", Equals, u"+15550000")->IsMatch(banana), Match);
    EXPECT_EQ(Condition(u"Receiver", DoesNotEqual, u"+15550000")->IsMatch(banana), NoMatch);
    EXPECT_EQ(Condition(u"Subject", DoesNotEqual, u"apple")->IsMatch(banana), Match) << "by body text";
    EXPECT_EQ(Condition(u"Subject", Like, u"banana")->IsMatch(banana), NoMatch);

    // Each pair is compared both ways round. An unknown field gives the same answer for both
    // orders, true ascending and false descending, and field names ignore case, as "deliverytime"
    // shows.
    struct Case {
        const char16_t *field;
        SortDirection direction;
        bool appleBeforeBanana;
        bool bananaBeforeApple;
    } const cases[] = {
        {u"Subject", Ascending, true, false},      {u"Subject", Descending, false, true},
        {u"DeliveryTime", Ascending, true, false}, {u"deliverytime", Descending, false, true},
        {u"Sender", Ascending, false, true},       {u"Unknown", Ascending, true, true},
        {u"Unknown", Descending, false, false},    {u"Size", Ascending, true, false},
    };
    for (const Case &c : cases) {
        MailSortBy sort;
        sort.SORTBY(Bstrlib::BString(c.field), c.direction);
        EXPECT_EQ(sort.Compare(apple, banana), c.appleBeforeBanana) << platform::text::ToUtf8(c.field);
        EXPECT_EQ(sort.Compare(banana, apple), c.bananaBeforeApple) << platform::text::ToUtf8(c.field);
    }
    // Comparing a message with itself gives the answer for equal keys. It is true when descending,
    // so Compare is a rule for placing items and not the strict ordering that std::sort requires.
    MailSortBy same;
    same.SORTBY(Bstrlib::BString(u"Subject"), Ascending);
    EXPECT_FALSE(same.Compare(apple, apple)) << "an equal key goes after its equals ascending";
    same.SORTBY(Bstrlib::BString(u"Subject"), Descending);
    EXPECT_TRUE(same.Compare(apple, apple)) << "and before them descending";
}

} // namespace
