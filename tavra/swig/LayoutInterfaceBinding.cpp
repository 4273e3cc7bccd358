// Script classes of the layout interfaces: "ILayout" (scrolling, momentum,
// jumps), "IListLayout" and "ISequentialListLayout" (binding to a generator and
// a host, point queries), and the enumerations that steer jumps and scrolling.
#include "foundation/SwigBinding.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/ILayout.h"
#include "tavra/include/IListLayout.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/ListAlignment.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::ILayout;
using tavra::IListLayout;
using tavra::ISequentialListLayout;
using tavra::ListAlignment;
using tavra::ListAlignmentOptions;
using tavra::ScrollBehavior;

using JumpOne = void (ILayout::*)(int);
using JumpThree = void (ILayout::*)(int, int, int);

// The tables read as tables.
// clang-format off
const ClassBinding<ILayout> s_layout(tavra::swig::EngineModule(), {
    .name = "ILayout",
    .pretty = "tavra::ILayout *",
    .destructor = DeleteObject<ILayout>,
    .methods = {
        {"GetAllowScrollToEnd", Query<&ILayout::GetAllowScrollToEnd>},
        {"SetAllowScrollToEnd", Method<&ILayout::SetAllowScrollToEnd>},
        {"ResetScrolling", Method<&ILayout::ResetScrolling>},
        {"SupportsRelativeScrolling", Method<&ILayout::SupportsRelativeScrolling>},
        {"ApplyScrollDelta", Method<&ILayout::ApplyScrollDelta>},
        {"SupportsAbsoluteScrolling", Method<&ILayout::SupportsAbsoluteScrolling>},
        {"GetScrollOffset", Query<&ILayout::GetScrollOffset>},
        {"SetScrollOffset", Method<&ILayout::SetScrollOffset>},
        {"SupportsMomentum", Method<&ILayout::SupportsMomentum>},
        {"ApplyMomentum", Method<&ILayout::ApplyMomentum>},
        {"EnableMomentum", Method<&ILayout::EnableMomentum>},
        {"DisableMomentum", Method<&ILayout::DisableMomentum>},
        {"IsScrolling", Query<&ILayout::IsScrolling>},
        {"JumpToIndex", Overloads<"ILayout_JumpToIndex", Over<static_cast<JumpOne>(&ILayout::JumpToIndex)>,
                                  Over<static_cast<JumpThree>(&ILayout::JumpToIndex)>>},
        {"JumpToFirstVisible", Method<&ILayout::JumpToFirstVisible>},
        {"GetDisableVirtualization", Query<&ILayout::GetDisableVirtualization>},
        {"SetDisableVirtualization", Method<&ILayout::SetDisableVirtualization>},
    },
    .attributes = {
        {"DisableVirtualization", Method<&ILayout::GetDisableVirtualization>, Method<&ILayout::SetDisableVirtualization>},
    },
});

// Adds only what binds a layout to its generator and host, plus the point query; scrolling,
// momentum and jumps are inherited from ILayout, so they must not be repeated here. The two reads
// are wrapped in Query, while Initialize and Finalize, called for their effect, use Method. There
// is no constructor: scripts get at this interface through a concrete layout such as TileLayout or
// PathLayout.
const ClassBinding<IListLayout> s_listLayout(tavra::swig::EngineModule(), {
    .name = "IListLayout",
    .pretty = "tavra::IListLayout *",
    .destructor = DeleteObject<IListLayout>,
    .methods = {
        {"IsInitialized", Query<&IListLayout::IsInitialized>},
        {"Initialize", Method<&IListLayout::Initialize>},
        {"Finalize", Method<&IListLayout::Finalize>},
        {"GetIndexAtPoint", Query<&IListLayout::GetIndexAtPoint>},
    },
    .attributes = {},
    .bases = {Base<IListLayout, ILayout>("tavra::ILayout *")},
});

// A sibling of IListLayout and not a kind of it: both derive straight from ILayout, so a
// sequential layout does not pass for an IListLayout. The point query also has another name,
// GetRealizedIndexAtPoint, and neither this table nor ILayout's offers GetIndexAtPoint. A script
// that handles both kinds of layout has to choose the name by kind.
const ClassBinding<ISequentialListLayout> s_sequentialListLayout(tavra::swig::EngineModule(), {
    .name = "ISequentialListLayout",
    .pretty = "tavra::ISequentialListLayout *",
    .destructor = DeleteObject<ISequentialListLayout>,
    .methods = {
        {"IsInitialized", Query<&ISequentialListLayout::IsInitialized>},
        {"Initialize", Method<&ISequentialListLayout::Initialize>},
        {"Finalize", Method<&ISequentialListLayout::Finalize>},
        {"GetRealizedIndexAtPoint", Query<&ISequentialListLayout::GetRealizedIndexAtPoint>},
    },
    .attributes = {},
    .bases = {Base<ISequentialListLayout, ILayout>("tavra::ILayout *")},
});

// Enumeration classes: names only.
const ClassBinding<ListAlignment> s_listAlignment(tavra::swig::EngineModule(), {
    .name = "ListAlignment",
    .pretty = "tavra::ListAlignment *",
    .destructor = DeleteObject<ListAlignment>,
});
// Binds the type under its own name, with no constructor, methods or attributes. The values
// scripts use are separate constants, ListAlignmentOptions_Snap and ListAlignmentOptions_Animate,
// in the table below.
const ClassBinding<ListAlignmentOptions> s_listAlignmentOptions(tavra::swig::EngineModule(), {
    .name = "ListAlignmentOptions",
    .pretty = "tavra::ListAlignmentOptions *",
    .destructor = DeleteObject<ListAlignmentOptions>,
});
// The same arrangement for the scroll behavior, which TileLayout offers as its ScrollBehavior
// property. Its two values are the ScrollBehavior constants below.
const ClassBinding<ScrollBehavior> s_scrollBehavior(tavra::swig::EngineModule(), {
    .name = "ScrollBehavior",
    .pretty = "tavra::ScrollBehavior *",
    .destructor = DeleteObject<ScrollBehavior>,
});

// Three enumerations share this table, and their constants all go into one module, so the
// enumeration's name is the prefix that keeps them apart. The numbers follow the C++ enumerators,
// so renumbering one needs no change here, but the text is what scripts refer to and renaming it
// breaks them. Unlike the key codes, these entries are written by hand: a new enumerator stays
// unknown to scripts until it gets a line. ListAlignment has three vertical choices
// (ClosestVertical, Top, Bottom) and three horizontal ones.
const ConstantBinding s_constants(tavra::swig::EngineModule(), {
    {"ListAlignment_ClosestVertical", ListAlignment::ClosestVertical},
    {"ListAlignment_Top", ListAlignment::Top},
    {"ListAlignment_Bottom", ListAlignment::Bottom},
    {"ListAlignment_ClosestHorizontal", ListAlignment::ClosestHorizontal},
    {"ListAlignment_Left", ListAlignment::Left},
    {"ListAlignment_Right", ListAlignment::Right},
    {"ListAlignmentOptions_Snap", ListAlignmentOptions::Snap},
    {"ListAlignmentOptions_Animate", ListAlignmentOptions::Animate},
    {"ScrollBehavior_Normal", ScrollBehavior::Normal},
    {"ScrollBehavior_Snake", ScrollBehavior::Snake},
});

// clang-format on
} // namespace
