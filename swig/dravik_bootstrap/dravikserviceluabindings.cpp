/*
 * Puts a status enumeration's class and constants into a script module and opens that module for a
 * Lua state. Registration happens during static initialisation: the binding objects below attach
 * themselves as they are constructed, and reach the module through DravikBootstrapModule().
 * OpenDravikBootstrapModule comes later and works with what has been registered by then, so a new
 * binding belongs among the statics and not in the opener.
 */
#include "swig/dravik_bootstrap/dravikserviceluabindings.h"

#include "foundation/SwigBinding.h"
#include "operators/dravik/DravikBootstrapStatus.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &DravikBootstrapModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("dravik_bootstrap_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using Trelin::Services::DravikBootstrap::DravikBootstrapStatus;

const CommonServiceClasses s_common(DravikBootstrapModule());

// The enumeration's own class carries no members; scripts use the constants.
const ClassBinding<DravikBootstrapStatus> s_status(DravikBootstrapModule(), {
    .name = "DravikBootstrapStatus",
    .pretty = "Trelin::Services::DravikBootstrap::DravikBootstrapStatus *"});

const ConstantBinding s_constants(DravikBootstrapModule(), {
    {"DravikBootstrapStatus_Idle", DravikBootstrapStatus::Idle},
    {"DravikBootstrapStatus_Connecting", DravikBootstrapStatus::Connecting},
    {"DravikBootstrapStatus_Connected", DravikBootstrapStatus::Connected},
    {"DravikBootstrapStatus_SendingRequest", DravikBootstrapStatus::SendingRequest},
    {"DravikBootstrapStatus_Redirect", DravikBootstrapStatus::Redirect},
    {"DravikBootstrapStatus_ReceiveResponse", DravikBootstrapStatus::ReceiveResponse},
    {"DravikBootstrapStatus_Closed", DravikBootstrapStatus::Closed},
    {"DravikBootstrapStatus_Unknown", DravikBootstrapStatus::Unknown},
    {"DravikBootstrapStatus_Error", DravikBootstrapStatus::Error},
    {"DravikBootstrapStatus_Completed", DravikBootstrapStatus::Completed},
    {"DravikBootstrapStatus_Disconnected", DravikBootstrapStatus::Disconnected},
});

} // namespace

int OpenDravikBootstrapModule(lua_State *state)
{
    // Refers to a symbol of the binding file, so that a linker which takes only needed objects
    // from a static library keeps that file and its static registrations.
    LinkDravikBootstrapBinding();
    DravikBootstrapModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
