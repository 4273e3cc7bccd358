#pragma once
// The running function's stack slots, read (and trimmed) without a call into the
// script library.
//
// A bound method's own work (check the object, read a number) is a few loads; done
// through the library's API it is one call per question, and those calls cost as
// much as the method lookup itself. This relies on the stack-value and userdata
// layout of the Lua 5.1 library we link, which Check compares with the library's
// own answers once per process before anything uses it. If the comparison fails,
// Usable() stays false and callers keep to the API.
#include <lua.hpp>

#include <atomic>
#include <cstddef>

namespace lodrin::swig {

class LuaFrame {
public:
    // One stack value as the library stores it.
    struct Slot {
        union {
            void *object;  // collectable values (userdata, strings, tables, ...)
            void *pointer; // light userdata
            double number;
            int boolean;
        } value;
        int type;  // LUA_T*
    };

    // The header the library puts in front of a full userdata's block.
    struct UserdataHead {
        void *next;
        unsigned char type;
        unsigned char marked;
        void *metatable;
        void *environment;
        size_t length;
    };

    // Runs the comparison in L until one decides (a state out of memory does not);
    // leaves the stack as it was.
    static void Check(lua_State *L);
    static bool Usable() { return s_usable.load(std::memory_order_relaxed); }
    // Sets the answer of Usable() after Check (tests run both paths with it).
    static void SetUsable(bool usable) { s_usable.store(usable, std::memory_order_relaxed); }

    // The slot at idx, as the API would resolve it; null for an absent position and
    // for pseudo-indices. Only when Usable().
    static const Slot *At(lua_State *L, int idx)
    {
        const State *s = reinterpret_cast<const State *>(L);
        const Slot *slot;
        if (idx > 0) {
            slot = s->base + (idx - 1);
            if (slot >= s->top)
                return nullptr;
        } else {
            if (idx == 0 || idx <= LUA_REGISTRYINDEX || -idx > s->top - s->base)
                return nullptr;
            slot = s->top + idx;
        }
        return slot;
    }

    // lua_gettop.
    static int Count(lua_State *L)
    {
        const State *s = reinterpret_cast<const State *>(L);
        return static_cast<int>(s->top - s->base);
    }

    // lua_settop for a count no larger than Count(L): the values above go.
    static void Truncate(lua_State *L, int count)
    {
        State *s = reinterpret_cast<State *>(L);
        s->top = s->base + count;
    }

    // Puts back at idx a value copied from a slot of this frame earlier in the same
    // call. Only while nothing has allocated since the copy: until then the library
    // cannot have collected the value.
    static void Restore(lua_State *L, int idx, const Slot &saved) { *const_cast<Slot *>(At(L, idx)) = saved; }

    // The block of a full userdata slot, with its length; null for anything else.
    static void *Userdata(const Slot *slot, size_t &length)
    {
        if (!slot || slot->type != LUA_TUSERDATA)
            return nullptr;
        auto *head = static_cast<UserdataHead *>(slot->value.object);
        length = head->length;
        return head + 1;
    }

private:
    // The start of the library's lua_State: the common header, the status, then
    // the first free slot and the current function's first argument.
    struct State {
        void *next;
        unsigned char type;
        unsigned char marked;
        unsigned char status;
        Slot *top;
        Slot *base;
    };

    enum class Verdict { Undecided, Same, Different };
    static Verdict Compare(lua_State *L);
    static int CompareFrame(lua_State *L);

    static inline std::atomic<bool> s_usable{false};
};

} // namespace lodrin::swig
