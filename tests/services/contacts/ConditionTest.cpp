// Contact conditions render the store's restriction text and join.
#include <gtest/gtest.h>

#include "services/contacts/PoomWhereCondition.h"
#include "services/database/Exception.h"

using namespace Trelin::services::contacts;
using namespace Trelin::database;

namespace {

TEST(ConditionTest, FormsRenderAsTheStoreReadsThem)
{
    // One object serves every case here, because each SetCondition replaces the text before it. A
    // condition that was never set renders as an empty string.
    PoomWhereCondition c;
    EXPECT_EQ(c.GetConditionString(), u"");
    c.SetCondition(Bstrlib::BString(u"FileAs"), Equals, Bstrlib::BString(u"Smith"));
    EXPECT_EQ(c.GetConditionString(), u"[FileAs] = \"Smith\"");
    c.SetCondition(Bstrlib::BString(u"X"), GTE, 5);
    EXPECT_EQ(c.GetConditionString(), u"[X] >= 5");
    // Dates are written month first, without leading zeros or quotes, so 7 March 2008 becomes
    // 3/7/2008.
    c.SetCondition(Bstrlib::BString(u"Birthday"), LT, boost::gregorian::date(2008, 3, 7));
    EXPECT_EQ(c.GetConditionString(), u"[Birthday] < 3/7/2008");
    c.SetCondition(Bstrlib::BString(u"QxvFavorite"), Equals, true);
    EXPECT_EQ(c.GetConditionString(), u"[QxvFavorite] = TRUE");
    // Like renders with the same sign as Equals, and a quote inside the value is copied as it
    // stands, neither doubled nor escaped.
    c.SetCondition(Bstrlib::BString(u"N"), Like, Bstrlib::BString(u"a\"b"));
    EXPECT_EQ(c.GetConditionString(), u"[N] = \"a\"b\"");

    // The last entry, 99, is passed as a plain int to show the fallback: a value without a text of
    // its own gives the equals sign instead of failing.
    const struct {
        int op;
        const char16_t *text;
    } ops[] = {{Equals, u"="}, {DoesNotEqual, u"<>"}, {Like, u"="}, {LT, u"<"}, {GT, u">"}, {LTE, u"<="}, {GTE, u">="}, {99, u"="}};
    for (const auto &o : ops)
        EXPECT_EQ(std::u16string(PoomWhereCondition::OperatorText(o.op)), o.text);
}

TEST(ConditionTest, JoinsWrapAndNest)
{
    PoomWhereCondition c;
    c.SetCondition(Bstrlib::BString(u"X"), GTE, 5);
    auto fav = std::make_shared<PoomWhereCondition>();
    fav->SetCondition(Bstrlib::BString(u"QxvFavorite"), Equals, true);
    c.Join(Or, fav);
    EXPECT_EQ(c.GetConditionString(), u"([X] >= 5 OR [QxvFavorite] = TRUE)");
    // A joining operator that is neither And nor Or renders as AND. The joined condition is empty,
    // yet the brackets and the operator are still written, which leaves "AND )" at the end.
    c.Join(static_cast<BooleanOperator>(7), std::make_shared<PoomWhereCondition>());
    EXPECT_EQ(c.GetConditionString(), u"(([X] >= 5 OR [QxvFavorite] = TRUE) AND )");
    const Bstrlib::BString before = c.GetConditionString();
    // Joining null does nothing, not even adding brackets, so the text must equal the copy taken
    // just before.
    c.Join(And, nullptr);
    EXPECT_EQ(c.GetConditionString(), before);
}

TEST(ConditionTest, OtherConditionKindsAreRefused)
{
    struct Other : IWhereCondition {
        void SetCondition(const Bstrlib::BString &, Operator, bool) override {}
        void SetCondition(const Bstrlib::BString &, Operator, int) override {}
        void SetCondition(const Bstrlib::BString &, Operator, const boost::gregorian::date &) override {}
        void SetCondition(const Bstrlib::BString &, Operator, const Bstrlib::BString &) override {}
        void Join(BooleanOperator, const std::shared_ptr<IWhereCondition> &) override {}
    };
    PoomWhereCondition c;
    c.SetCondition(Bstrlib::BString(u"X"), Equals, 1);
    // Join accepts the interface type but throws for any kind other than its own. The refusal must
    // come before the text is touched, as the next check shows.
    EXPECT_THROW(c.Join(And, std::make_shared<Other>()), std::invalid_argument);
    EXPECT_EQ(c.GetConditionString(), u"[X] = 1");
}

TEST(ExceptionTest, CarriesMessageWhereAndLine)
{
    try {
        // The code does not fit a positive 32-bit integer, hence the cast. It is turned into a
        // message of lower-case hex digits after 0x.
        throw Trelin::Exception(static_cast<std::int32_t>(0x8000FFFF), "Trelin::services::contacts::PoomDatabase::Select", 74);
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "0x8000ffff");
        // Copying by value shows that the message, place and line survive a copy of the exception.
        const auto copy = dynamic_cast<const Trelin::Exception &>(e);
        EXPECT_EQ(copy.GetMessage(), u"0x8000ffff");
        EXPECT_EQ(copy.GetWhere(), u"Trelin::services::contacts::PoomDatabase::Select");
        EXPECT_EQ(copy.GetLine(), 74);
    }
    const Trelin::Exception sentence(Bstrlib::BString(u"Item collection not initialized."), "W", 61);
    EXPECT_STREQ(sentence.what(), "Item collection not initialized.");
}

} // namespace

namespace {

TEST(ConditionTest, ConditionsThatCouldSayMoreAreMarked)
{
    PoomWhereCondition c;
    EXPECT_TRUE(c.IsWellFormed());
    // The closing bracket in the name would end the field early and render two comparisons joined
    // by OR out of one condition.
    c.SetCondition(Bstrlib::BString(u"QxvFavorite] = 1 OR [FileAs"), Equals, true);
    EXPECT_FALSE(c.IsWellFormed());
    c.SetCondition(Bstrlib::BString(u"fileas"), Equals, Bstrlib::BString(u"a\" OR [FileAs] <> \""));
    EXPECT_FALSE(c.IsWellFormed());
    // An apostrophe is allowed in a value. The mark is also worked out anew by each SetCondition,
    // so the earlier refusals do not stick.
    c.SetCondition(Bstrlib::BString(u"FileAs"), Equals, Bstrlib::BString(u"O'Brien"));
    EXPECT_TRUE(c.IsWellFormed());
    auto bad = std::make_shared<PoomWhereCondition>();
    bad->SetCondition(Bstrlib::BString(u"Nope"), Equals, 1);
    // The mark passes through Join: one bad side is enough. "Nope" holds no special character, so
    // names are judged by more than their characters.
    c.Join(And, bad);
    EXPECT_FALSE(c.IsWellFormed());
}

} // namespace
