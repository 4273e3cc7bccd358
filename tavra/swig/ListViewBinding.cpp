// Script classes of the list views: the two instances of "ListViewBase" (one
// per generator family) with every list operation, and "ListView" and
// "SequentialListView", which add nothing. Views belong to the scene tree;
// SetGenerator and SetLayout take the generator or layout over from the script.
#include "foundation/SwigBinding.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IListLayout.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/ListView.h"
#include "tavra/include/ListViewBase.h"
#include "tavra/include/SequentialListView.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/tavraluabindings.h"

#include <stdexcept>
#include <string>

namespace {

using namespace lodrin::swig;
using tavra::IItemHost;
using tavra::ListView;
using tavra::ListViewBase;
using tavra::Node;
using tavra::SequentialListView;
using tavra::Vector3Property;

// The tables read as tables.
// clang-format off
// Assigning Viewport copies the given property's value (notified only on change).
template <class View>
int SetViewport(lua_State *L)
{
    // A missing property is refused as an invalid argument 2 before anything is written, because
    // the assignment below dereferences it.
    return Guard(L, [L]() -> int {
        View *self = SelfArg<View>(L);
        Vector3Property *value = ObjectArg<Vector3Property>(L, 2);
        if (!value)
            RaiseInvalidArgument(L, 2);
        // Assigns into the view's own property object and only reads the script's one. The two
        // stay separate, so a later change to the script's property does not move the viewport.
        self->GetViewportProperty() = *value;
        return 0;
    });
}

// The scroll offsets exist only where the layout scrolls to an absolute offset
// (not the sequential layout) and has been set up; anywhere else the engine would
// assert and answer 0, so the script gets an error that says why instead.
template <class View>
View *AbsoluteScroller(lua_State *L, const char *method)
{
    // Must be called from inside a Guard body, since it reports failure by throwing. The checks
    // run left to right and stop at the first failure, so a list without a layout is never asked
    // for its state. No layout, a layout not yet initialized and a layout without absolute
    // scrolling all give the same message, led by the method's name.
    View *self = SelfArg<View>(L);
    auto *layout = self->GetLayoutObject();
    if (!layout || !layout->IsInitialized() || !layout->SupportsAbsoluteScrolling())
        throw std::runtime_error(std::string(method) + ": the list's layout has no absolute scroll offset");
    // Returning the view lets a caller check and use it in one expression.
    return self;
}

template <class View, float (View::*Get)(), const char *Name>
int GetScrollOffset(lua_State *L)
{
    // The check runs before the value is pushed, so a refused call leaves no result on the stack.
    return Guard(L, [L]() -> int {
        ValueConvert<float>::Push(L, (AbsoluteScroller<View>(L, Name)->*Get)());
        return 1;
    });
}

template <class View, void (View::*Set)(float), const char *Name>
int SetScrollOffset(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The layout is checked before the number is read, so a call that is wrong in both ways is
        // reported as a layout problem.
        View *self = AbsoluteScroller<View>(L, Name);
        (self->*Set)(ValueConvert<float>::Get(L, 2));
        return 0;
    });
}

// Named arrays are needed because a string literal cannot be a template argument for a const char
// pointer, while a namespace-scope array can. The text appears in the error message.
constexpr char kGetVertical[] = "GetVerticalScrollOffset";
constexpr char kSetVertical[] = "SetVerticalScrollOffset";
constexpr char kGetHorizontal[] = "GetHorizontalScrollOffset";
constexpr char kSetHorizontal[] = "SetHorizontalScrollOffset";

// Used for both the method and the VerticalScroll attribute, so either way of reading makes the
// same check. An error names GetVerticalScrollOffset even when the script read the attribute.
template <class View>
constexpr lua_CFunction kGetVerticalScroll = GetScrollOffset<View, &View::GetVerticalScrollOffset, kGetVertical>;
template <class View>
constexpr lua_CFunction kSetVerticalScroll = SetScrollOffset<View, &View::SetVerticalScrollOffset, kSetVertical>;
template <class View>
constexpr lua_CFunction kGetHorizontalScroll =
    GetScrollOffset<View, &View::GetHorizontalScrollOffset, kGetHorizontal>;
template <class View>
constexpr lua_CFunction kSetHorizontalScroll =
    SetScrollOffset<View, &View::SetHorizontalScrollOffset, kSetHorizontal>;

// One table for both instances; the table's lists must live through the
// binding's constructor, so it is built in place.
template <class View>
struct ViewClass {
    // The table is compiled once per instance, so every member named in it must exist in both,
    // with a signature the wrappers accept. No constructor is given, so scripts cannot create a
    // view through these classes. The scroll offsets use the checked functions above instead of
    // the plain wrappers; a direct Method entry would skip the layout check.
    ViewClass(const char *name, const char *pretty)
        : binding(tavra::swig::EngineModule(), {
        .name = name,
        .pretty = pretty,
        .destructor = DeleteObject<View>,
        .methods = {
            {"ApplyScrollDelta", Method<&View::ApplyScrollDelta>},
            {"HasComponent", Query<&View::HasComponent>},
            {"ApplyMomentum", Method<&View::ApplyMomentum>},
            {"GetMomentum", Query<&View::GetMomentum>},
            {"ClearMomentum", Method<&View::ClearMomentum>},
            {"EnableMomentum", Method<&View::EnableMomentum>},
            {"DisableMomentum", Method<&View::DisableMomentum>},
            {"IsScrolling", Query<&View::IsScrolling>},
            {"GetGenerator", Query<&View::GetGenerator>},
            {"SetGenerator", Adopting<&View::SetGenerator>},
            {"HasGenerator", Query<&View::HasGenerator>},
            {"GetLayout", Query<&View::GetLayout>},
            {"SetLayout", Adopting<&View::SetLayout>},
            {"HasLayout", Query<&View::HasLayout>},
            {"FocusItems", Method<&View::FocusItems>},
            {"ForceLayout", Method<&View::ForceLayout>},
            {"JumpToIndex", Method<&View::JumpToIndex>},
            {"JumpToFirstVisible", Method<&View::JumpToFirstVisible>},
            {"GetIndexAtPoint", Query<&View::GetIndexAtPoint>},
            {"GetIndexAtMousePoint", Query<&View::GetIndexAtMousePoint>},
            {"GetVerticalScrollOffset", kGetVerticalScroll<View>},
            {"SetVerticalScrollOffset", kSetVerticalScroll<View>},
            {"GetHorizontalScrollOffset", kGetHorizontalScroll<View>},
            {"SetHorizontalScrollOffset", kSetHorizontalScroll<View>},
            {"GetAllowScrollToEnd", Query<&View::GetAllowScrollToEnd>},
            {"SetAllowScrollToEnd", Method<&View::SetAllowScrollToEnd>},
            {"GetComponentLibraryName", Query<&View::GetComponentLibraryName>},
            {"GetComponentLibraryID", Query<&View::GetComponentLibraryID>},
        },
        .attributes = {
            {"VerticalScroll", kGetVerticalScroll<View>, kSetVerticalScroll<View>},
            {"HorizontalScroll", kGetHorizontalScroll<View>, kSetHorizontalScroll<View>},
            {"AllowScrollToEnd", Method<&View::GetAllowScrollToEnd>, Method<&View::SetAllowScrollToEnd>},
            {"ComponentLibraryName", Method<&View::GetComponentLibraryName>, nullptr},
            {"ComponentLibraryID", Method<&View::GetComponentLibraryID>, nullptr},
            {"Viewport", Method<&View::GetViewportProperty>, &SetViewport<View>},
        },
        .bases = {Base<View, Node>("tavra::Node *"), Base<View, IItemHost>("tavra::IItemHost *")},
    })
    {
    }

    ClassBinding<View> binding;
};

using PlainBase = ListViewBase<tavra::IItemGenerator, tavra::IListLayout>;
using SequentialBase = ListViewBase<tavra::ISequentialItemGenerator, tavra::ISequentialListLayout>;

// The type name, down to the space before the closing bracket, is the same text as in ListView's
// base entry below. Edit both together.
const ViewClass<PlainBase> s_plainBase("ListViewBase_IItemGenerator_IListLayout",
                                       "tavra::ListViewBase<tavra::IItemGenerator,tavra::IListLayout > *");
// This instance takes the sequential generator and layout interfaces. With a SequentialLayout the
// scroll offset entries are present but raise the error from AbsoluteScroller.
const ViewClass<SequentialBase> s_sequentialBase(
    "ListViewBase_ISequentialItemGenerator_ISequentialListLayout",
    "tavra::ListViewBase<tavra::ISequentialItemGenerator,tavra::ISequentialListLayout > *");

// Everything a script can do with a ListView comes through the PlainBase entry, so a new list
// operation belongs in ViewClass, where both kinds of view get it. Unlike the two base instances,
// this class also supplies its scriptType slot.
const ClassBinding<ListView> s_listView(tavra::swig::EngineModule(), {
    .name = "ListView",
    .pretty = "tavra::ListView *",
    .destructor = DeleteObject<ListView>,
    .methods = {},
    .attributes = {},
    .bases = {Base<ListView, PlainBase>("tavra::ListViewBase<tavra::IItemGenerator,tavra::IListLayout > *")},
    .scriptType = &ListView::s_pvSwigType,
});

// The sequential counterpart, which differs from ListView in its base: operations arrive through
// SequentialBase, so SetLayout here expects an ISequentialListLayout.
const ClassBinding<SequentialListView> s_sequentialListView(tavra::swig::EngineModule(), {
    .name = "SequentialListView",
    .pretty = "tavra::SequentialListView *",
    .destructor = DeleteObject<SequentialListView>,
    .methods = {},
    .attributes = {},
    .bases = {Base<SequentialListView, SequentialBase>(
        "tavra::ListViewBase<tavra::ISequentialItemGenerator,tavra::ISequentialListLayout > *")},
    .scriptType = &SequentialListView::s_pvSwigType,
});

// clang-format on
} // namespace
