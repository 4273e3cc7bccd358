// Script class "Group": the plain container node; scripts may create one.
#include "foundation/SwigBinding.h"
#include "tavra/include/Group.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Group;
using tavra::Node;

const ClassBinding<Group> s_group(tavra::swig::EngineModule(), {
    .name = "Group",
    .pretty = "tavra::Group *",
    .constructor = Constructor<Group>,
    .destructor = DeleteObject<Group>,
    .methods = {},
    .attributes = {},
    .bases = {Base<Group, Node>("tavra::Node *")},
    .scriptType = &Group::s_pvSwigType,
});

} // namespace
