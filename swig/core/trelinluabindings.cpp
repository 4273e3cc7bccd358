/*
 * Holds the single script module that binding objects register with during static initialisation,
 * and later opens it into a Lua state. The Link calls ahead of Open tie the binding files into the
 * program, so a new file needs its own call here.
 */
#include "swig/core/trelinluabindings.h"

namespace Trelin {

namespace swig {

lodrin::swig::Module &CoreModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("trelin");
    return module;
}

} // namespace swig

void OpenCoreScriptModule(lua_State *state)
{
    swig::LinkSharedTypesBinding();
    swig::LinkConstantsBinding();
    swig::LinkNavigationBinding();
    swig::LinkRequestBinding();
    swig::LinkPageBinding();
    swig::LinkDialogBinding();
    swig::LinkApplicationBinding();
    swig::LinkTimeBinding();
    swig::LinkNumberUtilitiesBinding();
    swig::LinkShellBinding();
    swig::LinkStoreBinding();
    swig::LinkTimerBinding();
    swig::LinkXmlBinding();
    swig::LinkQueryConditionBinding();
    swig::LinkMailConditionBinding();
    swig::LinkHttpFileDownloaderBinding();
    swig::LinkPhoneServiceBinding();
    swig::CoreModule().Open(state);
}

} // namespace Trelin
