// Scripts building query conditions and sort orders: the form of SetCondition
// chosen by the value, joins through shared handles, sort directions, and the
// out-parameter cell.
#include "foundation/OutParam.h"
#include "foundation/SwigBinding.h"
#include "services/database/ISortBy.h"
#include "services/database/IWhereCondition.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;
using namespace Trelin::database;
using boost::gregorian::date;

// Notes every call as "<form> <field> <operator> <value>".
class RecordingCondition : public IWhereCondition {
public:
    // The four overloads differ in the word they note first, which is how a test sees the form the
    // binding picked. Operators are noted as their numbers.
    void SetCondition(const BString &field, Operator op, bool value) override
    {
        calls.push_back("bool " + Narrow(field) + " " + std::to_string(op) + (value ? " true" : " false"));
    }
    void SetCondition(const BString &field, Operator op, int value) override
    {
        calls.push_back("int " + Narrow(field) + " " + std::to_string(op) + " " + std::to_string(value));
    }
    // The date is packed into one number, year * 10000 + month * 100 + day, so 12 December 2026
    // becomes 20261212.
    void SetCondition(const BString &field, Operator op, const boost::gregorian::date &value) override
    {
        calls.push_back("date " + Narrow(field) + " " + std::to_string(op) + " " + std::to_string(int(value.year()) * 10000 + int(value.month()) * 100 + int(value.day())));
    }
    // The brackets make an empty value visible: it is noted as [] and cannot be mistaken for a
    // missing one.
    void SetCondition(const BString &field, Operator op, const BString &value) override
    {
        calls.push_back("string " + Narrow(field) + " " + std::to_string(op) + " [" + Narrow(value) + "]");
    }
    // The handle arrives by reference and is not stored, so use_count() shows the owners during
    // the call without one added by this class.
    void Join(BooleanOperator op, const std::shared_ptr<IWhereCondition> &other) override
    {
        calls.push_back("join " + std::to_string(op));
        joinedOwners = other.use_count();
        joined = other.get();
    }
    std::vector<std::string> calls;
    long joinedOwners = 0;
    // Kept for comparing identity only. It owns nothing, so it is good just as long as the test
    // holds the joined condition.
    IWhereCondition *joined = nullptr;
};

TEST(QueryConditionBindingTest, TheValueChoosesTheForm)
{
    testsupport::CoreScriptState state;
    RecordingCondition condition;
    state.Set("condition", &condition, IWhereCondition::s_pvSwigType);
    // Booleans and numbers pick their own forms, and 7.9 loses its fraction to become 7. The text
    // '0123' reads as a number, so it takes the int form as 123, while 'Ann%' stays a string.
    // Neither nil nor a table is an error: both arrive as an empty string.
    EXPECT_EQ(state.Run("condition:SetCondition('Favorite', Operator_Equals, true)\n"
                        "condition:SetCondition('Age', Operator_GT, 5)\n"
                        "condition:SetCondition('Age', Operator_LTE, 7.9)\n"
                        "condition:SetCondition('Number', Operator_Like, '0123')\n"
                        "condition:SetCondition('Name', Operator_Like, 'Ann%')\n"
                        "condition:SetCondition('Name', Operator_DoesNotEqual, nil)\n"
                        "condition:SetCondition('Name', Operator_Equals, {})\n"),
              "");
    const date today(2026, 12, 12);
    // The script borrows the address of the local date. The cast is there because the date is
    // const and Set is given a plain pointer.
    state.Set("day", const_cast<date *>(&today), lodrin::swig::Type<date>::descriptor);
    EXPECT_EQ(state.Run("condition:SetCondition('Birthday', Operator_GTE, day)"), "");
    // The noted numbers follow the operators used above: Equals 0, DoesNotEqual 1, Like 2, GT 4,
    // LTE 5, GTE 6. A change to the enumeration's values would show here.
    EXPECT_EQ(condition.calls, (std::vector<std::string>{
                                   "bool Favorite 0 true", "int Age 4 5", "int Age 5 7", "int Number 2 123",
                                   "string Name 2 [Ann%]", "string Name 1 []", "string Name 0 []",
                                   "date Birthday 6 20261212"}));
    // The condition itself counts as an argument, so the forms take four. This call passes three
    // and the next one five, and neither finds a form.
    EXPECT_EQ(state.Run("condition:SetCondition('Name', Operator_Equals)"),
              "No matching function for overloaded 'IWhereCondition_SetCondition'");
    EXPECT_EQ(state.Run("condition:SetCondition('Name', 0, 1, 2)"),
              "No matching function for overloaded 'IWhereCondition_SetCondition'");
}

TEST(QueryConditionBindingTest, JoinsTakeASharedHandle)
{
    testsupport::CoreScriptState state;
    RecordingCondition condition;
    auto other = std::make_shared<RecordingCondition>();
    std::shared_ptr<IWhereCondition> handle = other;
    state.Set("condition", &condition, IWhereCondition::s_pvSwigType);
    // The script's value points at the shared_ptr variable and not at the condition, so "handle"
    // must stay in scope while scripts use it.
    state.Set("handle", &handle, lodrin::swig::Type<std::shared_ptr<IWhereCondition>>::descriptor);
    state.Set("plain", other.get(), IWhereCondition::s_pvSwigType);
    EXPECT_EQ(state.Run("condition:Join(BooleanOperator_Or, handle)"), "");
    EXPECT_EQ(condition.calls, std::vector<std::string>{"join 1"});
    EXPECT_EQ(condition.joined, other.get());
    // The three owners are "other", "handle" and the copy that lives for the length of the call.
    EXPECT_EQ(condition.joinedOwners, 3) << "the call holds a copy of the handle";
    // "plain" wraps the same object, but as a bare pointer it carries no ownership to share, so
    // the join refuses it.
    EXPECT_EQ(state.Run("condition:Join(BooleanOperator_And, plain)"), "Invalid argument 3");
}

TEST(QueryConditionBindingTest, SortOrdersAndTheOutParameter)
{
    testsupport::CoreScriptState state;
    ISortBy sort;
    state.Set("sort", &sort, ISortBy::s_pvSwigType);
    EXPECT_EQ(state.Run("sort:SORTBY('LastName', SortDirection_Descending)"), "");
    EXPECT_EQ(sort.GetSortText(), BString(u"LastName"));
    EXPECT_EQ(sort.GetDirection(), Descending);

    bool flag = false;
    // The cell holds the address of "flag", so the script's assignment to cell.value writes
    // straight into the C++ variable and get() reads it from there.
    out_param<bool> cell(&flag);
    state.Set("cell", &cell, out_param<bool>::s_pvSwigType);
    EXPECT_EQ(state.Run("cell.value = true"), "");
    EXPECT_TRUE(flag);
    EXPECT_EQ(state.Eval("cell:get()"), "true");
    EXPECT_EQ(state.Eval("swig_type(cell)"), "out_param< bool > *");
}

} // namespace
