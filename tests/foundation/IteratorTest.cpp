/*
 * Tests for walking a std::map of pointers in key order, first with a plain C++ cursor, then with
 * the reference-counted iterator that scripts hold, and for a collection that stores pointers
 * without owning them. The script tests share one static module, open it in a new Lua state for
 * each test and publish an iterator as the global "it". Lua snippets then drive the walk, and
 * their results come back as text. The maps and pages are locals of each test, and the iterators
 * point into them, so they have to live as long as the walk.
 */
#include "foundation/LUAMapIterator.h"
#include "foundation/LUAMapIteratorBinding.h"
#include "foundation/MapCursor.h"
#include "foundation/SimplePtrCollection.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Bstrlib::BString;
using lodrin::MapCursor;

struct Page {
    int tag;
    int GetTag() const { return tag; }
};

// Collects keys from the cursor's present position to the end. The MoveNext that returns false
// leaves the cursor before the first element again, so a second call on the same cursor gives the
// full list once more.
template <class Map>
std::vector<typename Map::key_type> Walk(MapCursor<Map> &cursor)
{
    std::vector<typename Map::key_type> keys;
    while (cursor.MoveNext())
        keys.push_back(*cursor.GetKey());
    return keys;
}

TEST(MapCursorTest, WalksInKeyOrderAndStartsOverAfterTheEnd)
{
    Page a{1}, b{2}, c{3};
    std::map<int, Page *> pages{{30, &c}, {10, &a}, {20, &b}};
    auto *cursor = new MapCursor<std::map<int, Page *>>(pages);
    // A new cursor stands before the first element, so there is no key until MoveNext succeeds.
    EXPECT_EQ(cursor->GetKey(), nullptr);
    EXPECT_EQ(Walk(*cursor), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(cursor->GetValuePointer(), nullptr);
    // Past the last is before the first.
    ASSERT_TRUE(cursor->MoveNext());
    EXPECT_EQ(*cursor->GetKey(), 10);
    EXPECT_EQ(*cursor->GetValuePointer(), &a);
    // The cursor stands on 10 here. Without the Reset the next walk would begin at 20, because
    // Walk moves before it reads.
    EXPECT_TRUE(cursor->Reset());
    EXPECT_EQ(Walk(*cursor), (std::vector<int>{10, 20, 30}));
    // The cursor is on the heap so that it can be deleted through its base, which needs a virtual
    // destructor there. The map keeps its entries.
    lodrin::MapCursorBase *base = cursor;
    delete base;
    EXPECT_EQ(pages.size(), 3u);
}

TEST(MapCursorTest, EmptyAndSingleElementMaps)
{
    std::map<BString, Page *> empty;
    MapCursor<std::map<BString, Page *>> none(empty);
    EXPECT_FALSE(none.Reset());
    EXPECT_FALSE(none.MoveNext());
    // An empty map stays at false, unlike a filled one, where the call after the false starts
    // over.
    EXPECT_FALSE(none.MoveNext());

    Page p{7};
    std::map<BString, Page *> one{{BString(u"home"), &p}};
    MapCursor<std::map<BString, Page *>> cursor(one);
    EXPECT_TRUE(cursor.MoveNext());
    EXPECT_EQ(*cursor.GetKey(), BString(u"home"));
    // With one element the results alternate: true on it, false past it, true on it again.
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_TRUE(cursor.MoveNext());
}

TEST(LUAMapIteratorTest, WalksTheLiveMapAndCountsReferences)
{
    Page a{1}, b{2};
    std::map<int, Page *> pages{{2, &b}};
    auto iterator = lodrin::MakeMapIterator(pages);
    EXPECT_EQ(iterator->GetRefCount(), 1);
    EXPECT_EQ(iterator->GetKey(), nullptr);
    EXPECT_EQ(iterator->GetValue(), nullptr);
    pages[1] = &a;  // the walk sees the map as it is now
    EXPECT_EQ(iterator->GetCount(), 2);
    // Key 1 was inserted after the iterator was made and sorts before 2, so the walk meets it
    // first.
    ASSERT_TRUE(iterator->Next());
    EXPECT_EQ(*iterator->GetKey(), 1);
    EXPECT_EQ(iterator->GetValue(), &a);
    ASSERT_TRUE(iterator->Next());
    EXPECT_EQ(iterator->GetValue(), &b);
    EXPECT_FALSE(iterator->Next());
    EXPECT_EQ(iterator->GetValue(), nullptr);
    EXPECT_TRUE(iterator->First());
    EXPECT_EQ(iterator->GetKey(), nullptr);

    std::map<int, Page *> empty;
    auto none = lodrin::MakeMapIterator(empty);
    EXPECT_FALSE(none->First());
    EXPECT_FALSE(none->Next());
    EXPECT_EQ(none->GetCount(), 0);
}

// The items of a collection count how often they are destroyed.
struct Item {
    explicit Item(int &destroyed) : destroyed(destroyed) {}
    ~Item() { ++destroyed; }
    int &destroyed;
};

TEST(SimplePtrCollectionTest, HoldsPointersWithoutOwningThem)
{
    int destroyed = 0;
    Item first(destroyed), second(destroyed), third(destroyed);
    int added = 0;
    {
        boost::intrusive_ptr<Trelin::SimplePtrCollection<Item>> items(new Trelin::SimplePtrCollection<Item>);
        items->ItemsAdded.Connect(&added, [](int *count, int, int) { ++*count; });
        EXPECT_EQ(items->GetCount(), 0);
        EXPECT_EQ(items->GetItem(0), nullptr);
        items->Append(&first);
        items->Append(&second);
        items->Append(&third);
        EXPECT_EQ(items->GetCount(), 3);
        EXPECT_EQ(items->GetItem(0), &first);
        EXPECT_EQ(items->GetItem(2), &third);
        // With three items the valid indexes are 0 to 2; an index outside them on either side
        // gives null.
        EXPECT_EQ(items->GetItem(3), nullptr);
        EXPECT_EQ(items->GetItem(-1), nullptr);
        ICollectionNotify &notify = *items;
        EXPECT_EQ(notify.GetCount(), 3);
    }
    // The handler was connected before the three appends, so 0 shows that Append does not raise
    // ItemsAdded.
    EXPECT_EQ(added, 0);
    // The collection is gone while the items still live in the outer scope, so a count above 0
    // would mean that it deleted them.
    EXPECT_EQ(destroyed, 0);
}

// ---- the script face ----

using PageIterator = lodrin::ILUAMapIterator<int, Page>;
using PageIteratorBinding = lodrin::swig::MapIteratorBinding<int, Page>;

// A function-local static is built on first use, so the module exists when the initialiser of
// s_page asks for it, before any test runs.
lodrin::swig::Module &IteratorModule()
{
    static lodrin::swig::Module module("iteratortest");
    return module;
}

// Scripts need this binding to call GetTag on the page that GetValue returns.
const lodrin::swig::ClassBinding<Page> s_page(IteratorModule(), {
    .name = "Page",
    .pretty = "Trelin::Page *",
    .methods = {{"GetTag", lodrin::swig::Method<&Page::GetTag>}},
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

class IteratorScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before Open, so the state sees the iterator class. The second string is the type
        // name that swig_type reports.
        PageIteratorBinding::Bind(IteratorModule(), "ILUAMapIteratorIntPage",
                                  "lodrin::ILUAMapIterator<int,Trelin::Page > *|ILUAMapIteratorIntPage *");
        L = platform::script::NewState();
        IteratorModule().Open(L);
    }
    void TearDown() override
    {
        if (L)
            platform::script::Close(L);
    }

    // The script value holds a reference of its own, so a caller that keeps its pointer sees a
    // count of 2. lua_setglobal pops the value, which leaves the stack as it was.
    void Publish(const boost::intrusive_ptr<PageIterator> &iterator)
    {
        PageIteratorBinding::Push(L, iterator);
        lua_setglobal(L, "it");
    }
    // Evaluates an expression and gives its value as text, so nil and booleans can be compared as
    // strings: "it:First()" runs as "return tostring(it:First())". A failure comes back as "error:
    // " and the message. The text is copied before the pop, because Lua may free a string that has
    // left the stack.
    std::string Eval(const char *expression)
    {
        const std::string code = std::string("return tostring(") + expression + ")";
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State *L = nullptr;
};

TEST_F(IteratorScriptTest, ScriptsWalkThePagesInKeyOrder)
{
    Page one{11}, two{22}, three{33};
    std::map<int, Page *> pages{{3, &three}, {1, &one}, {2, &two}};
    boost::intrusive_ptr<PageIterator> iterator = lodrin::MakeMapIterator(pages);
    Publish(iterator);
    EXPECT_EQ(iterator->GetRefCount(), 2);

    ASSERT_EQ(luaL_dostring(L, "seen = '' ; counts = ''\n"
                               "while it:Next() do seen = seen .. it:GetKey() .. '=' .. it:GetValue():GetTag() .. ' '"
                               " ; counts = counts .. it:GetCount() end"),
              0)
        << lua_tostring(L, -1);
    EXPECT_EQ(Eval("seen"), "1=11 2=22 3=33 ");
    // GetCount is the size of the map and not the steps left, so three turns append 3 each time.
    EXPECT_EQ(Eval("counts"), "333");
    EXPECT_EQ(Eval("it:GetKey()"), "nil");
    EXPECT_EQ(Eval("it:GetValue()"), "nil");
    EXPECT_EQ(Eval("it:First()"), "true");
    // First puts the iterator before key 1 and Next moves onto it. The product shows that the key
    // reaches Lua as a number.
    EXPECT_EQ(Eval("it:Next() and it:GetKey() * 65536"), "65536");
    EXPECT_EQ(Eval("swig_type(it)"), "lodrin::ILUAMapIterator<int,Trelin::Page > *|ILUAMapIteratorIntPage *");
    // A call with a dot passes 5 in the place of the iterator, so the binding raises an error
    // about argument 1.
    EXPECT_EQ(Eval("it.GetKey(5)"), "error: Invalid argument 1");
    EXPECT_EQ(Eval("it.First(nil)"), "error: Invalid argument 1");

    // The script's reference goes with its value.
    ASSERT_EQ(luaL_dostring(L, "it = nil ; collectgarbage() ; collectgarbage()"), 0);
    EXPECT_EQ(iterator->GetRefCount(), 1);
}

// Counts its own destruction.
class CountingIterator final : public PageIterator {
public:
    explicit CountingIterator(int &deleted) : m_deleted(deleted) {}
    ~CountingIterator() override { ++m_deleted; }
    bool First() override { return false; }
    bool Next() override { return false; }
    const int *GetKey() override { return nullptr; }
    Page *GetValue() override { return nullptr; }
    int GetCount() override { return 0; }

private:
    int &m_deleted;
};

TEST_F(IteratorScriptTest, TheLastReleaseDeletesTheIterator)
{
    int deleted = 0;
    // The temporary pointer dies at the end of this statement, which leaves the script's global as
    // the only owner.
    Publish(boost::intrusive_ptr<PageIterator>(new CountingIterator(deleted)));
    EXPECT_EQ(deleted, 0) << "the script holds it now";
    EXPECT_EQ(Eval("it:First()"), "false");
    EXPECT_EQ(Eval("it:GetCount()"), "0");
    // Clearing the global only makes the value garbage; the collection finalises it, and that
    // gives up the last reference.
    ASSERT_EQ(luaL_dostring(L, "it = nil ; collectgarbage() ; collectgarbage()"), 0);
    EXPECT_EQ(deleted, 1);

    // A null pointer becomes nil, so a script can test for it.
    PageIteratorBinding::Push(L, nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
}

} // namespace
