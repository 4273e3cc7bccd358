// Script class "Selection": the focused object and the vetoable focus change.
// Scripts move the focus without a direction.
#include "foundation/SwigBinding.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/Selection.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::SceneGraphObject;
using tavra::Selection;

// Lets scripts read and move the focus held by a Selection. Focus is written by hand here since
// the member it calls also takes a direction: the wrapper accepts the object alone, supplies
// FocusMovedDirection::None and returns the member's boolean result. The other members go through
// the generic Method wrapper, and the change event has no setter.
int Focus(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Selection *self = SelfArg<Selection>(L);
        SceneGraphObject *object = ObjectArg<SceneGraphObject>(L, 2);
        lua_pushboolean(L, self->Focus(object, tavra::FocusMovedDirection::None));
        return 1;
    });
}

const ClassBinding<Selection> s_selection(tavra::swig::EngineModule(), {
    .name = "Selection",
    .pretty = "tavra::Selection *",
    .constructor = Constructor<Selection>,
    .destructor = DeleteObject<Selection>,
    .methods = {
        {"GetFocus", Method<&Selection::GetFocus>},
        {"Focus", &Focus},
    },
    .attributes = {
        {"onFocusChange", Method<&Selection::GetOnFocusChange>, nullptr},
    },
    .bases = {},
    .scriptType = &Selection::s_pvSwigType,
});

} // namespace
