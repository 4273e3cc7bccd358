#pragma once
// A bare script state with the engine's module open, for the list classes'
// bindings: runs chunks and reads results and the objects behind globals.
#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <string>

namespace listscript {

class ListScriptFixture : public bindingtest::EngineScriptTest {
public:
    ListScriptFixture() { EXPECT_EQ(luaopen_tavra(L), 1); }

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

    void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }
};

} // namespace listscript
