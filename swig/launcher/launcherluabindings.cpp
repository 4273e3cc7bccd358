#include "swig/launcher/launcherluabindings.h"

namespace Trelin::swig {

lodrin::swig::Module &LauncherModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("launcher_svc");
    return module;
}

int OpenLauncherModule(lua_State *state)
{
    LinkPlayerControllerBinding();
    LauncherModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
