#pragma once
// One native object's script value, kept for reuse. An engine-owned object that
// scripts read again and again (a row's nodes, walked each time the row loads)
// hands out the same value every time instead of a new one per read: the value is
// held by a registry reference of its state and lives as long as the object, or
// until the state closes. When the object dies first, the value stops naming it,
// so a script that still holds it is refused rather than reading freed memory.
//
// The object carries only a small index; what is kept sits in one table beside
// this class, each place owned by one cache until that cache lets it go.
#include "foundation/SwigTypes.h"

namespace lodrin::swig {

class ValueCache {
public:
    ValueCache() noexcept = default;
    // A copy of an object is another object: it starts without a value.
    ValueCache(const ValueCache &) noexcept {}
    ValueCache &operator=(const ValueCache &) noexcept { return *this; }
    ~ValueCache() { Forget(); }

    // Pushes the value of `object` (not owned by the script) in L: the kept one
    // when it lives in L's state and names the object as `type`, else a new one,
    // which is then kept in place of the old (that one stays valid for the
    // scripts holding it). Nil for a null object or type.
    void Push(lua_State *L, void *object, TypeInfo *type);

    // The object is going: the kept value names no object from now on, and its
    // registry reference is dropped.
    void Forget() noexcept;

    // Whether a value is kept (in some state).
    bool Holds() const noexcept;

    // A kept value's collector: its state is closing, and the value with it.
    static void Collected(uint32_t place) noexcept;

private:
    // Drops the kept value and its registry reference, keeping the place.
    void Release(bool objectGone) noexcept;

    uint32_t m_place = 0; // 1-based; 0: no place yet
};

} // namespace lodrin::swig
