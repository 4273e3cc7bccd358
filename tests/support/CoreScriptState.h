#pragma once
// A script state as the shell makes them (the engine's module first, then the
// shell's core module), with helpers to require a service module of the program,
// to put native objects into its globals and to read an expression back as text.
#include "platform/script/Script.h"
#include "shell/ScriptStates.h"
#include "swig/ShellScriptModules.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/ScriptRun.h"

#include <string>

namespace testsupport {

struct CoreScriptState {
    CoreScriptState()
    {
        L = platform::script::NewState();
        luaopen_tavra(L);
        Trelin::OpenCoreScriptModule(L);
    }
    ~CoreScriptState() { Close(); }
    CoreScriptState(const CoreScriptState &) = delete;
    CoreScriptState &operator=(const CoreScriptState &) = delete;

    // Registers the program's opener of the service module and requires it; "" when
    // that went well, else the error.
    std::string Require(const char *module)
    {
        for (const Trelin::ServiceModule &service : Trelin::swig::ShellScriptModules().services)
            if (std::string(service.name) == module && service.opener)
                Trelin::ScriptStates::RegisterPreloadModule(L, service.name, service.opener);
        return Run(std::string("require '") + module + "'");
    }

    // globals[name] = a value of the object that the script does not own.
    void Set(const char *name, void *object, void *type)
    {
        SwigPushNewObject_tavra(L, object, type, 0);
        lua_setglobal(L, name);
    }
    // The expression as tostring gives it, or "error: " and the error's text.
    std::string Eval(const std::string &expression)
    {
        return testsupport::EvalChunk(L, expression);
    }
    std::string Run(const std::string &code) { return RunChunk(L, code); }
    void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    // Closes the state before the object goes, for a test that must release what
    // the script's objects hold (the contact store) after them and in its own order.
    void Close()
    {
        if (L)
            platform::script::Close(L);
        L = nullptr;
    }

    lua_State *L;
};

} // namespace testsupport
