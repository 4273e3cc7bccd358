// Script class "Behavior": what a behaviour's scripts see as "this".
#include "foundation/SwigBinding.h"
#include "tavra/include/Behavior.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::Behavior;

// Adds no members of its own: what scripts can call comes through the Asset base. The base string
// is the same as the .pretty text in Asset's binding, so keep the two equal.
const ClassBinding<Behavior> s_behavior(tavra::swig::EngineModule(), {
    .name = "Behavior",
    .pretty = "tavra::Behavior *",
    .constructor = Constructor<Behavior>,
    .destructor = DeleteObject<Behavior>,
    .methods = {},
    .attributes = {},
    .bases = {Base<Behavior, Asset>("tavra::Asset *")},
    .scriptType = &Behavior::s_pvSwigType,
});

} // namespace
