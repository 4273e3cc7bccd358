/*
 * Slips its own function between a Lua state and the allocator found there, which still does all
 * the work. The state must outlive the counter, whose destructor puts the former allocator back.
 */
#pragma once
// Counts the blocks a script state takes through its allocator while installed.
#include <lua.hpp>

#include <cstddef>

namespace testsupport {

class RuntimeBlockCounter {
public:
    explicit RuntimeBlockCounter(lua_State *L) : m_state(L)
    {
        m_inner = lua_getallocf(L, &m_innerData);
        lua_setallocf(L, &Allocate, this);
    }
    ~RuntimeBlockCounter() { lua_setallocf(m_state, m_inner, m_innerData); }
    RuntimeBlockCounter(const RuntimeBlockCounter &) = delete;
    RuntimeBlockCounter &operator=(const RuntimeBlockCounter &) = delete;
    long Blocks() const { return m_blocks; }

private:
    static void *Allocate(void *ud, void *p, size_t oldSize, size_t newSize)
    {
        auto *self = static_cast<RuntimeBlockCounter *>(ud);
        // A null block with a size is a new allocation: growing 16 bytes to 32 or freeing adds
        // nothing.
        if (!p && newSize > 0)
            ++self->m_blocks;
        return self->m_inner(self->m_innerData, p, oldSize, newSize);
    }

    lua_State *m_state;
    lua_Alloc m_inner = nullptr;
    void *m_innerData = nullptr;
    long m_blocks = 0;
};

} // namespace testsupport
