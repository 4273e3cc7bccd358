#pragma once
// What an attaching parent hands each child, by value, down the tree. Copies
// share the name space through its interlocked count.
#include "tavra/include/INamespace.h"

#include <lua.hpp>

namespace tavra {

class Asset;
class Movie;
class MovieClip;

struct ObjectContext {
    Asset *parent = nullptr;
    tavra::Movie *movie = nullptr;
    // The clip whose timeline drives the asset.
    MovieClip *clip = nullptr;
    // The script state of the owning independent clip.
    lua_State *state = nullptr;
    // That clip. When it makes its state on first need, `state` stays null below
    // it and the state is asked of the clip.
    MovieClip *stateClip = nullptr;
    NamespacePtr nameSpace;
};

} // namespace tavra
