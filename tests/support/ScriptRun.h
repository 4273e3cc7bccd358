#pragma once
// Runs a chunk of script text in a test's state: "" on success, else the error
// value as text (a string as it is, anything else as "<type>", so nil is "<nil>").
#include <lua.hpp>

#include <string>

namespace testsupport {

inline std::string RunChunk(lua_State *L, const std::string &code)
{
    if (luaL_loadbuffer(L, code.data(), code.size(), "test") == 0 && lua_pcall(L, 0, 0, 0) == 0)
        return "";
    std::string error = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1)
                                                       : "<" + std::string(luaL_typename(L, -1)) + ">";
    lua_settop(L, 0);
    return error;
}

// The expression as tostring gives it, or "error: " and the error's text.
inline std::string EvalChunk(lua_State *L, const std::string &expression)
{
    const std::string error = RunChunk(L, "probe = tostring(" + expression + ")");
    if (!error.empty())
        return "error: " + error;
    lua_getglobal(L, "probe");
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

} // namespace testsupport
