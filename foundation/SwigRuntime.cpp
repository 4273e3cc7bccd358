#include "foundation/SwigRuntime.h"

#include "foundation/SwigValueCache.h"
#include "platform/script/Script.h"

#include <cxxabi.h>

#include <cstring>
#include <typeinfo>
#include <vector>

namespace lodrin::swig {

namespace {

const char kMetatables[] = "SWIG";
// Registry key of the collector metatable of classless values.
char g_collectorKey;

[[noreturn]] void Raise(lua_State *L)
{
    lua_error(L);
    __builtin_unreachable();
}

Value *NewValue(lua_State *L, void *object, TypeInfo *type, bool owned)
{
    auto *v = static_cast<Value *>(lua_newuserdata(L, sizeof(Value)));
    *v = Value{.tag = kValueTag,
               .owned = owned ? 1 : 0,
               .type = type,
               .object = object,
               .ownerValue = nullptr,
               .release = nullptr,
               .releaseData = nullptr,
               .ownerRef = 0,
               .kept = 0};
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

// The attributes of the class and its bases in the order AddMembers takes them.
void CollectAttributes(const ClassInfo *cls, std::vector<const AttributeEntry *> &out)
{
    for (int i = 0; i < cls->baseCount; ++i)
        if (cls->bases && cls->bases[i])
            CollectAttributes(cls->bases[i], out);
    for (int i = 0; i < cls->attributeCount; ++i)
        out.push_back(&cls->attributes[i]);
}

// The member tables also sit at these array slots of the metatable: the handlers
// read them there, which is quicker than by name. Slot 4 holds what a read finds in
// one lookup: the methods that no attribute shadows, as functions, and the attributes,
// as their records (light userdata). Slot 5 holds the attributes' records by name for
// writes, slot 6 the block the records live in.
enum MemberSlot { kGetSlot = 1, kSetSlot = 2, kFnSlot = 3, kReadSlot = 4, kWriteSlot = 5, kRecordSlot = 6 };

// One attribute as the metatable of `cls` serves it. The record names its class, so
// a handler sees whether a value is of its class without reading its own upvalues.
struct AttributeRecord {
    lua_CFunction getter;
    lua_CFunction setter;  // null: read-only
    const ClassInfo *cls;
};
// The block is a userdata that scripts can reach; it can never have the size of a value.
static_assert(sizeof(Value) % sizeof(AttributeRecord) != 0);

[[gnu::always_inline]] inline const AttributeRecord *RecordAt(lua_State *L, int idx)
{
    if (LuaFrame::Usable()) {
        const LuaFrame::Slot *slot = LuaFrame::At(L, idx);
        return slot && slot->type == LUA_TLIGHTUSERDATA ? static_cast<const AttributeRecord *>(slot->value.pointer)
                                                        : nullptr;
    }
    return lua_type(L, idx) == LUA_TLIGHTUSERDATA ? static_cast<const AttributeRecord *>(lua_touserdata(L, idx))
                                                   : nullptr;
}

[[gnu::always_inline]] inline int TypeAt(lua_State *L, int idx)
{
    if (LuaFrame::Usable())
        if (const LuaFrame::Slot *slot = LuaFrame::At(L, idx))
            return slot->type;
    return lua_type(L, idx);
}

bool OfClass(const Value *v, const ClassInfo *cls) { return v->type && v->type->cls == cls; }

int Index(lua_State *L);
int NewIndex(lua_State *L);
int MemberIndex(lua_State *L);
int MemberNewIndex(lua_State *L);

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

// Once the member tables exist, "__index" and "__newindex" become closures over
// them, so that a member is found by a single raw lookup with no metatable or slot
// reads in between. A class that has only methods gets the read table itself as
// "__index", and its method lookups run no native code at all. The closures serve
// values of the class that built the tables (`cls`); anything else handed to them
// goes the general way through its own metatable.
void InstallMemberHandlers(lua_State *L, int mt, ClassInfo *cls)
{
    lua_pushliteral(L, "__index");
    lua_rawgeti(L, mt, kReadSlot);
    if (ReadsNeedTheValue(L, mt)) {
        lua_pushvalue(L, mt);
        lua_pushlightuserdata(L, cls);
        lua_pushcclosure(L, &MemberIndex, 3);
    }
    lua_rawset(L, mt);
    lua_pushliteral(L, "__newindex");
    lua_rawgeti(L, mt, kWriteSlot);
    lua_pushvalue(L, mt);
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, &MemberNewIndex, 3);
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
    // The read table: methods first, then the attributes over them (an attribute
    // hides a method of its name), each attribute by the entry that serves it last.
    lua_newtable(L);
    const int read = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, get + 2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, read);
    }
    std::vector<const AttributeEntry *> attributes;
    CollectAttributes(v->type->cls, attributes);
    lua_newtable(L);
    const int write = lua_gettop(L);
    if (!attributes.empty()) {
        auto *records = static_cast<AttributeRecord *>(lua_newuserdata(L, attributes.size() * sizeof(AttributeRecord)));
        lua_rawseti(L, mt, kRecordSlot);
        for (const AttributeEntry *a : attributes) {
            *records = {a->getter, a->setter == &ImmutableVariable ? nullptr : a->setter, v->type->cls};
            lua_pushstring(L, a->name);
            lua_pushlightuserdata(L, records);
            lua_rawset(L, read);
            lua_pushstring(L, a->name);
            lua_pushlightuserdata(L, records);
            lua_rawset(L, write);
            ++records;
        }
    }
    lua_rawseti(L, mt, kWriteSlot);
    lua_rawseti(L, mt, kReadSlot);
    InstallMemberHandlers(L, mt, v->type->cls);
    lua_settop(L, get - 1);
    lua_rawgeti(L, mt, slot);
}

// Accessors are wrappers of this runtime: they are called directly on this frame,
// with the stack laid out as a call would lay it out, which saves a script call.
int CallDirect(lua_State *L, lua_CFunction f, int arguments)
{
    if (LuaFrame::Usable() && LuaFrame::Count(L) >= arguments)
        LuaFrame::Truncate(L, arguments);
    else
        lua_settop(L, arguments);
    return f(L);
}

// Looks `key` up in the member table at `slot`. On a hit the entry is left on the
// stack; on a miss the stack is as it was. Answers the entry's type (LUA_TNIL: a miss).
int PushMember(lua_State *L, int mt, MemberSlot slot, const Value *v, int key)
{
    PushMemberTable(L, mt, slot, v);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        if (const int type = lua_type(L, -1); type != LUA_TNIL) {
            lua_remove(L, -2);
            return type;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return LUA_TNIL;
}

// Reading an attribute changes nothing, whatever method serves it (a getter that
// hands out a property to be set through is still a read): its call notes no
// effect for the script call it is part of.
template <class Read>
int AsRead(lua_State *L, Read read)
{
    const bool noted = platform::script::EffectNoted(L);
    const int results = read();
    if (!noted)
        platform::script::ForgetEffect(L);
    return results;
}

// Calls the attribute getter whose record is on top of the stack.
int CallGetter(lua_State *L)
{
    return AsRead(L, [L] { return CallDirect(L, RecordAt(L, -1)->getter, 1); });
}

int GetItem(lua_State *L, int mt)
{
    lua_pushliteral(L, "__getitem");
    lua_rawget(L, mt);
    if (lua_CFunction item = lua_tocfunction(L, -1))
        return CallDirect(L, item, 2);
    return 0;
}

// Whether the value at 1 is a value of the class whose closure is running.
bool OfClosureClass(lua_State *L, const Value *v)
{
    return v->type && v->type->cls == lua_touserdata(L, lua_upvalueindex(3));
}

// "__index" after the first member use. Upvalues: the read table, the metatable,
// the class record. Only values of the class carry the metatable, so a method is
// handed out without looking at the value; everything else checks it first.
int MemberIndex(lua_State *L)
{
    if (LuaFrame::Usable() && LuaFrame::Count(L) == 2) [[likely]] {
        // The key is on top, so it is looked up in place; it goes back for the slower paths.
        const LuaFrame::Slot key = *LuaFrame::At(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
        const LuaFrame::Slot *found = LuaFrame::At(L, 2);
        if (found->type == LUA_TFUNCTION)
            return 1;
        if (found->type == LUA_TLIGHTUSERDATA) {
            const auto *record = static_cast<const AttributeRecord *>(found->value.pointer);
            if (const Value *v = ToValue(L, 1); v && OfClass(v, record->cls)) {
                LuaFrame::Truncate(L, 1);
                return AsRead(L, [L, record] { return record->getter(L); });
            }
        }
        LuaFrame::Restore(L, 2, key);
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const int type = TypeAt(L, -1);
    if (type == LUA_TFUNCTION)
        return 1;
    const Value *v = ToValue(L, 1);
    if (type == LUA_TLIGHTUSERDATA && v)
        if (const AttributeRecord *record = RecordAt(L, -1); OfClass(v, record->cls))
            return AsRead(L, [L, record] { return CallDirect(L, record->getter, 1); });
    if (!v)
        return 0;
    if (!OfClosureClass(L, v))
        return Index(L);
    if (type == LUA_TLIGHTUSERDATA)
        return CallGetter(L);
    return GetItem(L, lua_upvalueindex(2));
}

// "__index" until the member tables exist; building them replaces it.
int Index(lua_State *L)
{
    Value *v = ToValue(L, 1);
    if (!v || !lua_getmetatable(L, 1))
        return 0;
    const int mt = lua_gettop(L);
    // The function already in the table is handed out: no new closure per lookup.
    switch (PushMember(L, mt, kReadSlot, v, 2)) {
    case LUA_TFUNCTION:
        return 1;
    case LUA_TLIGHTUSERDATA:
        return CallGetter(L);
    default:
        return GetItem(L, mt);
    }
}

[[noreturn]] void RaiseImmutable(lua_State *L)
{
    lua_pushfstring(L, "Attempt to set immutable variable: %s", lua_tostring(L, 2));
    Raise(L);
}

// Calls the setter with (value, new value); null or the read-only marker raise.
int CallSetter(lua_State *L, lua_CFunction setter)
{
    if (!setter || setter == &ImmutableVariable)
        RaiseImmutable(L);
    platform::script::NoteEffect(L);
    if (LuaFrame::Usable() && LuaFrame::Count(L) >= 3)
        LuaFrame::Truncate(L, 3);
    else
        lua_settop(L, 3);
    lua_replace(L, 2);
    setter(L);
    return 0;
}

// Neither a setter nor an item handler: engine values hold no script fields of their own.
int SetItemOrRaise(lua_State *L, int mt)
{
    lua_pushliteral(L, "__setitem");
    lua_rawget(L, mt);
    if (lua_CFunction item = lua_tocfunction(L, -1)) {
        platform::script::NoteEffect(L);
        CallDirect(L, item, 3);
        return 0;
    }
    lua_pushnil(L);
    Raise(L);
}

// "__newindex" after the first member use. Upvalues: the attribute records by
// name, the metatable, the class record.
int MemberNewIndex(lua_State *L)
{
    const Value *v = ToValue(L, 1);
    if (!v)
        return NewIndex(L);
    if (!LuaFrame::Usable() || LuaFrame::Count(L) != 3)
        lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (const AttributeRecord *record = RecordAt(L, -1); record && OfClass(v, record->cls))
        return CallSetter(L, record->setter);
    lua_settop(L, 3);
    if (!OfClosureClass(L, v))
        return NewIndex(L);
    return SetItemOrRaise(L, lua_upvalueindex(2));
}

// "__newindex" until the member tables exist.
int NewIndex(lua_State *L)
{
    Value *v = ToValue(L, 1);
    if (v && lua_getmetatable(L, 1)) {
        const int mt = lua_gettop(L);
        if (PushMember(L, mt, kSetSlot, v, 2) != LUA_TNIL)
            if (lua_CFunction setter = lua_tocfunction(L, -1))
                return CallSetter(L, setter);
        return SetItemOrRaise(L, mt);
    }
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
    // A kept value is only collected when its state closes.
    if (v->kept) {
        ValueCache::Collected(v->kept);
        v->kept = 0;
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

// The metatable of values with no class record (plain types): only a collector,
// which releases an owned object and lets go of a dependent value's owner.
void SetCollectorMetatable(lua_State *L)
{
    lua_pushlightuserdata(L, &g_collectorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "__gc");
        lua_pushcfunction(L, &Collect);
        lua_rawset(L, -3);
        lua_pushlightuserdata(L, &g_collectorKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
}

} // namespace

void PushClassMetatable(lua_State *L, const ClassInfo *cls)
{
    // The metatable is also kept under the class record's address, which finds it
    // without hashing the two names on every push.
    lua_pushlightuserdata(L, const_cast<ClassInfo *>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (TypeAt(L, -1) == LUA_TTABLE)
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
    if (type && type->cls)
        SetClassMetatable(L, type);
    else if (owned)
        SetCollectorMetatable(L);  // an owned plain value is still released when collected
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
    if (!type || !type->cls)
        SetCollectorMetatable(L);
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
    if (!type) {
        *out = v->object;
        return true;
    }
    return CastObject(v->object, v->type, type, out);
}

bool CastObject(void *object, TypeInfo *from, TypeInfo *to, void **out)
{
    if (from == to) {
        *out = object;
        return true;
    }
    if (!from || !to)
        return false;
    Cast *previous = nullptr;
    for (Cast *c = to->casts; c; previous = c, c = c->next) {
        if (c->type != from)
            continue;
        if (previous) {
            previous->next = c->next;
            c->next = to->casts;
            to->casts = c;
        }
        *out = ApplyCast(c, object);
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
