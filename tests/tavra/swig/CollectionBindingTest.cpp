// The script faces of observable collections: counts, the five change events
// and the engine's vectors of numbers, strings and script values.
#include "tavra/include/VectorNotify.h"
#include "tests/tavra/swig/ListScriptFixture.h"

#include <gtest/gtest.h>

namespace {

// Run hands back the script's error text, so an empty string means the chunk succeeded. Eval gives
// an expression's value as text, and Object reaches the C++ object behind a script global.
class CollectionBindingTest : public listscript::ListScriptFixture {
protected:
    // Each vector class, with a value its push_back takes.
    struct Kind {
        const char *vector;
        // Lua source pasted into the script as it stands, so the string value carries its own
        // quotes.
        const char *value;
    };
    static constexpr Kind kKinds[] = {{"VectorNotifyint", "7"}, {"VectorNotifystring", "'seven'"},
                                      {"VectorNotifyLuaObject", "{7}"}};
};

TEST_F(CollectionBindingTest, ChangesRaiseTheirEventsWithStartAndCount)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.vector);
        // ItemsAdded's handler gets start and count. ItemsRemoved is connected with an extra
        // table, which arrives as the handler's first argument, ahead of start and count. The
        // pushes start at 0, 1 and 2, pop_back takes index 2, insert puts one at 0, and remove(1)
        // takes the second of three, leaving two.
        ASSERT_EQ(Run(std::string("v = ") + kind.vector + "() log = {}\n"
                      "v.ItemsAdded:connect(function(s, c) log[#log + 1] = 'add ' .. s .. ' ' .. c end)\n"
                      "v.ItemsRemoved:connect(function(t, s, c) log[#log + 1] = t.name .. ' ' .. s .. ' ' .. c end,"
                      " {name = 'remove'})\n"
                      "for i = 1, 3 do v:push_back(" + kind.value + ") end\n"
                      "v:pop_back() v:insert(0, " + kind.value + ") v:remove(1)\n"
                      "text = table.concat(log, ', ')"),
                  "");
        EXPECT_EQ(Eval("text"), "add 0 1, add 1 1, add 2 1, remove 2 1, add 0 1, remove 1 1");
        EXPECT_EQ(Eval("v:GetCount()"), "2");
    }
}

TEST_F(CollectionBindingTest, BadIndexesAreScriptErrorsThatChangeNothing)
{
    // The handlers are connected after the first push_back, so that element's event is not counted
    // in fired.
    ASSERT_EQ(Run("v = VectorNotifyint() v:push_back(1) fired = 0\n"
                  "v.ItemsAdded:connect(function() fired = fired + 1 end)\n"
                  "v.ItemsRemoved:connect(function() fired = fired + 1 end)"),
              "");
    EXPECT_EQ(Run("v:insert(2, 5)"), "VectorNotifyint_insert: index 2 is outside the collection of 1 elements");
    EXPECT_EQ(Run("v:insert(-1, 5)"), "VectorNotifyint_insert: index -1 is outside the collection of 1 elements");
    EXPECT_EQ(Run("v:remove(1)"), "VectorNotifyint_remove: index 1 is outside the collection of 1 elements");
    // The chunk stops at its second call: remove(0) empties the vector and raises the one event
    // counted below, then pop_back fails without raising another.
    EXPECT_EQ(Run("v:remove(0) v:pop_back()"), "VectorNotifyint_pop_back: the vector is empty");
    EXPECT_EQ(Eval("fired"), "1");
    EXPECT_EQ(Eval("v:GetCount()"), "0");
}

TEST_F(CollectionBindingTest, EventsAreReadOnlyAndFoundThroughTheBases)
{
    ASSERT_EQ(Run("v = VectorNotifystring()"), "");
    EXPECT_EQ(Run("v.ItemsAdded = 1"), "Attempt to set immutable variable: ItemsAdded");
    for (const char *event : {"ItemsAdded", "ItemsRemoved", "ItemsReplaced", "ItemsMoved", "CollectionReset"})
        EXPECT_EQ(Eval(std::string("swig_type(v.") + event + ")"), "lodrin::detail::ILuaEvent *") << event;
    EXPECT_EQ(Eval("swig_type(v)"), "VectorNotify<string > *");
    EXPECT_EQ(Eval("v:GetCount()"), "0");
    // Reading an unknown member gives nil rather than a script error.
    EXPECT_EQ(Eval("v.NoSuchMember"), "nil");
}

TEST_F(CollectionBindingTest, NilStringsAreEmptyAndElementsAreDependentHandles)
{
    ASSERT_EQ(Run("v = VectorNotifystring() v:push_back(nil)"), "");
    // A borrowed pointer that takes no reference, so it is good only while some script handle
    // keeps the collection alive.
    auto *vector = Object<VectorNotify<Bstrlib::BString>>("v");
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetItem(0)->length(), 0);
    EXPECT_EQ(Eval("swig_type(v:GetItem(0))"), "string *");
    EXPECT_EQ(Eval("v:GetItem(5)"), "nil");
    EXPECT_EQ(Eval("swig_equals(v:GetItem(0), v:GetItem(0))"), "true");

    // An element handle keeps its collection alive.
    ASSERT_EQ(Run("item = v:GetItem(0) v = nil"), "");
    Collect();
    // With v gone, the one remaining reference belongs to item; without it this read would touch a
    // destroyed collection.
    EXPECT_EQ(vector->GetRefCount(), 1);
    ASSERT_EQ(Run("item = nil"), "");
    // That was the last reference, so vector must not be used from here on.
    Collect();
}

TEST_F(CollectionBindingTest, ScriptValuesLiveAsLongAsTheirElements)
{
    // The weak table does not keep t alive, and t is cleared, so the vector's element is the only
    // thing that can carry the value through the collection. Once the element is removed, the weak
    // entry turns to nil.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                  "v = VectorNotifyLuaObject() local t = {} weak[1] = t v:push_back(t) t = nil"),
              "");
    Collect();
    EXPECT_EQ(Eval("weak[1] ~= nil"), "true");
    ASSERT_EQ(Run("v:remove(0)"), "");
    Collect();
    EXPECT_EQ(Eval("weak[1]"), "nil");
}

TEST_F(CollectionBindingTest, AVectorHandleHoldsOneReference)
{
    ASSERT_EQ(Run("v = VectorNotifyint()"), "");
    bool owned = false;
    auto *vector = Object<VectorNotify<int>>("v", &owned);
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_EQ(vector->GetRefCount(), 1);
    // This takes a second reference and must come before v is cleared, or the object would go with
    // its handle. Collecting the handle then brings the count from 2 back to 1.
    boost::intrusive_ptr<VectorNotify<int>> kept(vector);
    ASSERT_EQ(Run("v = nil"), "");
    Collect();
    EXPECT_EQ(kept->GetRefCount(), 1);
}

} // namespace
