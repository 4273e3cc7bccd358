// Script class "GLESBaseCamera": the viewport shared by both cameras.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::GLESBaseCamera;
using tavra::Node;
using tavra::RectFProperty;

// Copies the value of another rectangle property; a null camera takes no write.
int AssignViewport(lua_State *L)
{
    return Guard(L, [L]() -> int {
        GLESBaseCamera *self = ObjectArg<GLESBaseCamera>(L, 1);
        const RectFProperty &value = Arg<const RectFProperty &>(L, 2);
        if (self)
            self->GetViewport() = value;
        return 0;
    });
}

const ClassBinding<GLESBaseCamera> s_camera(tavra::swig::EngineModule(), {
    .name = "GLESBaseCamera",
    .pretty = "tavra::GLESBaseCamera *",
    .destructor = DeleteObject<GLESBaseCamera>,
    .attributes = {
        {"Viewport", Method<&GLESBaseCamera::GetViewport>, AssignViewport},
    },
    .bases = {Base<GLESBaseCamera, Node>("tavra::Node *")},
    .scriptType = &GLESBaseCamera::s_pvSwigType,
});

} // namespace
