// The script face of the list views: handing them generators and layouts (which
// they then own), scrolling, and what they answer without a component.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/SequentialListView.h"
#include "tavra/include/TileLayout.h"
#include "tests/tavra/swig/ListScriptFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives two native list views from Lua and compares what scripts see with what the views hold.
// SetUp publishes a sequential view as seq and a plain one as plain, both still owned by the
// fixture. A test then runs chunks through Run, reads expressions back with Eval, and uses Object
// to reach the native object behind a global together with its ownership flag. Globals last from
// one chunk to the next within a test, so later steps build on the state that earlier ones left.
class ListViewBindingTest : public listscript::ListScriptFixture {
protected:
    void SetUp() override
    {
        // The 0 leaves ownership with the unique_ptr members, so collecting these handles must not
        // delete the views.
        lodrin::SwigScriptObject{tavra::SequentialListView::s_pvSwigType, sequential.get(), 0}.SetGlobal(L, u"seq");
        lodrin::SwigScriptObject{tavra::ListView::s_pvSwigType, plain.get(), 0}.SetGlobal(L, u"plain");
    }

    // Members of a derived fixture are destroyed before its base, so both views are gone before
    // the base part is torn down.
    std::unique_ptr<tavra::SequentialListView> sequential = std::make_unique<tavra::SequentialListView>();
    std::unique_ptr<tavra::ListView> plain = std::make_unique<tavra::ListView>();
};

// Checks both halves of the hand-over: the handles lose their ownership flag, and the objects
// outlive the handles.
TEST_F(ListViewBindingTest, TheViewTakesOverLayoutAndGenerator)
{
    ASSERT_EQ(Run("layout = SequentialLayout() data = VectorNotifyint() gen = LUASequentialGeneratorint(data)\n"
                  "seq:SetLayout(layout) seq:SetGenerator(gen)"),
              "");
    // Starts as true so that the check below passes only if the lookup really reports a handle
    // without ownership.
    bool owned = true;
    auto *layout = Object<tavra::SequentialLayout>("layout", &owned);
    EXPECT_FALSE(owned);
    EXPECT_EQ(sequential->GetLayoutObject(), layout);
    EXPECT_EQ(sequential->GetGeneratorObject(), Object<tavra::ISequentialItemGenerator>("gen", &owned));
    EXPECT_FALSE(owned);
    // With the script's references gone, handles that still owned their objects would delete them
    // in this collection, and the reads below would touch freed memory.
    ASSERT_EQ(Run("layout, gen, data = nil, nil, nil"), "");
    Collect();
    // Still the view's: using them must be safe.
    EXPECT_FALSE(sequential->GetLayoutObject()->IsScrolling());
    // The vector was never filled, so the count is 0. The generator has to answer after the script
    // dropped its own reference to data.
    EXPECT_EQ(sequential->GetGeneratorObject()->GetCount(), 0);
}

TEST_F(ListViewBindingTest, EachViewTakesOnlyItsOwnFamily)
{
    ASSERT_EQ(Run("gen = LUASequentialGeneratorint(VectorNotifyint())"), "");
    // Argument numbers include the receiver: in a colon call plain is argument 1 and gen is
    // argument 2.
    EXPECT_EQ(Run("plain:SetGenerator(gen)"), "Invalid argument 2");
    // The handle gave up ownership before the class was tested.
    bool owned = true;
    auto *generator = Object<tavra::LUASequentialGenerator<int>>("gen", &owned);
    EXPECT_FALSE(owned);
    // Neither the view nor the handle owns the generator now, so this is its one delete. The
    // global gen still points at it and must not be used again.
    delete generator;
    // Refused layouts were given up too: they are the test's to delete.
    EXPECT_EQ(Run("tile = TileLayout() seq:SetLayout(tile)"), "Invalid argument 2");
    std::unique_ptr<tavra::TileLayout> tile(Object<tavra::TileLayout>("tile", &owned));
    EXPECT_FALSE(owned);
    // The opposite mismatch: a sequential layout offered to the plain view.
    EXPECT_EQ(Run("sequentialLayout = SequentialLayout() plain:SetLayout(sequentialLayout)"), "Invalid argument 2");
    std::unique_ptr<tavra::SequentialLayout> sequentialLayout(
        Object<tavra::SequentialLayout>("sequentialLayout", &owned));
    EXPECT_FALSE(owned);
    // The dot call passes plain as the receiver of a method taken from seq, so the error names
    // argument 1 and not the nil.
    EXPECT_EQ(Run("seq.SetGenerator(plain, nil)"), "Invalid argument 1");
}

TEST_F(ListViewBindingTest, AllowScrollToEndIsTheViewsOwnFlagPassedToItsLayout)
{
    // No layout is set yet, so the value read back can only come from the view itself.
    ASSERT_EQ(Run("seq.AllowScrollToEnd = true"), "");
    EXPECT_EQ(Eval("seq.AllowScrollToEnd"), "true");
    // The flag goes to false through the method and back to true through the assignment. The true
    // found on the layout below therefore comes from the last write and is not left over from the
    // first chunk.
    ASSERT_EQ(Run("seq:SetLayout(SequentialLayout()) seq:SetAllowScrollToEnd(false) seq.AllowScrollToEnd = true"), "");
    EXPECT_TRUE(sequential->GetLayoutObject()->GetAllowScrollToEnd());
    EXPECT_EQ(Eval("seq:GetAllowScrollToEnd()"), "true");
}

TEST_F(ListViewBindingTest, GetLayoutGivesANewHandleToTheSameLayout)
{
    ASSERT_EQ(Run("layout = SequentialLayout() seq:SetLayout(layout) again = seq:GetLayout()"), "");
    // swig_equals looks at the objects behind the handles, while rawequal compares the two Lua
    // values, so this pair of results means two handles on one layout.
    EXPECT_EQ(Eval("swig_equals(again, layout)"), "true");
    EXPECT_EQ(Eval("rawequal(again, layout)"), "false");
    bool owned = true;
    EXPECT_EQ(Object<tavra::SequentialLayout>("again", &owned), sequential->GetLayoutObject());
    // The view owns the layout, so the handle it gives out must not, or collecting it would delete
    // a layout in use.
    EXPECT_FALSE(owned);
    EXPECT_EQ(Eval("seq:HasLayout()"), "true");
}

TEST_F(ListViewBindingTest, AViewWithoutAComponentAnswersEmpty)
{
    EXPECT_EQ(Eval("seq:HasComponent()"), "false");
    EXPECT_EQ(Eval("seq.ComponentLibraryName"), "");
    EXPECT_EQ(Eval("seq.ComponentLibraryID"), "-1");
    // Assigning to a variable that has no setter raises an error that names the variable.
    EXPECT_EQ(Run("seq.ComponentLibraryID = 3"), "Attempt to set immutable variable: ComponentLibraryID");
}

TEST_F(ListViewBindingTest, ScrollingAndViewportFromScripts)
{
    // The momentum is cleared after m is read, so m serves only for the type check and the fresh
    // read below must give 0.
    ASSERT_EQ(Run("seq:SetLayout(SequentialLayout()) seq:ApplyMomentum(Vector3F(0, 4, 0))\n"
                  "m = seq:GetMomentum() seq:ClearMomentum()"),
              "");
    EXPECT_EQ(Eval("swig_type(m)"), "tavra::Vector3F *");
    EXPECT_EQ(Eval("seq:GetMomentum().y"), "0");
    EXPECT_EQ(Eval("swig_type(seq.Viewport)"), "tavra::Vector3Property *");
    // The property's setter receives the view first and the value second, hence argument 2 here as
    // for a method call.
    EXPECT_EQ(Run("seq.Viewport = nil"), "Invalid argument 2");
    EXPECT_EQ(Run("seq:ApplyScrollDelta(nil)"), "Invalid argument 2");
    EXPECT_EQ(Eval("seq:GetHostObject() == seq"), "false");  // a Node value against a view value
    EXPECT_EQ(Eval("swig_equals(seq:GetHostObject(), seq)"), "true");
    // This view has a layout but no generator, so no item can lie at the point and the answer is
    // -1.
    EXPECT_EQ(Eval("seq:GetIndexAtPoint(5, 5)"), "-1");
}

} // namespace

namespace {

// Calls with indexes outside every range and nil where objects go: each either
// does nothing or raises a script error; none may bring the engine down.
TEST_F(ListViewBindingTest, BadIndexesAndNilObjectsNeverCrash)
{
    ASSERT_EQ(Run("data = VectorNotifyint() for i = 1, 3 do data:push_back(i) end\n"
                  "sg = LUASequentialGeneratorint(data) lg = LibraryGeneratorint(data, nil, '', -1)\n"
                  "sl = SequentialLayout() tl = TileLayout() pl = PathLayout()"),
              "");
    // The entries run in order on the same objects. The seq calls come first without layout or
    // generator, then with sl and sg, then with the generator taken away by nil, so moving an
    // entry changes the state that it tests.
    const char *calls[] = {
        "sg:GetItem(99)", "sg:GetItem(-1)", "sg:RealizedIndexToCollectionIndex(-5)", "sg:IsRealizedItemAHeader(99)",
        "sg:SelectRealizedIndex(99)", "sg.SelectedIndex = -7", "sg:GetRealizedIndexForItem(nil)",
        "sg:GetChildNodeFromObject(nil)", "sg:MoveNextTail()", "sg:MovePreviousHead()", "sg:MoveNextHead()",
        "sg:MovePreviousTail()", "sg:GetDataByRealizedIndex(3)", "sg:HintEnableVirtualization()",
        "sg:SetStartIndex(2) sg:GetItem(0) sg:MoveNextTail() sg:SelectRealizedIndex(1)",
        "lg:RealizeItem(99, nil)", "lg:VirtualizeItem(-3)", "lg:SelectIndex(50)", "lg:GetChildNodeFromObject(nil)",
        "lg:GetItem(-1)", "lg:SelectObject(nil)", "lg:Reset()",
        "sl:Initialize(nil, nil)", "sl:JumpToIndex(5)", "sl:ApplyMomentum(Vector3F(0, 1, 0))", "sl:GetScrollOffset()",
        "sl:ResetScrolling()", "sl:Finalize()", "tl:Initialize(nil, nil)", "tl:JumpToIndex(9, 1, 1)",
        "tl:GetIndexAtPoint(5, 5)", "pl:NotifyPathChanged()", "pl.SelectionNode = nil",
        "seq:FocusItems()", "seq:ForceLayout()", "seq:JumpToIndex(3)", "seq:JumpToFirstVisible()",
        "seq:GetIndexAtMousePoint(1, 1)", "seq:SetVerticalScrollOffset(40)", "seq:GetHorizontalScrollOffset()",
        "seq:HostItem(nil)", "seq:UnhostItem(nil)", "seq:SetGenerator(sg) seq:SetLayout(sl) seq:ForceLayout()",
        "seq:JumpToIndex(-4) seq:GetIndexAtPoint(10, -10)", "seq:SetGenerator(nil) seq:ForceLayout()",
        "plain:SetGenerator(lg) plain:SetLayout(tl) plain:JumpToIndex(99) plain:ForceLayout()",
        "plain:GetIndexAtPoint(-1, 1)", "plain:SetLayout(nil) plain:IsScrolling()",
    };
    for (const char *call : calls) {
        // One chunk per entry: an error ends the rest of that entry, such as the calls after
        // SetStartIndex, but not the entries behind it.
        const std::string error = Run(call);
        SCOPED_TRACE(call);
        // Any error is a readable text, never a native failure.
        if (!error.empty()) {
            EXPECT_NE(error, "unknown native exception");
        }
    }
    // sl and sg went to seq (and were dropped by it), lg to plain.
    EXPECT_EQ(Run("sg, lg, sl, tl = nil, nil, nil, nil collectgarbage('collect')"), "");
    // The entry with SetGenerator(nil) left seq without a generator.
    EXPECT_EQ(sequential->GetGeneratorObject(), nullptr);
    ASSERT_NE(plain->GetGeneratorObject(), nullptr);
    // plain took lg over, so it survives the collection above and still counts the three values
    // pushed into data.
    EXPECT_EQ(plain->GetGeneratorObject()->GetCount(), 3);
}

} // namespace
