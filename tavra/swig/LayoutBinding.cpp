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

// (size) copies a Vector3F, (x, y, z) takes three numbers; the layout then lays out afresh.
template <class Layout, void (Layout::*Set)(const Vector3F &), FixedString Name>
int SetSize(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int count = lua_gettop(L);
        if (count != 2 && count != 4)
            RaiseNoMatch(L, Name.value);
        Layout *self = SelfArg<Layout>(L);
        Vector3F size;
        if (count == 2)
            size = Arg<const Vector3F &>(L, 2);
        else
            size = Vector3F(Arg<float>(L, 2), Arg<float>(L, 3), Arg<float>(L, 4));
        (self->*Set)(size);
        return 0;
    });
}

const ClassBinding<SequentialLayout> s_sequentialLayout(tavra::swig::EngineModule(), {
    .name = "SequentialLayout",
    .pretty = "tavra::SequentialLayout *",
    .constructor = Constructor<SequentialLayout>,
    .destructor = DeleteObject<SequentialLayout>,
    .methods = {
        {"GetItemSize", Method<&SequentialLayout::GetItemSize>},
        {"SetItemSize", &SetSize<SequentialLayout, &SequentialLayout::SetItemSize, "SequentialLayout_SetItemSize">},
        {"GetHeaderSize", Method<&SequentialLayout::GetHeaderSize>},
        {"SetHeaderSize", &SetSize<SequentialLayout, &SequentialLayout::SetHeaderSize, "SequentialLayout_SetHeaderSize">},
        {"GetBringSelectedIntoView", Method<&SequentialLayout::GetBringSelectedIntoView>},
        {"SetBringSelectedIntoView", Method<&SequentialLayout::SetBringSelectedIntoView>},
        {"GetDisableScrollClamping", Method<&SequentialLayout::GetDisableScrollClamping>},
        {"SetDisableScrollClamping", Method<&SequentialLayout::SetDisableScrollClamping>},
        {"GetDragValue", Method<&SequentialLayout::GetDragValue>},
        {"SetDragValue", Method<&SequentialLayout::SetDragValue>},
        {"GetElasticity", Method<&SequentialLayout::GetElasticity>},
        {"SetElasticity", Method<&SequentialLayout::SetElasticity>},
        {"GetMaxElasticity", Method<&SequentialLayout::GetMaxElasticity>},
        {"SetMaxElasticity", Method<&SequentialLayout::SetMaxElasticity>},
        {"GetDampenFactor", Method<&SequentialLayout::GetDampenFactor>},
        {"SetDampenFactor", Method<&SequentialLayout::SetDampenFactor>},
        {"GetDampenDistance", Method<&SequentialLayout::GetDampenDistance>},
        {"SetDampenDistance", Method<&SequentialLayout::SetDampenDistance>},
    },
    .attributes = {
        {"ItemSize", Method<&SequentialLayout::GetItemSize>,
         &SetSize<SequentialLayout, &SequentialLayout::SetItemSize, "SequentialLayout_SetItemSize">},
        {"HeaderSize", Method<&SequentialLayout::GetHeaderSize>,
         &SetSize<SequentialLayout, &SequentialLayout::SetHeaderSize, "SequentialLayout_SetHeaderSize">},
        {"BringSelectedIntoView", Method<&SequentialLayout::GetBringSelectedIntoView>,
         Method<&SequentialLayout::SetBringSelectedIntoView>},
        {"DisableScrollClamping", Method<&SequentialLayout::GetDisableScrollClamping>,
         Method<&SequentialLayout::SetDisableScrollClamping>},
        {"DragValue", Method<&SequentialLayout::GetDragValue>, Method<&SequentialLayout::SetDragValue>},
        {"Elasticity", Method<&SequentialLayout::GetElasticity>, Method<&SequentialLayout::SetElasticity>},
        {"MaxElasticity", Method<&SequentialLayout::GetMaxElasticity>, Method<&SequentialLayout::SetMaxElasticity>},
        {"DampenFactor", Method<&SequentialLayout::GetDampenFactor>, Method<&SequentialLayout::SetDampenFactor>},
        {"DampenDistance", Method<&SequentialLayout::GetDampenDistance>, Method<&SequentialLayout::SetDampenDistance>},
    },
    .bases = {Base<SequentialLayout, ISequentialListLayout>("tavra::ISequentialListLayout *")},
    .scriptType = &SequentialLayout::s_pvSwigType,
});

const ClassBinding<TileLayout> s_tileLayout(tavra::swig::EngineModule(), {
    .name = "TileLayout",
    .pretty = "tavra::TileLayout *",
    .constructor = Constructor<TileLayout>,
    .destructor = DeleteObject<TileLayout>,
    .methods = {
        {"GetItemSize", Method<&TileLayout::GetItemSize>},
        {"SetItemSize", &SetSize<TileLayout, &TileLayout::SetItemSize, "TileLayout_SetItemSize">},
        {"GetBringSelectedIntoView", Method<&TileLayout::GetBringSelectedIntoView>},
        {"SetBringSelectedIntoView", Method<&TileLayout::SetBringSelectedIntoView>},
        {"GetDisableScrollClamping", Method<&TileLayout::GetDisableScrollClamping>},
        {"SetDisableScrollClamping", Method<&TileLayout::SetDisableScrollClamping>},
        {"GetDragValue", Method<&TileLayout::GetDragValue>},
        {"SetDragValue", Method<&TileLayout::SetDragValue>},
        {"GetElasticity", Method<&TileLayout::GetElasticity>},
        {"SetElasticity", Method<&TileLayout::SetElasticity>},
        {"GetMaxElasticity", Method<&TileLayout::GetMaxElasticity>},
        {"SetMaxElasticity", Method<&TileLayout::SetMaxElasticity>},
        {"GetDampenFactor", Method<&TileLayout::GetDampenFactor>},
        {"SetDampenFactor", Method<&TileLayout::SetDampenFactor>},
        {"GetDampenDistance", Method<&TileLayout::GetDampenDistance>},
        {"SetDampenDistance", Method<&TileLayout::SetDampenDistance>},
        {"GetSelectionNode", Method<&TileLayout::GetSelectionNode>},
        {"SetSelectionNode", Method<&TileLayout::SetSelectionNode>},
        {"GetRenderSelectionFirst", Method<&TileLayout::GetRenderSelectionFirst>},
        {"SetRenderSelectionFirst", Method<&TileLayout::SetRenderSelectionFirst>},
        {"GetScrollBehavior", Method<&TileLayout::GetScrollBehavior>},
        {"SetScrollBehavior", Method<&TileLayout::SetScrollBehavior>},
    },
    .attributes = {
        {"ItemSize", Method<&TileLayout::GetItemSize>, &SetSize<TileLayout, &TileLayout::SetItemSize, "TileLayout_SetItemSize">},
        {"BringSelectedIntoView", Method<&TileLayout::GetBringSelectedIntoView>, Method<&TileLayout::SetBringSelectedIntoView>},
        {"DisableScrollClamping", Method<&TileLayout::GetDisableScrollClamping>, Method<&TileLayout::SetDisableScrollClamping>},
        {"DragValue", Method<&TileLayout::GetDragValue>, Method<&TileLayout::SetDragValue>},
        {"Elasticity", Method<&TileLayout::GetElasticity>, Method<&TileLayout::SetElasticity>},
        {"MaxElasticity", Method<&TileLayout::GetMaxElasticity>, Method<&TileLayout::SetMaxElasticity>},
        {"DampenFactor", Method<&TileLayout::GetDampenFactor>, Method<&TileLayout::SetDampenFactor>},
        {"DampenDistance", Method<&TileLayout::GetDampenDistance>, Method<&TileLayout::SetDampenDistance>},
        {"SelectionNode", Method<&TileLayout::GetSelectionNode>, Method<&TileLayout::SetSelectionNode>},
        {"RenderSelectionFirst", Method<&TileLayout::GetRenderSelectionFirst>, Method<&TileLayout::SetRenderSelectionFirst>},
        {"ScrollBehavior", Method<&TileLayout::GetScrollBehavior>, Method<&TileLayout::SetScrollBehavior>},
        {"ExtendShowSelector", Method<&TileLayout::GetExtendShowSelector>, nullptr},
        {"ExtendHideSelector", Method<&TileLayout::GetExtendHideSelector>, nullptr},
        {"onMomentumFinish", Method<&TileLayout::GetOnMomentumFinish>, nullptr},
    },
    .bases = {Base<TileLayout, IListLayout>("tavra::IListLayout *")},
    .scriptType = &TileLayout::s_pvSwigType,
});

template <auto Member>
constexpr lua_CFunction PathEvent = &EventAttribute<PathLayout, Member>;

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
