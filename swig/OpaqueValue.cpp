/*
 * Gives owned values whose type has no class record one shared metatable, whose __gc runs their
 * release function; it is built on first need and kept in the Lua registry.
 */
#include "swig/OpaqueValue.h"

namespace Trelin::swig {

namespace {

char g_opaqueKey;

int CollectOpaque(lua_State *L)
{
    lodrin::swig::Value *v = lodrin::swig::ToValue(L, 1);
    if (v && v->owned) {
        // Cleared before the release runs, so a repeated call on the same value releases nothing.
        v->owned = 0;
        if (v->release)
            v->release(v->releaseData);
    }
    return 0;
}

} // namespace

void PushOpaque(lua_State *L, void *object, lodrin::swig::TypeInfo *type, void (*release)(void *), void *data)
{
    lodrin::swig::Value *v = lodrin::swig::PushReleased(L, object, type, release, data);
    if (!v || (type && type->cls))
        return;
    lua_pushlightuserdata(L, &g_opaqueKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "__gc");
        lua_pushcfunction(L, &CollectOpaque);
        lua_rawset(L, -3);
        // The registry gets a second reference to the table; the first stays on the stack for
        // lua_setmetatable.
        lua_pushlightuserdata(L, &g_opaqueKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
}

} // namespace Trelin::swig
