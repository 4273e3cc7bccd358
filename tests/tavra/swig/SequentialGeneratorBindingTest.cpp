// Sequential generators driven from scripts: their extension events answered by
// script handlers, their data and collection faces, and their errors.
#include "foundation/SwigBinding.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/VectorNotify.h"
#include "tests/tavra/swig/ListScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavra::ISequentialItemGenerator;
using tavra::SequentialItemGeneratorBase;

// Drives native sequential generators through their Lua bindings and checks each result from both
// the C++ and the script side. A test runs a chunk that creates a generator in a script global,
// connects Lua functions to its events, and then fetches the native pointer by that global's name.
// The generator calls those functions back during walks, item creation and sizing; they answer
// through out-values such as item, size and handled. The globals are the shared state: helpers,
// test bodies and TearDown agree on the name gen. Positions have to be realized with SetStartIndex
// and MoveNextTail before they can be queried.
class SequentialGeneratorBindingTest : public listscript::ListScriptFixture {
protected:
    // A script-made generator over 0, 1, 10, 11 whose items, headers and groups
    // (by tens) all come from script handlers.
    SequentialItemGeneratorBase<int> *MakeScripted()
    {
        // GroupFunction compares two values and answers 1 where a new group begins: 1 and 10 have
        // tens 0 and 1, so a group starts at 10, while 10 and 11 share one. The item handler
        // assigns its out-values through .value and the header handler through set(), so both
        // spellings are exercised. The made list logs creations in call order by data value, not
        // by index.
        const std::string error = Run(R"(
            data = VectorNotifyint()
            for _, v in ipairs({0, 1, 10, 11}) do data:push_back(v) end
            gen = LUASequentialGeneratorint(data)
            made, created = {}, {}
            function tens(v) return math.floor(v / 10) end
            gen.GroupFunction:connect(function(a, b) return tens(a) ~= tens(b) and 1 or 0 end)
            gen.ExtendCanCreateHeaders:connect(function(handled) handled.value = true return true end)
            gen.ExtendInternalCreateNode:connect(function(value, item, handled)
                item.value = gen:CreateComponentFromLibrary(nil, "", -1)
                handled.value = true
                made[#made + 1] = 'I' .. value
            end)
            gen.ExtendInternalCreateHeader:connect(function(value, item, handled)
                item:set(gen:CreateComponentFromLibrary(nil, "", -1))
                handled:set(true)
                made[#made + 1] = 'H' .. value
            end)
            gen.ItemCreated:connect(function(value, item) created[#created + 1] = value .. ' ' .. swig_type(item) end)
        )");
        // A non-fatal check, because ASSERT macros need a function returning void; the callers
        // assert on the pointer instead.
        EXPECT_EQ(error, "");
        return Object<SequentialItemGeneratorBase<int>>("gen");
    }

    // Realizes the whole collection from index 0 and spells out the result, one word per realized
    // position: H or I, then the collection index behind it. A header carries the index of its
    // group's first item, so the header above value 10 reads H2. With realize set, each position
    // is also asked for its item, which is what runs the create handlers.
    static std::string Walk(ISequentialItemGenerator *g, bool realize)
    {
        // This already realizes the first position; each successful MoveNextTail then adds one
        // more until the end is reached.
        g->SetStartIndex(0);
        while (g->MoveNextTail()) {
        }
        std::string text;
        for (int ri = 0; ri < g->GetRealizedItemCount(); ++ri) {
            if (realize)
                g->GetItem(ri);
            text += std::string(text.empty() ? "" : " ") + (g->IsRealizedItemAHeader(ri) ? "H" : "I") +
                    std::to_string(g->RealizedIndexToCollectionIndex(ri));
        }
        return text;
    }

    // The type name decides whether the cast below fits: a generator of LuaObjectRef has no '<int'
    // in its name and is left alone, as is a test that never sets gen. The final true makes find
    // treat the pattern as plain text. Generators under other names, such as g2, are not reset
    // here.
    void TearDown() override
    {
        // Items go while the script handlers can still be told.
        // Only generators over numbers are reset here; others hold no script items.
        if (Eval("gen ~= nil and swig_type(gen):find('<int', 1, true) ~= nil") != "true")
            return;
        if (auto *g = Object<SequentialItemGeneratorBase<int>>("gen"))
            g->Reset();
    }
};

TEST_F(SequentialGeneratorBindingTest, ScriptHandlersMakeGroupsHeadersAndItems)
{
    SequentialItemGeneratorBase<int> *g = MakeScripted();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Walk(g, true), "H0 I0 I1 H2 I2 I3");
    // Headers log the value they were given, hence H10 here against H2 in the walk, which prints
    // indices.
    EXPECT_EQ(Eval("table.concat(made, ' ')"), "H0 I0 I1 H10 I10 I11");
    EXPECT_EQ(Eval("created[1]"), "0 tavra::IListItem *");
    // Six objects were made but only four announced: ItemCreated is raised for items, not for
    // headers.
    EXPECT_EQ(Eval("#created"), "4");
    EXPECT_NE(g->GetItem(1), nullptr);
    EXPECT_EQ(Eval("swig_type(gen:GetItem(1))"), "tavra::IListItem *");
    EXPECT_EQ(Eval("gen:IsRealizedItemAHeader(3)"), "true");
    EXPECT_EQ(Eval("gen:RealizedIndexToCollectionIndex(4)"), "2");
    // Realized position 5 is I3, collection index 3, value 11. Six positions exist, so 6 and -1
    // fall outside and read as nil.
    EXPECT_EQ(Eval("gen:GetDataByRealizedIndex(5)"), "11");
    EXPECT_EQ(Eval("gen:GetDataByRealizedIndex(6)"), "nil");
    EXPECT_EQ(Eval("gen:GetDataByRealizedIndex(-1)"), "nil");
}

TEST_F(SequentialGeneratorBindingTest, AGroupFunctionAnsweringABooleanStartsNoGroup)
{
    SequentialItemGeneratorBase<int> *g = MakeScripted();
    ASSERT_EQ(Run("gen.GroupFunction:disconnect(gen.GroupFunction) gen = gen"), "");
    ASSERT_EQ(Run("g2 = LUASequentialGeneratorint(data)\n"
                  "g2.GroupFunction:connect(function() return true end)\n"
                  "g2.ExtendCanCreateHeaders:connect(function(h) h.value = true return true end)"),
              "");
    auto *g2 = Object<SequentialItemGeneratorBase<int>>("g2");
    ASSERT_NE(g2, nullptr);
    // The answer true is not taken as the number 1, so no boundary is seen and all four values
    // share the group that opens at index 0. No items are requested, since g2 has no create
    // handler.
    EXPECT_EQ(Walk(g2, false), "H0 I0 I1 I2 I3");
    // A handler that fails counts as no answer at all.
    ASSERT_EQ(Run("g3 = LUASequentialGeneratorint(data)\n"
                  "g3.GroupFunction:connect(function() error('broken') end)\n"
                  "g3.ExtendCanCreateHeaders:connect(function(h) h.value = true return true end)"),
              "");
    EXPECT_EQ(Walk(Object<SequentialItemGeneratorBase<int>>("g3"), false), "H0 I0 I1 I2 I3");
    (void)g;
}

TEST_F(SequentialGeneratorBindingTest, AnUnsetHandledFlagLeavesTheNativeAnswer)
{
    // Every pair of neighbours is a group boundary here, so accepted headers would give H0 I0 H1
    // I1. The handler returns true but never sets handled, and that flag alone decides whether its
    // answer counts.
    ASSERT_EQ(Run("data = VectorNotifyint() data:push_back(1) data:push_back(2)\n"
                  "gen = LUASequentialGeneratorint(data)\n"
                  "gen.GroupFunction:connect(function() return 1 end)\n"
                  "gen.ExtendCanCreateHeaders:connect(function(handled) return true end)\n"
                  "kept = {}\n"
                  "gen.ExtendInternalCreateNode:connect(function(value, item, handled)\n"
                  "  local made = gen:CreateComponentFromLibrary(nil, '', -1)\n"
                  "  kept[#kept + 1] = made\n"
                  "  item.value = made end)"),
              "");
    auto *g = Object<SequentialItemGeneratorBase<int>>("gen");
    EXPECT_EQ(Walk(g, false), "I0 I1");  // headers were not answered for
    EXPECT_EQ(g->GetItem(0), nullptr);   // nor was the item; the script's item is its own
    // Nobody took the script's items: they are the test's to delete.
    lua_getglobal(L, "kept");
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i) {
        // Pushes the entry above the kept table; the pop at the end of the pass puts the table
        // back at -1 for the next one.
        lua_rawgeti(L, -1, i);
        void *item = nullptr;
        ASSERT_TRUE(lodrin::swig::ConvertPointer(L, -1, &item, lodrin::swig::Type<tavra::IListItem>::descriptor));
        delete static_cast<tavra::IListItem *>(item);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

TEST_F(SequentialGeneratorBindingTest, AnItemTheScriptMadeItselfBecomesTheGenerators)
{
    // ComponentListItem() yields a value the script owns, unlike CreateComponentFromLibrary, so
    // ownership has to move when handled is set.
    ASSERT_EQ(Run("data = VectorNotifyint() data:push_back(1)\n"
                  "gen = LUASequentialGeneratorint(data)\n"
                  "gen.ExtendInternalCreateNode:connect(function(value, item, handled)\n"
                  "  item.value = ComponentListItem() handled.value = true end)"),
              "");
    auto *g = Object<SequentialItemGeneratorBase<int>>("gen");
    g->SetStartIndex(0);
    tavra::IListItem *item = g->GetItem(0);
    ASSERT_NE(item, nullptr);
    // Full collections would run the finaliser of a value that still owned the item, and the calls
    // below would then touch a deleted object.
    Collect();
    Collect();
    // Still alive: the script's value let go of it when the generator took it.
    item->SetSelected(true);
    EXPECT_TRUE(item->GetSelected());
    g->Reset();  // deletes it, once
}

TEST_F(SequentialGeneratorBindingTest, SizesComeFromTheSizeHandlers)
{
    SequentialItemGeneratorBase<int> *g = MakeScripted();
    // The item handler mixes its inputs so each can be traced: for position 1 the width is the
    // viewport's 480 and the height is 40 + 1 = 41. The header handler records what it saw but
    // leaves handled unset, so the header size passed in stands.
    ASSERT_EQ(Run("gen.ExtendInternalGetItemSize:connect(function(viewport, itemSize, headerSize, ri, size, handled)\n"
                  "  size.value = Vector3F(viewport.x, itemSize.y + ri, 0) handled.value = true end)\n"
                  "gen.ExtendInternalGetHeaderSize:connect(function(viewport, itemSize, headerSize, ri, size, handled)\n"
                  "  seenHeader = swig_type(headerSize) .. ' ' .. headerSize.y end)"),
              "");
    // Sizing depends on what a position holds: after this walk 0 is a header and 1 an item.
    Walk(g, false);
    const tavra::Vector3F viewport(480.0f, 300.0f, 0.0f), item(400.0f, 40.0f, 0.0f), header(400.0f, 20.0f, 0.0f);
    EXPECT_EQ(g->GetRealizedItemSize(1, viewport, item, header), tavra::Vector3F(480.0f, 41.0f, 0.0f));
    EXPECT_EQ(g->GetRealizedItemSize(0, viewport, item, header), header);
    EXPECT_EQ(Eval("seenHeader"), "tavra::Vector3F * 20");
}

TEST_F(SequentialGeneratorBindingTest, StartOutsideTheCollectionIsAScriptError)
{
    MakeScripted();
    // Valid starts are 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(Run("gen:SetStartIndex(4)"),
              "ISequentialItemGenerator_SetStartIndex: index 4 is outside the collection of 4 elements");
    EXPECT_EQ(Run("gen:SetStartIndex(-1)"),
              "ISequentialItemGenerator_SetStartIndex: index -1 is outside the collection of 4 elements");
    // The refused starts leave the generator usable: the start realizes one position and the step
    // a second.
    EXPECT_EQ(Run("gen:SetStartIndex(1) ok = gen:MoveNextTail()"), "");
    EXPECT_EQ(Eval("ok"), "true");
    EXPECT_EQ(Eval("gen:GetRealizedItemCount()"), "2");
    // Called with a dot, so data stands in for self, which is argument 1.
    EXPECT_EQ(Run("gen.SetStartIndex(data, 0)"), "Invalid argument 1");
}

TEST_F(SequentialGeneratorBindingTest, SelectedIndexAndRecyclingAreAttributes)
{
    SequentialItemGeneratorBase<int> *g = MakeScripted();
    Walk(g, false);
    // SelectedIndex counts realized positions, as GetItem does: position 2 in H0 I0 I1 is the item
    // for value 1.
    ASSERT_EQ(Run("gen.SelectedIndex = 2 gen.RecycleItems = true gen.RecycleHeaders = true\n"
                  "gen.CleanupIdleDelay = 250 gen.MaximumItemsPendingCleanup = 4"),
              "");
    EXPECT_EQ(g->GetSelectedIndex(), 2);
    EXPECT_EQ(Eval("gen.SelectedIndex"), "2");
    EXPECT_EQ(Eval("gen:GetItem(2).Selected"), "true");
    EXPECT_TRUE(g->GetRecycleItems());
    EXPECT_TRUE(g->GetRecycleHeaders());
    EXPECT_EQ(g->GetCleanupIdleDelay(), 250);
    EXPECT_EQ(Eval("gen:GetMaximumItemsPendingCleanup()"), "4");
    EXPECT_EQ(Eval("gen.ForceImmediateCleanup"), "false");
    // Event attributes have no setter; handlers are added through connect.
    EXPECT_EQ(Run("gen.ItemCreated = nil"), "Attempt to set immutable variable: ItemCreated");
}

TEST_F(SequentialGeneratorBindingTest, TheCollectionAttributeHoldsAReferenceOfItsOwn)
{
    MakeScripted();
    // A borrowed pointer that adds no reference. It stays valid after the script drops its values
    // only because the generator still holds the collection.
    auto *data = Object<VectorNotify<int>>("data");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(Run("a = gen.Collection b = gen:GetCollectionSwig()"), "");
    EXPECT_EQ(Eval("a == b"), "true");
    EXPECT_EQ(Eval("swig_type(a)"), "ICollection<int > *");
    EXPECT_EQ(data->GetRefCount(), 4);  // the vector's handle, the generator, a and b
    ASSERT_EQ(Run("a, b, data = nil, nil, nil"), "");
    Collect();
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(Eval("gen:GetCount()"), "4");
    // Gives up the last reference, so the native pointer must not be used from here on.
    ASSERT_EQ(Run("gen.Collection = nil"), "");
    EXPECT_EQ(Eval("gen.Collection"), "nil");
    EXPECT_EQ(Eval("gen:GetCount()"), "0");
}

TEST_F(SequentialGeneratorBindingTest, ScriptValueDataComesBackAsTheSameValue)
{
    ASSERT_EQ(Run("data = VectorNotifyLuaObject() t = {name = 'x'} data:push_back(t) data:push_back(nil)\n"
                  "gen = SequentialLibraryGeneratorLuaObject(data, nil, '', -1)\n"
                  "gen:SetStartIndex(0) gen:MoveNextTail()"),
              "");
    // Lua compares tables by identity, so this proves the same table came back rather than a copy.
    // The nil at position 1 is a stored element, not an out-of-range answer.
    EXPECT_EQ(Eval("gen:GetDataByRealizedIndex(0) == t"), "true");
    EXPECT_EQ(Eval("gen:GetDataByRealizedIndex(1)"), "nil");
    EXPECT_EQ(Eval("swig_type(gen)"), "tavra::SequentialLibraryGenerator<LuaObjectRef > *");
    // In an attribute write the object is argument 1 and the new value argument 2.
    EXPECT_EQ(Run("gen.Collection = VectorNotifyint()"), "Invalid argument 2");
}

TEST_F(SequentialGeneratorBindingTest, LibraryGeneratorsChooseTheHeaderFormByArguments)
{
    ASSERT_EQ(Run("data = VectorNotifyint() gen = SequentialLibraryGeneratorint(data, nil, 'lib', 1)"), "");
    // The type of the third argument picks the overload, a number or a string; with it left out
    // neither form matches.
    EXPECT_EQ(Run("gen:SetHeaderComponent(nil, 'lib', 3)"), "");
    EXPECT_EQ(Run("gen:SetHeaderComponent(nil, 'lib', 'header')"), "");
    EXPECT_EQ(Run("gen:SetHeaderComponent(nil, 'lib')"),
              "No matching function for overloaded 'SequentialLibraryGeneratorint_SetHeaderComponent'");
    EXPECT_EQ(Run("SequentialLibraryGeneratorint(VectorNotifystring(), nil, '', 0)"), "Invalid argument 1");
    EXPECT_EQ(Run("SequentialLibraryGeneratorint(data, data, '', 0)"), "Invalid argument 2");
    EXPECT_EQ(Run("LUASequentialGeneratorint(VectorNotifyLuaObject())"), "Invalid argument 1");
}

TEST_F(SequentialGeneratorBindingTest, HandlersAreReleasedWithTheGenerator)
{
    // The weak table lets the test watch the function without keeping it alive. Once the chunk
    // ends its locals are gone, and the generator's event is what could still hold the handler.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                  "local data = VectorNotifyint()\n"
                  "local g = LUASequentialGeneratorint(data)\n"
                  "local f = function() return 0 end weak[1] = f\n"
                  "g.GroupFunction:connect(f)"),
              "");
    // The first pass can finalise the generator and drop its hold on the handler; the second can
    // then collect the function itself.
    Collect();
    Collect();
    EXPECT_EQ(Eval("weak[1]"), "nil");
}

} // namespace
