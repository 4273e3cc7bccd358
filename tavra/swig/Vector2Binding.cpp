// Script class "Vector2": made by scripts to hand to properties; no members.
#include "foundation/SwigBinding.h"
#include "tavra/include/Vector2.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::fixed;
using tavra::Vector2;

const ClassBinding<Vector2> s_vector2(tavra::swig::EngineModule(), {
    .name = "Vector2",
    .pretty = "tavra::Vector2 *",
    .constructor = Overloads<"new_Vector2", New<Vector2>, New<Vector2, fixed, fixed>>,
    .destructor = DeleteObject<Vector2>,
});

} // namespace
