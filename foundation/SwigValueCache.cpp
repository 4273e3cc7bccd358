#include "foundation/SwigValueCache.h"

#include "foundation/LuaObjectRef.h"
#include "foundation/SwigRuntime.h"

#include <mutex>
#include <vector>

namespace lodrin::swig {

namespace {

struct Kept {
    lua_State *state = nullptr; // the main state the value lives in; null: none kept
    Value *value = nullptr;
    int reference = LUA_NOREF;
    uint32_t nextFree = 0; // in the free list: the next free place
};

// Places are taken and given back under the lock; a place's contents are only
// touched by the thread that uses its object. No script call runs under the lock:
// a collection it started could let another object go and ask for the lock again.
struct Places {
    std::mutex lock;
    std::vector<Kept> kept;
    uint32_t firstFree = 0;
};

// Never destroyed: objects may die after static destruction has begun.
Places &Table()
{
    static Places *places = new Places;
    return *places;
}

Kept Read(uint32_t place)
{
    Places &table = Table();
    std::lock_guard guard(table.lock);
    return table.kept[place - 1];
}

void Write(uint32_t place, lua_State *state, Value *value, int reference)
{
    Places &table = Table();
    std::lock_guard guard(table.lock);
    Kept &kept = table.kept[place - 1];
    kept.state = state;
    kept.value = value;
    kept.reference = reference;
}

uint32_t TakePlace()
{
    Places &table = Table();
    std::lock_guard guard(table.lock);
    if (const uint32_t place = table.firstFree) {
        table.firstFree = table.kept[place - 1].nextFree;
        table.kept[place - 1] = Kept{};
        return place;
    }
    table.kept.emplace_back();
    return static_cast<uint32_t>(table.kept.size());
}

void GivePlace(uint32_t place) noexcept
{
    Places &table = Table();
    std::lock_guard guard(table.lock);
    table.kept[place - 1] = Kept{};
    table.kept[place - 1].nextFree = table.firstFree;
    table.firstFree = place;
}

} // namespace

void ValueCache::Push(lua_State *L, void *object, TypeInfo *type)
{
    if (!object || !type) {
        lua_pushnil(L);
        return;
    }
    lua_State *main = MainState(L);
    if (m_place) {
        const Kept kept = Read(m_place);
        if (kept.value && kept.state == main && kept.value->object == object && kept.value->type == type) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, kept.reference);
            return;
        }
        Release(false);
    } else if (type->cls) {
        m_place = TakePlace();
    }
    Value *v = PushObject(L, object, type, false);
    // Only a value with a collector can tell its place that the state closed.
    if (!v || !type->cls)
        return;
    lua_pushvalue(L, -1);
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    Write(m_place, main, v, reference);
    v->kept = m_place;
}

void ValueCache::Forget() noexcept
{
    if (!m_place)
        return;
    Release(true);
    GivePlace(m_place);
    m_place = 0;
}

bool ValueCache::Holds() const noexcept
{
    return m_place && Read(m_place).value != nullptr;
}

void ValueCache::Collected(uint32_t place) noexcept
{
    Write(place, nullptr, nullptr, LUA_NOREF);
}

void ValueCache::Release(bool objectGone) noexcept
{
    const Kept kept = Read(m_place);
    if (!kept.value)
        return;
    Write(m_place, nullptr, nullptr, LUA_NOREF);
    kept.value->kept = 0;
    if (objectGone)
        kept.value->object = nullptr;
    luaL_unref(kept.state, LUA_REGISTRYINDEX, kept.reference);
}

} // namespace lodrin::swig
