/*
 * Fits out each new script state of a movie. Use stores the module table once for the whole
 * program, and Connect makes the movie call OnLuaStateCreated, which reads that table at the
 * moment a state is created; a state made before Use gets no modules. The application is kept
 * twice per state: as a script global, and under a private registry key that ApplicationOf reads
 * back.
 */
#include "shell/ScriptStates.h"

#include "shell/Application.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/tavraluabindings.h"

namespace Trelin {

namespace {

// The registry key of the state's application: the address is unique to this file.
char g_applicationKey = 0;

ScriptModules &Installed()
{
    static ScriptModules modules;
    return modules;
}

} // namespace

void ScriptStates::Use(const ScriptModules &modules) { Installed() = modules; }

const ScriptModules &ScriptStates::Modules() { return Installed(); }

void ScriptStates::Connect(tavra::Movie &movie, Application *application)
{
    movie.OnConnectExternalLuaBindings.Connect(&ScriptStates::OnLuaStateCreated);
    if (application)
        movie.OnConnectExternalLuaBindings.Connect(application, &Application::PublishScriptGlobal);
}

void ScriptStates::OnLuaStateCreated(lua_State *state)
{
    const ScriptModules &modules = Installed();
    if (modules.openCore)
        modules.openCore(state);
    // Services with a null opener are passed over, so a require of their name does not find them
    // in package.preload.
    for (const ServiceModule &module : modules.services)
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
            // The opener is only stored; Lua runs it when a script first requires the name.
            lua_pushcfunction(state, opener);
            lua_setfield(state, -2, name);
        }
    }
    lua_settop(state, top);
}

void ScriptStates::SetApplicationGlobal(lua_State *state, Application &application)
{
    lua_pushlightuserdata(state, &g_applicationKey);
    lua_pushlightuserdata(state, &application);
    lua_rawset(state, LUA_REGISTRYINDEX);

    const Bstrlib::BString name = application.GetGlobalName();
    const lodrin::SwigScriptObject object = application.CreateScriptObject();
    // The stack now holds the globals table, then the name, then the value, which is why rawset
    // finds the table at -3. Being raw, it does not trigger metamethods on the globals.
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    platform::script::PushString(state, std::u16string_view(name, size_t(name.length())));
    if (object.type)
        SwigPushNewObject_tavra(state, object.object, object.type, object.owned);
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

Application *ScriptStates::ApplicationOf(lua_State *state)
{
    lua_pushlightuserdata(state, &g_applicationKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    // A state that was never given an application yields nil here, and lua_touserdata turns that
    // into null.
    auto *application = static_cast<Application *>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return application;
}

} // namespace Trelin
