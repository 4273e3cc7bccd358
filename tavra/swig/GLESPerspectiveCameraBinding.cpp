// Script class "GLESPerspectiveCamera": the "3D Camera" with its look-at vectors
// and viewing angle.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESPerspectiveCamera.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::FixedProperty;
using tavra::GLESBaseCamera;
using tavra::GLESPerspectiveCamera;
using tavra::Vector3Property;

// Property attributes copy the value of a property of the same class; a null
// camera takes no write.
template <class P, P &(GLESPerspectiveCamera::*Property)()>
int AssignProperty(lua_State *L)
{
    // The accessor is a template argument, not a captured value, so each attribute gets its own
    // plain function of the kind the table holds, while the body is written once.
    return Guard(L, [L]() -> int {
        GLESPerspectiveCamera *self = ObjectArg<GLESPerspectiveCamera>(L, 1);
        // Read before the null test, so argument 2 is converted and checked even when the camera
        // is null and the write is skipped.
        const P &value = Arg<const P &>(L, 2);
        if (self)
            (self->*Property)() = value;
        return 0;
    });
}

// Reading an attribute calls the accessor for the camera's own property, while writing assigns
// into that same property. The camera therefore keeps its property objects for life, and a
// script's property is only a source of the value. Viewport comes from the base.
const ClassBinding<GLESPerspectiveCamera> s_camera(tavra::swig::EngineModule(), {
    .name = "GLESPerspectiveCamera",
    .pretty = "tavra::GLESPerspectiveCamera *",
    .constructor = Constructor<GLESPerspectiveCamera>,
    .destructor = DeleteObject<GLESPerspectiveCamera>,
    .attributes = {
        {"CameraPosition", Method<&GLESPerspectiveCamera::GetCameraPosition>,
         AssignProperty<Vector3Property, &GLESPerspectiveCamera::GetCameraPosition>},
        {"LookAtPosition", Method<&GLESPerspectiveCamera::GetLookAtPosition>,
         AssignProperty<Vector3Property, &GLESPerspectiveCamera::GetLookAtPosition>},
        {"UpVector", Method<&GLESPerspectiveCamera::GetUpVector>,
         AssignProperty<Vector3Property, &GLESPerspectiveCamera::GetUpVector>},
        {"ViewAngle", Method<&GLESPerspectiveCamera::GetViewingAngle>,
         AssignProperty<FixedProperty, &GLESPerspectiveCamera::GetViewingAngle>},
    },
    .bases = {Base<GLESPerspectiveCamera, GLESBaseCamera>("tavra::GLESBaseCamera *")},
    .scriptType = &GLESPerspectiveCamera::s_pvSwigType,
});

} // namespace
