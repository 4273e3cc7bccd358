#pragma once
// The list operations a service module's "vector..." script classes share, over
// the std::vector the class binds: size, max_size, empty, clear and pop_back.
// Reading and writing elements stays with each class, which knows what its
// elements are.
#include "foundation/SwigBinding.h"
#include "swig/ServiceBindings.h"

#include <cstdint>

namespace Trelin::swig {

template <class Vector>
int VectorSize(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        PushInteger16(L, static_cast<std::int64_t>(lodrin::swig::SelfArg<Vector>(L)->size()));
        return 1;
    });
}

// The list's true maximum does not survive the number conversion.
template <class Vector>
int VectorMaxSize(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lodrin::swig::SelfArg<Vector>(L);
        PushInteger16(L, -1);
        return 1;
    });
}

template <class Vector>
int VectorEmpty(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lua_pushboolean(L, lodrin::swig::SelfArg<Vector>(L)->empty());
        return 1;
    });
}

template <class Vector>
int VectorClear(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lodrin::swig::SelfArg<Vector>(L)->clear();
        return 0;
    });
}

// An empty list is left as it is.
template <class Vector>
int VectorPopBack(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        Vector *self = lodrin::swig::SelfArg<Vector>(L);
        if (!self->empty())
            self->pop_back();
        return 0;
    });
}

} // namespace Trelin::swig
