// Script class "Mouse": the movie's pointer position and its four events.
#include "foundation/SwigBinding.h"
#include "tavra/include/Mouse.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Mouse;

// Publishes the pointer as a view that scripts can read but not assign: the attributes x and y run
// the same getters as the methods GetX and GetY, and each attribute's setter is null. An event is
// likewise reached through its getter, so no assignment can replace it.
const ClassBinding<Mouse> s_mouse(tavra::swig::EngineModule(), {
    .name = "Mouse",
    .pretty = "tavra::Mouse *",
    .constructor = Constructor<Mouse>,
    .destructor = DeleteObject<Mouse>,
    .methods = {
        {"GetX", Method<&Mouse::GetX>},
        {"GetY", Method<&Mouse::GetY>},
    },
    .attributes = {
        {"x", Method<&Mouse::GetX>, nullptr},
        {"y", Method<&Mouse::GetY>, nullptr},
        {"onDown", Method<&Mouse::GetOnDown>, nullptr},
        {"onUp", Method<&Mouse::GetOnUp>, nullptr},
        {"onDoubleClick", Method<&Mouse::GetOnDoubleClick>, nullptr},
        {"onMove", Method<&Mouse::GetOnMove>, nullptr},
    },
    .bases = {},
    .scriptType = &Mouse::s_pvSwigType,
});

} // namespace
