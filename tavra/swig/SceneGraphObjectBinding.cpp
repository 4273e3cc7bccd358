// Script class "SceneGraphObject": focus from scripts, without a direction.
#include "foundation/SwigBinding.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::SceneGraphObject;

// Lets scripts create and destroy a focusable object, ask it to take the focus, test whether it
// has it, and read its two focus events. The cast in the method table picks the Focus overload
// that takes no arguments. Both events are registered without a setter, so a script can read the
// event but not assign the attribute.
const ClassBinding<SceneGraphObject> s_sceneGraphObject(tavra::swig::EngineModule(), {
    .name = "SceneGraphObject",
    .pretty = "tavra::SceneGraphObject *",
    .constructor = Constructor<SceneGraphObject>,
    .destructor = DeleteObject<SceneGraphObject>,
    .methods = {
        {"Focus", Method<static_cast<bool (SceneGraphObject::*)()>(&SceneGraphObject::Focus)>},
        {"HasFocus", Method<&SceneGraphObject::HasFocus>},
    },
    .attributes = {
        {"onFocusIn", Method<&SceneGraphObject::GetOnFocusIn>, nullptr},
        {"onFocusOut", Method<&SceneGraphObject::GetOnFocusOut>, nullptr},
    },
    .bases = {Base<SceneGraphObject, Asset>("tavra::Asset *")},
    .scriptType = &SceneGraphObject::s_pvSwigType,
});

} // namespace
