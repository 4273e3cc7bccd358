#pragma once
// The script binding runtime: pushing native objects as typed userdata, converting
// them back, ownership, and the class metatables' handlers. Wrappers are generated
// from binding tables (foundation/SwigBinding.h); this is what they call.
#include "foundation/LuaFrame.h"
#include "foundation/SwigTypes.h"

namespace lodrin::swig {

// A new value for the object: nil (and null) for a null object. The value gets its
// class metatable when the type has a class record.
Value *PushObject(lua_State *L, void *object, TypeInfo *type, bool owned);
// An owned value released through `release` (with `data`) instead of the class destructor.
Value *PushReleased(lua_State *L, void *object, TypeInfo *type, void (*release)(void *), void *data);
// A not-owned value that keeps the value at ownerIndex (a userdata) alive.
Value *PushDependent(lua_State *L, void *object, TypeInfo *type, int ownerIndex);

// The value at idx when it is one of ours, else null. Light userdata has no
// length, so only a full userdata of our size is read.
inline Value *ToValue(lua_State *L, int idx)
{
    if (LuaFrame::Usable() && idx > LUA_REGISTRYINDEX) [[likely]] {
        size_t length = 0;
        auto *v = static_cast<Value *>(LuaFrame::Userdata(LuaFrame::At(L, idx), length));
        return v && length == sizeof(Value) && v->tag == kValueTag ? v : nullptr;
    }
    auto *v = static_cast<Value *>(lua_touserdata(L, idx));
    if (!v || lua_objlen(L, idx) != sizeof(Value))
        return nullptr;
    return v->tag == kValueTag ? v : nullptr;
}

// lua_tonumber and lua_toboolean, read in place when the frame allows.
inline double ToNumber(lua_State *L, int idx)
{
    if (LuaFrame::Usable()) [[likely]]
        if (const LuaFrame::Slot *slot = LuaFrame::At(L, idx); slot && slot->type == LUA_TNUMBER) [[likely]]
            return slot->value.number;
    return lua_tonumber(L, idx);
}

inline bool ToBoolean(lua_State *L, int idx)
{
    if (LuaFrame::Usable() && idx > LUA_REGISTRYINDEX) {
        const LuaFrame::Slot *slot = LuaFrame::At(L, idx);
        if (!slot || slot->type == LUA_TNIL)
            return false;
        return slot->type != LUA_TBOOLEAN || slot->value.boolean != 0;
    }
    return lua_toboolean(L, idx) != 0;
}

// nil gives null; a value converts when its type is `type` or derived from it
// (`type` null: any value). `disown` hands the object to native code.
bool ConvertPointer(lua_State *L, int idx, void **out, TypeInfo *type, bool disown = false);
// The object of type `from` as a `to` (the same type or one it derives from);
// false when `from` does not convert.
bool CastObject(void *object, TypeInfo *from, TypeInfo *to, void **out);

// The runtime's errors, raised as script errors.
[[noreturn]] void RaiseInvalidArgument(lua_State *L, int position);
[[noreturn]] void RaiseNoMatch(lua_State *L, const char *overloadName);
[[noreturn]] void RaiseArgumentType(lua_State *L, const char *function, const char *expected, int position);
[[noreturn]] void RaiseIndexError(lua_State *L, const char *what);
[[noreturn]] void RaiseTop(lua_State *L);

// Inside a catch handler: whether the exception in flight is a script error
// (the C++ build of the runtime throws those; they must pass through wrappers).
bool IsScriptError();

// Pushes the class metatable of the class in this state, making it when missing.
void PushClassMetatable(lua_State *L, const ClassInfo *cls);

// The read-only marker of attribute tables; raises "This variable is immutable".
int ImmutableVariable(lua_State *L);

// Globals of every module.
int SwigTypeName(lua_State *L);
int SwigEquals(lua_State *L);
int SwigDisown(lua_State *L);

} // namespace lodrin::swig
