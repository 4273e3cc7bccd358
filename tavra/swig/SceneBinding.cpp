// Script type "Scene": a movie's top-level clip, with the clip's methods only.
#include "foundation/SwigBinding.h"
#include "tavra/include/Scene.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::MovieClip;
using tavra::Scene;

const ClassBinding<Scene> s_scene(tavra::swig::EngineModule(), {
    .name = "Scene",
    .pretty = "tavra::Scene *",
    .constructor = Constructor<Scene>,
    .destructor = DeleteObject<Scene>,
    .methods = {},
    .attributes = {},
    .bases = {Base<Scene, MovieClip>("tavra::MovieClip *")},
    .scriptType = &Scene::s_pvSwigType,
});

} // namespace
