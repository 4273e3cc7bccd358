#include "shell/ScriptStates.h"

#include "shell/Application.h"
#include "swig/call_log_databaseluabindings.h"
#include "swig/contacts_databaseluabindings.h"
#include "swig/machine_statusluabindings.h"
#include "swig/trelinluabindings.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/tavraluabindings.h"

#include <iterator>

namespace Trelin {

namespace {

// Each service module joins this table with its service.
const ScriptStates::ServiceModule kServiceModules[] = {
    {"io_svc", nullptr},
    {"machine_status_svc", &swig::OpenMachineStatusModule},
    {"messaging_svc", nullptr},
    {"weather_svc", nullptr},
    {"contacts_database_svc", &Trelin::swig::OpenContactsDatabaseModule},
    {"call_log_database_svc", &swig::OpenCallLogDatabaseModule},
    {"audio_manager_svc", nullptr},
    {"camera_album_svc", nullptr},
    {"ambrel_svc", nullptr},
    {"Pentara_manager_svc", nullptr},
    {"favorites_svc", nullptr},
    {"launcher_svc", nullptr},
    {"RSSReader_svc", nullptr},
    {"cril_svc", nullptr},
    {"dravik_bootstrap_svc", nullptr},
};

} // namespace

const ScriptStates::ServiceModule *ScriptStates::ServiceModules(int &count)
{
    count = int(std::size(kServiceModules));
    return kServiceModules;
}

void ScriptStates::Connect(tavra::Movie &movie)
{
    movie.OnConnectExternalLuaBindings.Connect(&ScriptStates::OnLuaStateCreated);
    movie.OnConnectExternalLuaBindings.Connect(&ScriptStates::SetApplicationGlobal);
}

void ScriptStates::OnLuaStateCreated(lua_State *state)
{
    OpenCoreScriptModule(state);
    for (const ServiceModule &module : kServiceModules)
        if (module.opener)
            RegisterPreloadModule(state, module.name, module.opener);
}

void ScriptStates::RegisterPreloadModule(lua_State *state, const char *name, lua_CFunction opener)
{
    const int top = lua_gettop(state);
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "preload");
        if (lua_istable(state, -1)) {
            lua_pushcfunction(state, opener);
            lua_setfield(state, -2, name);
        }
    }
    lua_settop(state, top);
}

void ScriptStates::SetApplicationGlobal(lua_State *state)
{
    Application *application = Application::Existing();
    if (!application)
        return;
    const Bstrlib::BString name = application->GetGlobalName();
    const lodrin::SwigScriptObject object = application->CreateScriptObject();
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    platform::script::PushString(state, std::u16string_view(name, size_t(name.length())));
    if (object.type)
        SwigPushNewObject_tavra(state, object.object, object.type, object.owned);
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

} // namespace Trelin
