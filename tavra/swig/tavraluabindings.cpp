#include "tavra/swig/tavraluabindings.h"

#include "foundation/SwigRuntime.h"

namespace tavra::swig {

lodrin::swig::Module &EngineModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("tavra");
    return module;
}

} // namespace tavra::swig

extern "C" int luaopen_tavra(lua_State *L) { return tavra::swig::EngineModule().Open(L); }

extern "C" void *SwigPushNewObject_tavra(lua_State *L, void *object, void *type, int owned)
{
    return lodrin::swig::PushObject(L, object, static_cast<lodrin::swig::TypeInfo *>(type), owned != 0);
}
