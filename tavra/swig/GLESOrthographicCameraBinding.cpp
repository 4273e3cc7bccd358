// Script class "GLESOrthographicCamera": the "2D Camera", nothing beyond its base.
#include "foundation/SwigBinding.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::GLESBaseCamera;
using tavra::GLESOrthographicCamera;

// Only creation and deletion are bound here; Viewport is reached through the GLESBaseCamera base,
// and Node through that one. The base text equals the .pretty text of the GLESBaseCamera table, so
// keep the two alike.
const ClassBinding<GLESOrthographicCamera> s_camera(tavra::swig::EngineModule(), {
    .name = "GLESOrthographicCamera",
    .pretty = "tavra::GLESOrthographicCamera *",
    .constructor = Constructor<GLESOrthographicCamera>,
    .destructor = DeleteObject<GLESOrthographicCamera>,
    .bases = {Base<GLESOrthographicCamera, GLESBaseCamera>("tavra::GLESBaseCamera *")},
    .scriptType = &GLESOrthographicCamera::s_pvSwigType,
});

} // namespace
