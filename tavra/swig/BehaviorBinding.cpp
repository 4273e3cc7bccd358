// Script class "Behavior": what a behaviour's scripts see as "this".
#include "foundation/SwigBinding.h"
#include "tavra/include/Behavior.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Behavior;

const ClassBinding<Behavior> s_behavior(tavra::swig::EngineModule(), {
    .name = "Behavior",
    .pretty = "tavra::Behavior *",
    .methods = {},
    .attributes = {},
    .bases = {},
    .scriptType = &Behavior::s_pvSwigType,
});

} // namespace
