/*
 * Lets native code hold script values through one shared holder per value, NaN excepted.
 * AcquireLuaObject finds the holder in the registry table or creates it, and each non-empty
 * LuaObjectRef links itself into the holder's circular list. When the last link leaves, Release
 * gives up the registry reference and the table entry, which leaves the holder to the collector.
 * If the holder is finalised first, as when the state closes, its remaining links are emptied
 * instead.
 */
#include "foundation/LuaObjectRef.h"

#include "foundation/LuaStateRecord.h"

#include <cmath>
#include <new>

namespace lodrin {

namespace {

const char kObjectTable[] = "__lodr_LuaObjectTable";
const char kHolderMetatable[] = "__lodr_LuaObjectHolder";

// NaN cannot be a table key; such a holder is anchored under its own address.
bool IsNaN(lua_State *L, int index)
{
    // Tests the type first because lua_tonumber would also convert numeric strings.
    if (lua_type(L, index) != LUA_TNUMBER)
        return false;
    return std::isnan(static_cast<double>(lua_tonumber(L, index)));
}

// Native references that outlive the state (or the holder) become empty.
int FinaliseHolder(lua_State *L)
{
    auto *holder = static_cast<LuaObjectHolder *>(lua_touserdata(L, 1));
    if (!holder || !holder->head.next)
        return 0;
    LuaObjectLink *head = &holder->head;
    LuaObjectLink *link = head->next;
    while (link != head) {
        // Read before the link is cleared, or the walk would lose its way.
        LuaObjectLink *next = link->next;
        link->previous = link->next = nullptr;
        link->holder = nullptr;
        link = next;
    }
    // A self-linked head is the empty list; with the null state, Join refuses this holder from now
    // on.
    head->previous = head->next = head;
    holder->state = nullptr;
    return 0;
}

// Pushes the value-to-holder table, creating it on first use.
void PushObjectTable(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kObjectTable);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kObjectTable);
}

// Runs once the list is empty. The value is fetched through its registry reference to serve as the
// table key, so luaL_unref must come last. The script stack ends at its starting height.
void Release(LuaObjectHolder *holder)
{
    lua_State *L = holder->state;
    const int reference = holder->reference;
    holder->state = nullptr;
    holder->reference = -1;
    holder->type = -1;

    PushObjectTable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    if (IsNaN(L, -1)) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, holder);
    }
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

} // namespace

lua_State *MainState(lua_State *L)
{
    if (LuaStateRecord *record = GetLuaStateRecord(L); record && record->state)
        return record->state;
    return L;
}

LuaObjectHolder *AcquireLuaObject(lua_State *L, int index)
{
    if (lua_isnoneornil(L, index))
        return nullptr;
    // Makes a relative index absolute, since the pushes below would shift it: with three values on
    // the stack, -1 becomes 3. Pseudo-indices stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;

    PushObjectTable(L);
    const bool nan = IsNaN(L, index);
    // A NaN is never looked up, so each acquisition of one makes a new holder.
    if (!nan) {
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            auto *holder = static_cast<LuaObjectHolder *>(lua_touserdata(L, -1));
            lua_pop(L, 2);
            return holder;
        }
        lua_pop(L, 1);
    }

    const int type = lua_type(L, index);
    lua_pushvalue(L, index);
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);

    // The holder stays on the stack, and so out of the collector's reach, until the table refers
    // to it. It records the main state because it may outlive a coroutine.
    auto *holder = new (lua_newuserdata(L, sizeof(LuaObjectHolder))) LuaObjectHolder{MainState(L), reference, type, {}};
    holder->head.previous = holder->head.next = &holder->head;
    if (luaL_newmetatable(L, kHolderMetatable)) {
        lua_pushcfunction(L, FinaliseHolder);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);

    if (nan)
        lua_pushlightuserdata(L, holder);
    else
        lua_pushvalue(L, index);
    lua_pushvalue(L, -2);
    // The stack here is table, holder, key, holder, so -4 is the table; the pop then restores the
    // height.
    lua_rawset(L, -4);
    lua_pop(L, 2);
    return holder;
}

LuaObjectRef::LuaObjectRef(LuaObjectHolder *target) noexcept
{
    Join(target);
}

LuaObjectRef::LuaObjectRef(lua_State *L, int index)
{
    Join(AcquireLuaObject(L, index));
}

LuaObjectRef::LuaObjectRef(const LuaObjectRef &other) noexcept
{
    Join(other.holder);
}

LuaObjectRef::LuaObjectRef(LuaObjectRef &&other) noexcept
{
    TakePlaceOf(other);
}

LuaObjectRef &LuaObjectRef::operator=(const LuaObjectRef &other)
{
    // With equal holders nothing may be reset: if this were the only reference, as in
    // self-assignment, Reset would release the value.
    if (holder != other.holder) {
        LuaObjectHolder *target = other.holder;
        Reset();
        Join(target);
    }
    return *this;
}

LuaObjectRef &LuaObjectRef::operator=(LuaObjectRef &&other) noexcept
{
    if (this != &other) {
        Reset();
        TakePlaceOf(other);
    }
    return *this;
}

LuaObjectRef::~LuaObjectRef()
{
    Reset();
}

void LuaObjectRef::Join(LuaObjectHolder *target) noexcept
{
    if (!target || !target->state)
        return;
    LuaObjectLink *head = &target->head;
    previous = head->previous;
    next = head;
    head->previous->next = this;
    head->previous = this;
    holder = target;
}

// Takes over the other's position in the list, so the list is never empty midway and no release is
// triggered.
void LuaObjectRef::TakePlaceOf(LuaObjectRef &other) noexcept
{
    if (!other.holder)
        return;
    previous = other.previous;
    next = other.next;
    holder = other.holder;
    previous->next = this;
    next->previous = this;
    other.previous = other.next = nullptr;
    other.holder = nullptr;
}

void LuaObjectRef::Reset() noexcept
{
    if (!holder)
        return;
    LuaObjectHolder *owner = holder;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
    holder = nullptr;
    // With two references the first Reset only unlinks; the second leaves the head pointing at
    // itself and releases the value.
    if (owner->head.next == &owner->head && owner->state)
        Release(owner);
}

void LuaObjectRef::Push(const LuaStateRecord &record) const
{
    lua_State *L = record.state;
    if (!L)
        return;
    // Registry references mean something only in their own state, so a value from another state is
    // pushed as nil.
    if (holder && holder->state == L)
        lua_rawgeti(L, LUA_REGISTRYINDEX, holder->reference);
    else
        lua_pushnil(L);
}

void LuaObjectRef::PushValue() const
{
    if (holder && holder->state)
        lua_rawgeti(holder->state, LUA_REGISTRYINDEX, holder->reference);
}

} // namespace lodrin
