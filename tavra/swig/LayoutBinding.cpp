// Script classes of the three layouts: "SequentialLayout", "TileLayout" and
// "PathLayout" (a tile layout whose items follow script-defined paths). Scripts
// make them, tune them and hand them to a list view, which then owns them.
#include "foundation/SwigBinding.h"
#include "tavra/include/Node.h"
#include "tavra/include/PathLayout.h"
#include "tavra/include/SequentialLayout.h"
#include "tavra/include/TileLayout.h"
#include "tavra/swig/EventAttribute.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::IListLayout;
using tavra::ISequentialListLayout;
using tavra::PathLayout;
using tavra::SequentialLayout;
using tavra::TileLayout;
using tavra::Vector3F;
using tavra::swig::EventAttribute;

// A method of a layout, called on the layout itself: many come from the base the
// two layouts share, which scripts do not know.
template <auto M>
constexpr lua_CFunction Seq = Method<M, SequentialLayout>;
// The class is given explicitly because a pointer such as &TileLayout::GetItemSize has the type of
// the class that declares the method. For an inherited method that is the shared base, and
// deducing the class from M would look for an object of a type scripts have no binding for. With
// TileLayout named, the object is read as the type it was registered under and the call converts
// to the base in C++.
template <auto M>
constexpr lua_CFunction Tile = Method<M, TileLayout>;

// (size) copies a Vector3F, (x, y, z) takes three numbers; the layout then lays out afresh.
template <class Layout, auto Set, FixedString Name>
int SetSize(lua_State *L)
{
    // The whole body runs inside Guard, argument reading included, so a bad argument is reported
    // the same way as a failure in the setter. Only L needs capturing; Layout, Set and Name are
    // template parameters and are usable in the lambda as they are.
    return Guard(L, [L]() -> int {
        // The count includes the layout itself. layout:SetItemSize(v) gives 2 and
        // layout:SetItemSize(10, 20, 0) gives 4. The ItemSize and HeaderSize attributes use this
        // function as their setter too, and since an assignment carries a single value, only the
        // vector form can serve them.
        const int count = lua_gettop(L);
        if (count != 2 && count != 4)
            RaiseNoMatch(L, Name.value);
        // The count is known to be 2 or 4 from here on, which the two-way choice below relies on.
        // A call with two numbers, count 3, has already been refused under the name in Name, so a
        // missing z is never filled in with a default.
        Layout *self = SelfArg<Layout>(L);
        // Both forms fill this local, so there is one call to the setter whichever way the script
        // passed the size. The script's own Vector3F is copied into it and is not what the layout
        // receives, so changing that vector afterwards does not resize anything; the script has to
        // set the size again.
        Vector3F size;
        if (count == 2)
            size = Arg<const Vector3F &>(L, 2);
        else
            size = Vector3F(Arg<float>(L, 2), Arg<float>(L, 3), Arg<float>(L, 4));
        (self->*Set)(size);
        // The number of values handed back to Lua: a setter yields none, both when called as a
        // method and when reached through an attribute.
        return 0;
    });
}

// Every property here appears twice, as a Get/Set pair of methods and as an attribute, and both
// forms lead to the same functions: layout:SetDragValue(x) and layout.DragValue = x do the same
// work. A new property needs an entry in both lists to keep that true. The two sizes go through
// SetSize because they accept two argument forms; the others take a single value and use Seq.
// Scrolling and jumps are not listed, since they come from ILayout by way of the
// ISequentialListLayout base.
const ClassBinding<SequentialLayout> s_sequentialLayout(
    tavra::swig::EngineModule(),
    {
        .name = "SequentialLayout",
        .pretty = "tavra::SequentialLayout *",
        .constructor = Constructor<SequentialLayout>,
        .destructor = DeleteObject<SequentialLayout>,
        .methods =
            {
                {"GetItemSize", Seq<&SequentialLayout::GetItemSize>},
                {"SetItemSize",
                 &SetSize<SequentialLayout, &SequentialLayout::SetItemSize, "SequentialLayout_SetItemSize">},
                {"GetHeaderSize", Seq<&SequentialLayout::GetHeaderSize>},
                {"SetHeaderSize",
                 &SetSize<SequentialLayout, &SequentialLayout::SetHeaderSize, "SequentialLayout_SetHeaderSize">},
                {"GetBringSelectedIntoView", Seq<&SequentialLayout::GetBringSelectedIntoView>},
                {"SetBringSelectedIntoView", Seq<&SequentialLayout::SetBringSelectedIntoView>},
                {"GetDisableScrollClamping", Seq<&SequentialLayout::GetDisableScrollClamping>},
                {"SetDisableScrollClamping", Seq<&SequentialLayout::SetDisableScrollClamping>},
                {"GetDragValue", Seq<&SequentialLayout::GetDragValue>},
                {"SetDragValue", Seq<&SequentialLayout::SetDragValue>},
                {"GetElasticity", Seq<&SequentialLayout::GetElasticity>},
                {"SetElasticity", Seq<&SequentialLayout::SetElasticity>},
                {"GetMaxElasticity", Seq<&SequentialLayout::GetMaxElasticity>},
                {"SetMaxElasticity", Seq<&SequentialLayout::SetMaxElasticity>},
                {"GetDampenFactor", Seq<&SequentialLayout::GetDampenFactor>},
                {"SetDampenFactor", Seq<&SequentialLayout::SetDampenFactor>},
                {"GetDampenDistance", Seq<&SequentialLayout::GetDampenDistance>},
                {"SetDampenDistance", Seq<&SequentialLayout::SetDampenDistance>},
            },
        .attributes =
            {
                {"ItemSize", Seq<&SequentialLayout::GetItemSize>,
                 &SetSize<SequentialLayout, &SequentialLayout::SetItemSize, "SequentialLayout_SetItemSize">},
                {"HeaderSize", Seq<&SequentialLayout::GetHeaderSize>,
                 &SetSize<SequentialLayout, &SequentialLayout::SetHeaderSize, "SequentialLayout_SetHeaderSize">},
                {"BringSelectedIntoView", Seq<&SequentialLayout::GetBringSelectedIntoView>,
                 Seq<&SequentialLayout::SetBringSelectedIntoView>},
                {"DisableScrollClamping", Seq<&SequentialLayout::GetDisableScrollClamping>,
                 Seq<&SequentialLayout::SetDisableScrollClamping>},
                {"DragValue", Seq<&SequentialLayout::GetDragValue>, Seq<&SequentialLayout::SetDragValue>},
                {"Elasticity", Seq<&SequentialLayout::GetElasticity>, Seq<&SequentialLayout::SetElasticity>},
                {"MaxElasticity", Seq<&SequentialLayout::GetMaxElasticity>, Seq<&SequentialLayout::SetMaxElasticity>},
                {"DampenFactor", Seq<&SequentialLayout::GetDampenFactor>, Seq<&SequentialLayout::SetDampenFactor>},
                {"DampenDistance", Seq<&SequentialLayout::GetDampenDistance>,
                 Seq<&SequentialLayout::SetDampenDistance>},
            },
        .bases = {Base<SequentialLayout, ISequentialListLayout>("tavra::ISequentialListLayout *")},
        .scriptType = &SequentialLayout::s_pvSwigType,
    });

// Follows the pattern of the sequential table, with properties offered as methods and as
// attributes, but has no header size. It adds the selection node, the drawing order of the
// selection and the scroll behavior. The two selector hooks and onMomentumFinish exist only as
// attributes with a null setter, so scripts can fetch them but not replace them. The base is
// IListLayout, not the sequential interface, which makes this a layout for ListView and not for
// SequentialListView.
const ClassBinding<TileLayout> s_tileLayout(
    tavra::swig::EngineModule(),
    {
        .name = "TileLayout",
        .pretty = "tavra::TileLayout *",
        .constructor = Constructor<TileLayout>,
        .destructor = DeleteObject<TileLayout>,
        .methods =
            {
                {"GetItemSize", Tile<&TileLayout::GetItemSize>},
                {"SetItemSize", &SetSize<TileLayout, &TileLayout::SetItemSize, "TileLayout_SetItemSize">},
                {"GetBringSelectedIntoView", Tile<&TileLayout::GetBringSelectedIntoView>},
                {"SetBringSelectedIntoView", Tile<&TileLayout::SetBringSelectedIntoView>},
                {"GetDisableScrollClamping", Tile<&TileLayout::GetDisableScrollClamping>},
                {"SetDisableScrollClamping", Tile<&TileLayout::SetDisableScrollClamping>},
                {"GetDragValue", Tile<&TileLayout::GetDragValue>},
                {"SetDragValue", Tile<&TileLayout::SetDragValue>},
                {"GetElasticity", Tile<&TileLayout::GetElasticity>},
                {"SetElasticity", Tile<&TileLayout::SetElasticity>},
                {"GetMaxElasticity", Tile<&TileLayout::GetMaxElasticity>},
                {"SetMaxElasticity", Tile<&TileLayout::SetMaxElasticity>},
                {"GetDampenFactor", Tile<&TileLayout::GetDampenFactor>},
                {"SetDampenFactor", Tile<&TileLayout::SetDampenFactor>},
                {"GetDampenDistance", Tile<&TileLayout::GetDampenDistance>},
                {"SetDampenDistance", Tile<&TileLayout::SetDampenDistance>},
                {"GetSelectionNode", Tile<&TileLayout::GetSelectionNode>},
                {"SetSelectionNode", Tile<&TileLayout::SetSelectionNode>},
                {"GetRenderSelectionFirst", Tile<&TileLayout::GetRenderSelectionFirst>},
                {"SetRenderSelectionFirst", Tile<&TileLayout::SetRenderSelectionFirst>},
                {"GetScrollBehavior", Tile<&TileLayout::GetScrollBehavior>},
                {"SetScrollBehavior", Tile<&TileLayout::SetScrollBehavior>},
            },
        .attributes =
            {
                {"ItemSize", Tile<&TileLayout::GetItemSize>,
                 &SetSize<TileLayout, &TileLayout::SetItemSize, "TileLayout_SetItemSize">},
                {"BringSelectedIntoView", Tile<&TileLayout::GetBringSelectedIntoView>,
                 Tile<&TileLayout::SetBringSelectedIntoView>},
                {"DisableScrollClamping", Tile<&TileLayout::GetDisableScrollClamping>,
                 Tile<&TileLayout::SetDisableScrollClamping>},
                {"DragValue", Tile<&TileLayout::GetDragValue>, Tile<&TileLayout::SetDragValue>},
                {"Elasticity", Tile<&TileLayout::GetElasticity>, Tile<&TileLayout::SetElasticity>},
                {"MaxElasticity", Tile<&TileLayout::GetMaxElasticity>, Tile<&TileLayout::SetMaxElasticity>},
                {"DampenFactor", Tile<&TileLayout::GetDampenFactor>, Tile<&TileLayout::SetDampenFactor>},
                {"DampenDistance", Tile<&TileLayout::GetDampenDistance>, Tile<&TileLayout::SetDampenDistance>},
                {"SelectionNode", Tile<&TileLayout::GetSelectionNode>, Tile<&TileLayout::SetSelectionNode>},
                {"RenderSelectionFirst", Tile<&TileLayout::GetRenderSelectionFirst>,
                 Tile<&TileLayout::SetRenderSelectionFirst>},
                {"ScrollBehavior", Tile<&TileLayout::GetScrollBehavior>, Tile<&TileLayout::SetScrollBehavior>},
                {"ExtendShowSelector", Tile<&TileLayout::GetExtendShowSelector>, nullptr},
                {"ExtendHideSelector", Tile<&TileLayout::GetExtendHideSelector>, nullptr},
                {"onMomentumFinish", Tile<&TileLayout::GetOnMomentumFinish>, nullptr},
            },
        .bases = {Base<TileLayout, IListLayout>("tavra::IListLayout *")},
        .scriptType = &TileLayout::s_pvSwigType,
    });

// Fixes the class to PathLayout so that the table below has to name only the member:
// PathEvent<&PathLayout::OnItemArranged> is the address of EventAttribute<PathLayout,
// &PathLayout::OnItemArranged>. The result is an ordinary Lua function pointer and goes in the
// getter slot.
template <auto Member>
constexpr lua_CFunction PathEvent = &EventAttribute<PathLayout, Member>;

// Only what PathLayout adds is listed. Item size, elasticity, scroll behavior and the rest come
// from the TileLayout base, whose type name here is the same text as in that class's own entry;
// change the two together. The switches and smoothing factors are bound as fields, so writing one
// passes through no setter of PathLayout. NotifyPathChanged is a separate call that a script has
// to make itself. The Extend hooks and OnItemArranged can be read but not assigned; each of the
// four paths has its own Use switch, Smooth switch, factor and AtPoint hook.
const ClassBinding<PathLayout> s_pathLayout(tavra::swig::EngineModule(), {
    .name = "PathLayout",
    .pretty = "tavra::PathLayout *",
    .constructor = Constructor<PathLayout>,
    .destructor = DeleteObject<PathLayout>,
    .methods = {
        {"NotifyPathChanged", Method<&PathLayout::NotifyPathChanged>},
    },
    .attributes = {
        {"UsePositionPath", FieldGet<&PathLayout::UsePositionPath>, FieldSet<&PathLayout::UsePositionPath>},
        {"UseOpacityPath", FieldGet<&PathLayout::UseOpacityPath>, FieldSet<&PathLayout::UseOpacityPath>},
        {"UseScalePath", FieldGet<&PathLayout::UseScalePath>, FieldSet<&PathLayout::UseScalePath>},
        {"UseRotationPath", FieldGet<&PathLayout::UseRotationPath>, FieldSet<&PathLayout::UseRotationPath>},
        {"SmoothPosition", FieldGet<&PathLayout::SmoothPosition>, FieldSet<&PathLayout::SmoothPosition>},
        {"SmoothOpacity", FieldGet<&PathLayout::SmoothOpacity>, FieldSet<&PathLayout::SmoothOpacity>},
        {"SmoothScale", FieldGet<&PathLayout::SmoothScale>, FieldSet<&PathLayout::SmoothScale>},
        {"SmoothRotation", FieldGet<&PathLayout::SmoothRotation>, FieldSet<&PathLayout::SmoothRotation>},
        {"PositionSmoothFactor", FieldGet<&PathLayout::PositionSmoothFactor>, FieldSet<&PathLayout::PositionSmoothFactor>},
        {"OpacitySmoothFactor", FieldGet<&PathLayout::OpacitySmoothFactor>, FieldSet<&PathLayout::OpacitySmoothFactor>},
        {"ScaleSmoothFactor", FieldGet<&PathLayout::ScaleSmoothFactor>, FieldSet<&PathLayout::ScaleSmoothFactor>},
        {"RotationSmoothFactor", FieldGet<&PathLayout::RotationSmoothFactor>, FieldSet<&PathLayout::RotationSmoothFactor>},
        {"ExtendGetRealizedViewport", PathEvent<&PathLayout::ExtendGetRealizedViewport>, nullptr},
        {"ExtendGetPositionAtPoint", PathEvent<&PathLayout::ExtendGetPositionAtPoint>, nullptr},
        {"ExtendGetOpacityAtPoint", PathEvent<&PathLayout::ExtendGetOpacityAtPoint>, nullptr},
        {"ExtendGetScaleAtPoint", PathEvent<&PathLayout::ExtendGetScaleAtPoint>, nullptr},
        {"ExtendGetRotationAtPoint", PathEvent<&PathLayout::ExtendGetRotationAtPoint>, nullptr},
        {"OnItemArranged", PathEvent<&PathLayout::OnItemArranged>, nullptr},
    },
    .bases = {Base<PathLayout, TileLayout>("tavra::TileLayout *")},
    .scriptType = &PathLayout::s_pvSwigType,
});

} // namespace
