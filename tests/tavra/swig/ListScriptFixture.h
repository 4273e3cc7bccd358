#pragma once
// A bare script state with the engine's module open, for the list classes'
// bindings: runs chunks and reads results and the objects behind globals.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace listscript {

struct StateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

class ListScriptFixture : public ::testing::Test {
public:
    ListScriptFixture() { EXPECT_EQ(luaopen_tavra(L), 1); }

    // "" on success, else the error text ("<nil>" for a nil error value).
    std::string Run(const std::string &code) { return testsupport::RunChunk(L, code); }

    // The value of a script expression as text (tostring), or "<error: ...>".
    std::string Eval(const std::string &expression)
    {
        const std::string error = Run("result = tostring(" + expression + ")");
        if (!error.empty())
            return "<error: " + error + ">";
        lua_getglobal(L, "result");
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return text;
    }

    // The native object behind a global value.
    template <class T>
    T *Object(const char *global, bool *owned = nullptr)
    {
        lua_getglobal(L, global);
        lodrin::swig::Value *value = lodrin::swig::ToValue(L, -1);
        lua_pop(L, 1);
        if (!value)
            return nullptr;
        if (owned)
            *owned = value->owned != 0;
        return static_cast<T *>(value->object);
    }

    void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    std::unique_ptr<lua_State, StateCloser> state{platform::script::NewState()};
    lua_State *L = state.get();
};

} // namespace listscript
