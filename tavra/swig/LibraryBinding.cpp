// Script class "Library": scripts may make an empty one; it has no members.
#include "foundation/SwigBinding.h"
#include "tavra/include/Library.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Library;

const ClassBinding<Library> s_library(tavra::swig::EngineModule(), {
    .name = "Library",
    .pretty = "tavra::Library *",
    .constructor = Constructor<Library>,
    .destructor = DeleteObject<Library>,
    .methods = {},
    .attributes = {},
    .bases = {},
    .scriptType = &Library::s_pvSwigType,
});

} // namespace
