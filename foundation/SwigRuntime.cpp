#include "foundation/SwigRuntime.h"

#include <cxxabi.h>

#include <cstring>
#include <typeinfo>

namespace lodrin::swig {

namespace {

const char kMetatables[] = "SWIG";
// Registry key of the metatable that lets dependent values of classless types
// release their owner.
char g_dependentKey;

[[noreturn]] void Raise(lua_State *L)
{
    lua_error(L);
    __builtin_unreachable();
}

Value *NewValue(lua_State *L, void *object, TypeInfo *type, bool owned)
{
    auto *v = static_cast<Value *>(lua_newuserdata(L, sizeof(Value)));
    *v = Value{kValueTag, type, owned ? 1 : 0, object, nullptr, 0, nullptr, nullptr};
    return v;
}

void SetClassMetatable(lua_State *L, TypeInfo *type)
{
    if (type && type->cls) {
        PushClassMetatable(L, type->cls);
        lua_setmetatable(L, -2);
    }
}

void AddMembers(lua_State *L, int mt, int get, int set, int fn, const ClassInfo *cls)
{
    for (int i = 0; i < cls->baseCount; ++i)
        if (cls->bases && cls->bases[i])
            AddMembers(L, mt, get, set, fn, cls->bases[i]);
    for (int i = 0; i < cls->attributeCount; ++i) {
        const AttributeEntry &a = cls->attributes[i];
        lua_pushstring(L, a.name);
        lua_pushcfunction(L, a.getter);
        lua_rawset(L, get);
        lua_pushstring(L, a.name);
        lua_pushcfunction(L, a.setter ? a.setter : &ImmutableVariable);
        lua_rawset(L, set);
    }
    for (int i = 0; i < cls->methodCount; ++i) {
        const MethodEntry &m = cls->methods[i];
        lua_pushstring(L, m.name);
        lua_pushcfunction(L, m.function);
        lua_rawset(L, fn);
        if (m.name[0] == '_' && m.name[1] == '_') {
            lua_pushstring(L, m.name);
            lua_pushcfunction(L, m.function);
            lua_rawset(L, mt);
        }
    }
}

// The member tables also sit at these array slots of the metatable: the handlers
// read them there, which is quicker than by name.
// Slot 4 holds the methods that no attribute shadows, so a method call needs one lookup.
enum MemberSlot { kGetSlot = 1, kSetSlot = 2, kFnSlot = 3, kMethodSlot = 4 };

int MemberIndex(lua_State *L);

// Whether reading a member of the class can need the value itself: attributes and
// item handlers can, methods cannot. Leaves the stack as it was.
bool ReadsNeedTheValue(lua_State *L, int mt)
{
    const int top = lua_gettop(L);
    lua_rawgeti(L, mt, kGetSlot);
    lua_pushnil(L);
    bool needed = lua_next(L, -2) != 0;
    lua_settop(L, top);
    lua_pushliteral(L, "__getitem");
    lua_rawget(L, mt);
    needed = needed || !lua_isnil(L, -1);
    lua_settop(L, top);
    return needed;
}

// Once the member tables exist, "__index" becomes a closure over them, so that a
// method lookup (the common case: obj:Method()) is a single raw lookup with no
// metatable or slot reads in between. A class that has only methods gets the
// method table itself, and its method lookups run no native code at all.
void InstallMemberIndex(lua_State *L, int mt)
{
    const bool closure = ReadsNeedTheValue(L, mt);
    lua_pushliteral(L, "__index");
    if (!closure) {
        lua_rawgeti(L, mt, kMethodSlot);
        lua_rawset(L, mt);
        return;
    }
    lua_rawgeti(L, mt, kMethodSlot);
    lua_rawgeti(L, mt, kGetSlot);
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, &MemberIndex, 3);
    lua_rawset(L, mt);
}

// Pushes the member table at `slot`, building the tables on first use; nil for a
// value without class record.
void PushMemberTable(lua_State *L, int mt, MemberSlot slot, const Value *v)
{
    lua_rawgeti(L, mt, slot);
    if (!lua_isnil(L, -1) || !v->type || !v->type->cls)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    const int get = lua_gettop(L);
    lua_newtable(L);
    lua_newtable(L);
    AddMembers(L, mt, get, get + 1, get + 2, v->type->cls);
    static const char *const names[] = {".get", ".set", ".fn"};
    for (int i = 0; i < 3; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushvalue(L, get + i);
        lua_rawset(L, mt);
        lua_pushvalue(L, get + i);
        lua_rawseti(L, mt, kGetSlot + i);
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, get + 2)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, get);
        const bool shadowed = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (shadowed) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_rawseti(L, mt, kMethodSlot);
    InstallMemberIndex(L, mt);
    lua_settop(L, get - 1);
    lua_rawgeti(L, mt, slot);
}

// Accessors are wrappers of this runtime: they are called directly on this frame,
// with the stack laid out as a call would lay it out, which saves a script call.
int CallDirect(lua_State *L, lua_CFunction f, int arguments)
{
    lua_settop(L, arguments);
    return f(L);
}

// Looks `key` up in the member table at `slot`. On a hit the function is left on
// the stack and returned; on a miss the stack is as it was and the answer is null.
lua_CFunction PushMember(lua_State *L, int mt, MemberSlot slot, const Value *v, int key)
{
    PushMemberTable(L, mt, slot, v);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        if (lua_CFunction f = lua_tocfunction(L, -1)) {
            lua_remove(L, -2);
            return f;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return nullptr;
}

// "__index" after the first member use. Upvalues: the unshadowed methods, the
// getters, the metatable. Only values of the class carry the metatable, so a method
// is handed out without looking at the value; everything else checks it first.
int MemberIndex(lua_State *L)
{
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, 3) == LUA_TFUNCTION)
        return 1;
    if (!ToValue(L, 1))
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_CFunction getter = lua_tocfunction(L, 4))
        return CallDirect(L, getter, 1);
    lua_pushliteral(L, "__getitem");
    lua_rawget(L, lua_upvalueindex(3));
    if (lua_CFunction item = lua_tocfunction(L, -1))
        return CallDirect(L, item, 2);
    return 0;
}

// "__index" until the member tables exist; building them replaces it by MemberIndex.
int Index(lua_State *L)
{
    Value *v = ToValue(L, 1);
    if (!v || !lua_getmetatable(L, 1))
        return 0;
    const int mt = lua_gettop(L);
    // The function already in the table is handed out: no new closure per lookup.
    if (PushMember(L, mt, kMethodSlot, v, 2))
        return 1;
    if (lua_CFunction getter = PushMember(L, mt, kGetSlot, v, 2))
        return CallDirect(L, getter, 1);
    if (PushMember(L, mt, kFnSlot, v, 2))
        return 1;
    lua_pushliteral(L, "__getitem");
    lua_rawget(L, mt);
    if (lua_CFunction item = lua_tocfunction(L, -1))
        return CallDirect(L, item, 2);
    return 0;
}

int NewIndex(lua_State *L)
{
    Value *v = ToValue(L, 1);
    if (v && lua_getmetatable(L, 1)) {
        const int mt = lua_gettop(L);
        if (lua_CFunction setter = PushMember(L, mt, kSetSlot, v, 2)) {
            if (setter == &ImmutableVariable) {
                lua_pushfstring(L, "Attempt to set immutable variable: %s", lua_tostring(L, 2));
                Raise(L);
            }
            lua_settop(L, 3);
            lua_remove(L, 2);
            setter(L);
            return 0;
        }
        lua_pushliteral(L, "__setitem");
        lua_rawget(L, mt);
        if (lua_CFunction item = lua_tocfunction(L, -1)) {
            CallDirect(L, item, 3);
            return 0;
        }
    }
    // Engine values hold no script fields of their own.
    lua_pushnil(L);
    Raise(L);
}

int Collect(lua_State *L)
{
    Value *v = ToValue(L, 1);
    if (!v)
        return 0;
    if (v->owned) {
        v->owned = 0;
        if (v->release)
            v->release(v->releaseData);
        else if (v->type && v->type->cls && v->type->cls->destructor && v->object)
            v->type->cls->destructor(v->object);
    }
    if (v->ownerValue) {
        luaL_unref(L, LUA_REGISTRYINDEX, v->ownerRef);
        v->ownerValue = nullptr;
    }
    return 0;
}

int Equal(lua_State *L)
{
    const Value *a = ToValue(L, 1);
    const Value *b = ToValue(L, 2);
    lua_pushboolean(L, a && b && a->object == b->object);
    return 1;
}

} // namespace

void PushClassMetatable(lua_State *L, const ClassInfo *cls)
{
    // The metatable is also kept under the class record's address, which finds it
    // without hashing the two names on every push.
    lua_pushlightuserdata(L, const_cast<ClassInfo *>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushstring(L, kMetatables);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, kMetatables);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushstring(L, cls->name);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        static const MethodEntry handlers[] = {
            {"__index", &Index}, {"__newindex", &NewIndex}, {"__gc", &Collect}, {"__eq", &Equal}};
        lua_pushliteral(L, ".type");
        lua_pushstring(L, cls->name);
        lua_rawset(L, -3);
        for (const MethodEntry &h : handlers) {
            lua_pushstring(L, h.name);
            lua_pushcfunction(L, h.function);
            lua_rawset(L, -3);
        }
        lua_pushstring(L, cls->name);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    lua_pushlightuserdata(L, const_cast<ClassInfo *>(cls));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

Value *PushObject(lua_State *L, void *object, TypeInfo *type, bool owned)
{
    if (!object) {
        lua_pushnil(L);
        return nullptr;
    }
    Value *v = NewValue(L, object, type, owned);
    SetClassMetatable(L, type);
    return v;
}

Value *PushReleased(lua_State *L, void *object, TypeInfo *type, void (*release)(void *), void *data)
{
    Value *v = PushObject(L, object, type, true);
    if (v) {
        v->release = release;
        v->releaseData = data;
    }
    return v;
}

Value *PushDependent(lua_State *L, void *object, TypeInfo *type, int ownerIndex)
{
    if (ownerIndex < 0 && ownerIndex > LUA_REGISTRYINDEX)
        ownerIndex = lua_gettop(L) + ownerIndex + 1;
    if (lua_type(L, ownerIndex) != LUA_TUSERDATA) {
        lua_pushfstring(L, "SWIG_Lua_NewDepPointerObj: invalid object at index %d", ownerIndex);
        Raise(L);
    }
    Value *v = PushObject(L, object, type, false);
    if (!v)
        return nullptr;
    if (!type || !type->cls) {
        lua_pushlightuserdata(L, &g_dependentKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushliteral(L, "__gc");
            lua_pushcfunction(L, &Collect);
            lua_rawset(L, -3);
            lua_pushlightuserdata(L, &g_dependentKey);
            lua_pushvalue(L, -2);
            lua_rawset(L, LUA_REGISTRYINDEX);
        }
        lua_setmetatable(L, -2);
    }
    lua_pushvalue(L, ownerIndex);
    v->ownerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    v->ownerValue = lua_touserdata(L, ownerIndex);
    return v;
}

bool ConvertPointer(lua_State *L, int idx, void **out, TypeInfo *type, bool disown)
{
    if (lua_isnil(L, idx)) {
        *out = nullptr;
        return true;
    }
    Value *v = ToValue(L, idx);
    if (!v)
        return false;
    if (disown)
        v->owned = 0;
    if (!type || v->type == type) {
        *out = v->object;
        return true;
    }
    if (!v->type)
        return false;
    Cast *previous = nullptr;
    for (Cast *c = type->casts; c; previous = c, c = c->next) {
        if (c->type != v->type)
            continue;
        if (previous) {
            previous->next = c->next;
            c->next = type->casts;
            type->casts = c;
        }
        *out = ApplyCast(c, v->object);
        return true;
    }
    return false;
}

void RaiseInvalidArgument(lua_State *L, int position)
{
    lua_pushfstring(L, "Invalid argument %d", position);
    Raise(L);
}

void RaiseNoMatch(lua_State *L, const char *overloadName)
{
    lua_pushfstring(L, "No matching function for overloaded '%s'", overloadName);
    Raise(L);
}

void RaiseArgumentType(lua_State *L, const char *function, const char *expected, int position)
{
    lua_pushfstring(L, "Error in %s, expected a %s at argument number %d\n", function,
                    expected ? expected : "void*", position);
    Raise(L);
}

void RaiseIndexError(lua_State *L, const char *what)
{
    lua_pushfstring(L, "%s:%s", "SWIG_IndexError", what);
    Raise(L);
}

void RaiseTop(lua_State *L) { Raise(L); }

bool IsScriptError()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    return type && std::strcmp(type->name(), "P11lua_longjmp") == 0;
}

int ImmutableVariable(lua_State *L)
{
    lua_pushliteral(L, "This variable is immutable");
    Raise(L);
}

int SwigTypeName(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        const Value *v = ToValue(L, 1);
        lua_pushstring(L, v && v->type && v->type->pretty ? v->type->pretty : "userdata (unknown type)");
    } else {
        lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
    }
    return 1;
}

int SwigEquals(lua_State *L)
{
    if (!lua_isuserdata(L, 1) || !lua_isuserdata(L, 2))
        return 0;
    const Value *a = ToValue(L, 1);
    const Value *b = ToValue(L, 2);
    lua_pushboolean(L, a && b && a->object == b->object);
    return 1;
}

int SwigDisown(lua_State *L)
{
    if (Value *v = ToValue(L, 1))
        v->owned = 0;
    return 0;
}

} // namespace lodrin::swig
