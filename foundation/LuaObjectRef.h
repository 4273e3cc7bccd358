#pragma once
// Native references to script values. Every reference to one value shares one
// holder: a userdata kept in the registry table "__lodr_LuaObjectTable" (value to
// holder) that owns the one registry reference to the value. The holder's
// finaliser empties the references that outlive their state.
#include <lua.hpp>

namespace lodrin {

struct LuaStateRecord;
struct LuaObjectHolder;

// A place in a holder's list of references (circular, the holder's head included).
struct LuaObjectLink {
    LuaObjectLink *previous = nullptr;
    LuaObjectLink *next = nullptr;
    LuaObjectHolder *holder = nullptr;
};

struct LuaObjectHolder {
    lua_State *state;  // null once released or finalised
    int reference;     // registry reference to the value; -1 once released
    int type;          // Lua type of the value; -1 once released
    LuaObjectLink head;
};

// The main state of L (L itself when it has no record). What outlives a call must
// not keep a coroutine's pointer: the coroutine may be collected long before.
lua_State *MainState(lua_State *L);

// The holder of the value at `index` in this state, made on first use; null for nil.
LuaObjectHolder *AcquireLuaObject(lua_State *L, int index);

class LuaObjectRef : private LuaObjectLink {
public:
    LuaObjectRef() noexcept = default;
    // Joins the holder's references; a null holder gives an empty reference.
    explicit LuaObjectRef(LuaObjectHolder *holder) noexcept;
    // A reference to the value at `index` (empty for nil or none).
    LuaObjectRef(lua_State *L, int index);
    LuaObjectRef(const LuaObjectRef &other) noexcept;
    LuaObjectRef(LuaObjectRef &&other) noexcept;
    LuaObjectRef &operator=(const LuaObjectRef &other);
    LuaObjectRef &operator=(LuaObjectRef &&other) noexcept;
    ~LuaObjectRef();

    // Drops the value; the last reference to it releases its registry entry.
    void Reset() noexcept;

    bool IsEmpty() const noexcept { return holder == nullptr; }
    explicit operator bool() const noexcept { return holder != nullptr; }
    // The state the value lives in (its main state), null for an empty reference.
    lua_State *GetState() const noexcept { return holder ? holder->state : nullptr; }
    // The value's Lua type; LUA_TNONE for an empty reference.
    int GetType() const noexcept { return holder && holder->state ? holder->type : LUA_TNONE; }
    LuaObjectHolder *GetHolder() const noexcept { return holder; }

    // Pushes the value on the record's state when it lives there, else nil
    // (nothing when the record has no state).
    void Push(const LuaStateRecord &record) const;
    // Pushes the value on its own state; nothing for an empty reference.
    void PushValue() const;

    // Two references name the same script value exactly when they share a holder.
    friend bool operator==(const LuaObjectRef &a, const LuaObjectRef &b) noexcept
    {
        return a.holder == b.holder;
    }

private:
    void Join(LuaObjectHolder *target) noexcept;
    void TakePlaceOf(LuaObjectRef &other) noexcept;
};

} // namespace lodrin
