#pragma once
// A Lua allocator that lets a state be built and small chunks load, then refuses
// any growth beyond a limit: a real out-of-memory inside a script.
#include <lua.hpp>

#include <cstddef>

namespace testsupport {

class LimitedAllocator {
public:
    // Installs itself on the state until destroyed.
    LimitedAllocator(lua_State *L, size_t limit) : m_state(L), m_limit(limit)
    {
        m_inner = lua_getallocf(L, &m_innerData);
        lua_setallocf(L, &Allocate, this);
    }
    ~LimitedAllocator() { lua_setallocf(m_state, m_inner, m_innerData); }
    LimitedAllocator(const LimitedAllocator &) = delete;
    LimitedAllocator &operator=(const LimitedAllocator &) = delete;

private:
    static void *Allocate(void *ud, void *p, size_t oldSize, size_t newSize)
    {
        auto *self = static_cast<LimitedAllocator *>(ud);
        if (newSize > oldSize && newSize > self->m_limit)
            return nullptr;
        return self->m_inner(self->m_innerData, p, oldSize, newSize);
    }

    lua_State *m_state;
    size_t m_limit;
    lua_Alloc m_inner = nullptr;
    void *m_innerData = nullptr;
};

} // namespace testsupport
