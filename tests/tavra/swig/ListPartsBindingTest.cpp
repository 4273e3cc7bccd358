// The script faces of what a list is assembled from: list items, the three
// layouts, their enumerations and the out-parameters of extension events.
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/Node.h"
#include "tavra/include/PathLayout.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/TileLayout.h"
#include "tests/tavra/swig/ListScriptFixture.h"

#include <gtest/gtest.h>

namespace {

// Makes layouts, list items and nodes in Lua, then reads the native objects behind the globals to
// confirm what the script's calls did. The enumeration test needs only the module's constants. The
// out-parameter test goes the other way: it publishes wrappers around local C++ variables and lets
// the script write through them. Failures are checked by their exact text, which tells a wrong
// argument count from a wrong argument type.
class ListPartsBindingTest : public listscript::ListScriptFixture {};

TEST_F(ListPartsBindingTest, EnumerationConstantsHaveTheirValues)
{
    // Both "closest" values are 0. The vertical choices (1, 2) and the horizontal ones (16, 32)
    // use different bits, so they do not overlap.
    const std::pair<const char *, const char *> cases[] = {
        {"ListAlignment_ClosestVertical", "0"}, {"ListAlignment_Top", "1"},      {"ListAlignment_Bottom", "2"},
        {"ListAlignment_ClosestHorizontal", "0"}, {"ListAlignment_Left", "16"},  {"ListAlignment_Right", "32"},
        {"ListAlignmentOptions_Snap", "0"},     {"ListAlignmentOptions_Animate", "1"},
        {"ScrollBehavior_Normal", "0"},         {"ScrollBehavior_Snake", "1"},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(Eval(name), value) << name;
}

TEST_F(ListPartsBindingTest, SizesAreCopiesSetInEitherForm)
{
    // One size is set from three numbers and the other from a vector. The write to s.x is there to
    // show that it changes only the copy.
    ASSERT_EQ(Run("l = SequentialLayout() l:SetItemSize(480, 40, 0) l.HeaderSize = Vector3F(480, 20, 0)\n"
                  "s = l.ItemSize s.x = 1"),
              "");
    auto *layout = Object<tavra::SequentialLayout>("l");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetItemSize(), tavra::Vector3F(480.0f, 40.0f, 0.0f));
    EXPECT_EQ(layout->GetHeaderSize(), tavra::Vector3F(480.0f, 20.0f, 0.0f));
    // Still 480 although s.x was set to 1, so reading the attribute gave a copy.
    EXPECT_EQ(Eval("l.ItemSize.x"), "480");
    EXPECT_EQ(Eval("swig_type(l:GetHeaderSize())"), "tavra::Vector3F *");
    // Counting self, the setters take two or four arguments; these calls pass three, one and five.
    EXPECT_EQ(Run("l:SetItemSize(1, 2)"), "No matching function for overloaded 'SequentialLayout_SetItemSize'");
    EXPECT_EQ(Run("l:SetHeaderSize()"), "No matching function for overloaded 'SequentialLayout_SetHeaderSize'");
    EXPECT_EQ(Run("TileLayout():SetItemSize(1, 2, 3, 4)"), "No matching function for overloaded 'TileLayout_SetItemSize'");
    // One argument after self selects the vector form, whose type check then refuses another class
    // and nil alike.
    EXPECT_EQ(Run("l:SetItemSize(VectorNotifyint())"), "Invalid argument 2");
    EXPECT_EQ(Run("l:SetItemSize(nil)"), "Invalid argument 2");
}

TEST_F(ListPartsBindingTest, LayoutPropertiesAndJumpForms)
{
    // JumpToIndex is used with the index alone and with the index, an alignment and an option. The
    // form in between, index and alignment only, is refused below.
    ASSERT_EQ(Run("l = SequentialLayout() l.DragValue = 25 l.Elasticity = 30.5 l.BringSelectedIntoView = true\n"
                  "l.DisableVirtualization = true l:JumpToIndex(0) l:JumpToIndex(0, ListAlignment_Top, 1)"),
              "");
    auto *layout = Object<tavra::SequentialLayout>("l");
    EXPECT_FLOAT_EQ(layout->GetDragValue(), 25.0f);
    EXPECT_FLOAT_EQ(layout->GetElasticity(), 30.5f);
    EXPECT_TRUE(layout->GetBringSelectedIntoView());
    EXPECT_TRUE(layout->GetDisableVirtualization());
    // Compared inside Lua, so the test does not depend on what the default value is.
    EXPECT_EQ(Eval("l.DampenFactor == l:GetDampenFactor()"), "true");
    EXPECT_EQ(Run("l:JumpToIndex(0, 1)"), "No matching function for overloaded 'ILayout_JumpToIndex'");
    EXPECT_EQ(Eval("l:SupportsMomentum()"), "true");
    EXPECT_EQ(Eval("l:IsInitialized()"), "false");
    // The layout is not initialized and has no realized items, so no index is found at any point
    // and the answer is -1.
    EXPECT_EQ(Eval("l:GetRealizedIndexAtPoint(10, 10)"), "-1");
    EXPECT_EQ(Run("l:ApplyScrollDelta(nil)"), "Invalid argument 2");
}

TEST_F(ListPartsBindingTest, ThePathLayoutIsATileLayoutWithPaths)
{
    // 7 is neither of the two ScrollBehavior constants, 0 and 1. The property takes it as a plain
    // number and the check below reads it back unchanged.
    ASSERT_EQ(Run("p = PathLayout() p.ScrollBehavior = 7 p.DragValue = 40 p.RenderSelectionFirst = true\n"
                  "p.UsePositionPath = true p.PositionSmoothFactor = 2.5 p:SetItemSize(100, 120, 0)\n"
                  "sel = Node() p.SelectionNode = sel"),
              "");
    auto *path = Object<tavra::PathLayout>("p");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetScrollBehavior(), 7);
    EXPECT_FLOAT_EQ(path->GetDragValue(), 40.0f);
    EXPECT_TRUE(path->GetRenderSelectionFirst());
    // These two are read as public fields, while the values before them go through getters.
    EXPECT_TRUE(path->UsePositionPath);
    EXPECT_FLOAT_EQ(path->PositionSmoothFactor, 2.5f);
    EXPECT_EQ(path->GetItemSize(), tavra::Vector3F(100.0f, 120.0f, 0.0f));
    EXPECT_EQ(Eval("p.SelectionNode == sel"), "true");
    // The opacity path was not switched on, so turning on the position path leaves it off.
    EXPECT_EQ(Eval("p.UseOpacityPath"), "false");
    for (const char *event : {"ExtendGetRealizedViewport", "ExtendGetPositionAtPoint", "ExtendGetOpacityAtPoint",
                              "ExtendGetScaleAtPoint", "ExtendGetRotationAtPoint", "OnItemArranged",
                              "ExtendShowSelector", "ExtendHideSelector", "onMomentumFinish"})
        EXPECT_EQ(Eval(std::string("swig_type(p.") + event + ")"), "lodrin::detail::ILuaEvent *") << event;
    EXPECT_EQ(Run("p.OnItemArranged = nil"), "Attempt to set immutable variable: OnItemArranged");
    // The selection node belongs to the script that made it, not to the layout.
    ASSERT_EQ(Run("p.SelectionNode = nil"), "");
}

TEST_F(ListPartsBindingTest, ListItemsShowTheirSelectionReadOnly)
{
    // The handler appends the type name of its argument to the global table seen, so the test can
    // look at it after the native call.
    ASSERT_EQ(Run("item = ComponentListItem() seen = {}\n"
                  "item.OnSelected:connect(function(i) seen[#seen + 1] = swig_type(i) end)"),
              "");
    auto *item = Object<tavra::ComponentListItem>("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Eval("swig_type(item)"), "tavra::ComponentListItem *");
    EXPECT_EQ(Eval("item.Selected"), "false");
    // Selected from the native side, since the script cannot write it. The handler has already run
    // when this call returns, so seen[1] can be read straight away.
    item->SetSelected(true);
    EXPECT_EQ(Eval("item:GetSelected()"), "true");
    // The event passes the item by its interface type, although the same object shows as a
    // ComponentListItem in the global.
    EXPECT_EQ(Eval("seen[1]"), "tavra::IListItem *");
    EXPECT_EQ(Run("item.Selected = false"), "Attempt to set immutable variable: Selected");
    // As a node too.
    EXPECT_EQ(Run("item.Focusable = true"), "");
    EXPECT_TRUE(item->GetFocusable());
}

TEST_F(ListPartsBindingTest, OutParametersWriteTheRaisersVariables)
{
    tavra::Node *target = nullptr;
    // Each wrapper holds the address of the local variable above it, so a write from the script
    // changes that variable directly.
    out_param<tavra::Node *> node(&target);
    tavra::Vector3F size;
    out_param<tavra::Vector3F> vector(&size);
    float value = 0.0f;
    out_param<float> number(&value);
    // Published as not owned, because the wrappers are locals of this test and the collector must
    // not delete them.
    lodrin::SwigScriptObject{out_param<tavra::Node *>::s_pvSwigType, &node, 0}.SetGlobal(L, u"node");
    lodrin::SwigScriptObject{out_param<tavra::Vector3F>::s_pvSwigType, &vector, 0}.SetGlobal(L, u"vector");
    lodrin::SwigScriptObject{out_param<float>::s_pvSwigType, &number, 0}.SetGlobal(L, u"number");

    // The value is typed as a pointer to a node pointer: it stands for the variable, not for a
    // node.
    EXPECT_EQ(Eval("swig_type(node.value)"), "tavra::Node **");
    // The attribute and the set method are two ways to the same write, and both are used here.
    ASSERT_EQ(Run("n = Node() node.value = n vector.value = Vector3F(1, 2, 3) number:set(1.5)"), "");
    // The pointer itself is stored, so target is the script's own node, which the global n keeps
    // alive.
    EXPECT_EQ(target, Object<tavra::Node>("n"));
    EXPECT_EQ(size, tavra::Vector3F(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_EQ(Eval("vector.value.y"), "2");
    // The node wrapper reports a wrong type in its own words, ending with a line break, unlike the
    // "Invalid argument" text of the vector wrapper.
    EXPECT_EQ(Run("node.value = Vector3F()"), "Error in out_paramNodep_set, expected a tavra::Node * at argument number 2\n");
    EXPECT_EQ(Run("vector.value = nil"), "Invalid argument 2");
    // Nil is a valid value for a pointer and clears it, whereas the vector wrapper needs an actual
    // vector to copy.
    ASSERT_EQ(Run("node.value = nil"), "");
    EXPECT_EQ(target, nullptr);
}

} // namespace
