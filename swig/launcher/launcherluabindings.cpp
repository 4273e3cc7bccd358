#include "swig/launcher/launcherluabindings.h"

#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &LauncherModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("launcher_svc");
    return module;
}

namespace {

const CommonServiceClasses s_common(LauncherModule());

} // namespace

int OpenLauncherModule(lua_State *state)
{
    LinkPlayerControllerBinding();
    LinkLaunchItemBinding();
    LinkLaunchManagerBinding();
    LinkAsyncIconLoaderBinding();
    LauncherModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
