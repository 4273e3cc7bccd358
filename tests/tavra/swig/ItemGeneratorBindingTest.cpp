// The random-access generators from scripts: library generators over integer
// and string vectors, their data and collection faces, and their events.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/LUASequentialGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/VectorNotify.h"
#include "tests/tavra/swig/ListScriptFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds library generators over script-made vectors and checks what Lua sees of their data, items
// and events. The tests pass nil as the item component, so data can be read by index although no
// item is ever realized. The last test hands a generator to a native view and checks who owns it
// afterwards, both when the view accepts it and when it refuses.
class ItemGeneratorBindingTest : public listscript::ListScriptFixture {};

TEST_F(ItemGeneratorBindingTest, DataAndCollectionFaces)
{
    ASSERT_EQ(Run("data = VectorNotifyint() data:push_back(5) data:push_back(6)\n"
                  "gen = LibraryGeneratorint(data, nil, '', -1)"),
              "");
    EXPECT_EQ(Eval("swig_type(gen)"), "tavra::LibraryGenerator<int > *");
    EXPECT_EQ(Eval("gen:GetCount()"), "2");
    EXPECT_EQ(Eval("swig_type(gen:GetData(1))"), "int *");
    // An index past the two elements gives nil, not an error.
    EXPECT_EQ(Eval("gen:GetData(7)"), "nil");
    // The attribute gives back the vector the generator was built on, not a copy of it.
    EXPECT_EQ(Eval("swig_equals(gen.Collection, data)"), "true");
    EXPECT_EQ(Eval("swig_type(gen:GetCollectionSwig())"), "ICollection<int > *");
    // The generator's own exception reaches the script as an error with its text.
    EXPECT_EQ(Run("gen:GetIndexForItem(nil)"), "ItemGeneratorBase::GetIndexForItem: the object is in no realized item");
    // Data exists at index 0, but no item has been made for it.
    EXPECT_EQ(Eval("gen:GetItem(0)"), "nil");
    EXPECT_EQ(Eval("gen.SelectedIndex"), "-1");
    for (const char *event : {"SelectedIndexChanged", "ItemCreated", "ItemDestroyed", "HeadItemCreated",
                              "HeadItemDestroyed", "TailItemCreated", "TailItemDestroyed", "ItemsAdded"})
        EXPECT_EQ(Eval(std::string("swig_type(gen.") + event + ")"), "lodrin::detail::ILuaEvent *") << event;
    EXPECT_EQ(Eval("swig_type(gen:GetItemCreated())"), "lodrin::detail::ILuaEvent *");
    ASSERT_EQ(Run("gen.Collection = VectorNotifyint()"), "");
    // The count follows the new, empty vector at once, dropping from 2 to 0.
    EXPECT_EQ(Eval("gen:GetCount()"), "0");
    // The element type must match: a string vector does not fit an integer generator.
    EXPECT_EQ(Run("gen.Collection = VectorNotifystring()"), "Invalid argument 2");
}

TEST_F(ItemGeneratorBindingTest, HeadAndTailComponentsTakeAMovieNameAndId)
{
    ASSERT_EQ(Run("data = VectorNotifystring() data:push_back('a')\n"
                  "gen = LibraryGeneratorstring(data, nil, 'lib', 1)"),
              "");
    EXPECT_EQ(Eval("swig_type(gen:GetData(0))"), "string *");
    // Nil is accepted in place of a component, with or without a movie name.
    EXPECT_EQ(Run("gen:SetHeadItemComponent(nil, '', -1) gen:SetTailItemComponent(nil, 'lib', 2)"), "");
    EXPECT_EQ(Run("gen:SetHeadItemComponent(data, '', -1)"), "Invalid argument 2");
    // A constructor call has no self, so the vector is argument 1 and the component argument 2. In
    // the method call above, the component is argument 2 because self comes first.
    EXPECT_EQ(Run("LibraryGeneratorstring(VectorNotifyint(), nil, '', 0)"), "Invalid argument 1");
    EXPECT_EQ(Run("LibraryGeneratorint(VectorNotifyint(), 5, '', 0)"), "Invalid argument 2");
}

TEST_F(ItemGeneratorBindingTest, AGeneratorHandedToAViewOutlivesTheScriptsHandles)
{
    auto view = std::make_unique<tavra::ListView>();
    lodrin::SwigScriptObject{tavra::ListView::s_pvSwigType, view.get(), 0}.SetGlobal(L, u"view");
    // The vector and the generator are locals, so once the chunk ends no script variable refers to
    // them.
    ASSERT_EQ(Run("local data = VectorNotifyint() for i = 1, 3 do data:push_back(i) end\n"
                  "local gen = LibraryGeneratorint(data, nil, '', -1)\n"
                  "view:SetGenerator(gen) view:SetLayout(TileLayout())"),
              "");
    Collect();
    // A second pass also takes what only became garbage when the first one ran.
    Collect();
    tavra::IItemGenerator *generator = view->GetGeneratorObject();
    ASSERT_NE(generator, nullptr);
    // The count is read through the vector, so this shows that both the generator and its data
    // survived.
    EXPECT_EQ(generator->GetCount(), 3);
    EXPECT_EQ(Run("refused = LUASequentialGeneratorint(VectorNotifyint()) view:SetGenerator(refused)"),
              "Invalid argument 2");
    // The refused generator was given up all the same: it is the test's to delete.
    bool owned = true;
    // The script's handle no longer owns the object, so the test has to delete it. owned starts as
    // true so that the check below passes only if Object really wrote the flag.
    std::unique_ptr<tavra::LUASequentialGenerator<int>> refused(
        Object<tavra::LUASequentialGenerator<int>>("refused", &owned));
    EXPECT_FALSE(owned);
}

} // namespace
