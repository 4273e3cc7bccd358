// Script class "vector_SwigScriptObject": the node lists the engine hands to
// scripts. Elements name objects; the list never owns what scripts put in it.
#include "foundation/SwigBinding.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/swig/tavraluabindings.h"

#include <stdexcept>
#include <vector>

namespace {

using namespace lodrin::swig;
using lodrin::SwigScriptObject;
using tavra::SceneGraphObject;
using Objects = std::vector<SwigScriptObject>;

int32_t Size(Objects &self)
{
    return static_cast<int32_t>(self.size());
}

// Scripts have always read the element limit cut to 32 bits as a 16.16 number.
int32_t MaxSize(Objects &)
{
    return 21845;
}

bool Empty(Objects &self)
{
    return self.empty();
}

void Clear(Objects &self)
{
    self.clear();
}

void PopBack(Objects &self)
{
    if (!self.empty())
        self.pop_back();
}

// nil gives an element with no object; anything but an engine value or nil is
// raised as the error itself.
SwigScriptObject ElementOf(lua_State *L, int idx)
{
    if (lua_isnil(L, idx))
        return {};
    const Value *value = ToValue(L, idx);
    if (!value) {
        lua_pushvalue(L, idx);
        RaiseTop(L);
    }
    return {value->type, value->object, 0};
}

int PushBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Objects *self = SelfArg<Objects>(L);
        self->push_back(ElementOf(L, 2));
        return 0;
    });
}

// A scene graph object goes out as the value it keeps: lists are walked each time
// a row loads, and a value per node and walk would be garbage at once.
int PushElement(lua_State *L, const SwigScriptObject &element)
{
    SceneGraphObject::PushScriptValue(L, element);
    return 1;
}

int Front(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Objects *self = SelfArg<Objects>(L);
        return self->empty() ? (lua_pushnil(L), 1) : PushElement(L, self->front());
    });
}

int Back(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Objects *self = SelfArg<Objects>(L);
        return self->empty() ? (lua_pushnil(L), 1) : PushElement(L, self->back());
    });
}

size_t CheckedIndex(lua_State *L, const Objects &self, const char *what)
{
    const int32_t index = platform::script::ToInteger(L, 2);
    if (index < 0 || static_cast<size_t>(index) >= self.size())
        throw std::out_of_range(what);
    return static_cast<size_t>(index);
}

// Only numbers index: any other key is a member the class lacks, hence nil.
int GetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        Objects *self = SelfArg<Objects>(L);
        if (lua_type(L, 2) != LUA_TNUMBER) {
            lua_pushnil(L);
            return 1;
        }
        return PushElement(L, (*self)[CheckedIndex(L, *self, "in vector::__getitem__()")]);
    });
}

int SetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        Objects *self = SelfArg<Objects>(L);
        if (lua_type(L, 2) != LUA_TNUMBER) {
            lua_pushnil(L);
            RaiseTop(L);
        }
        const size_t index = CheckedIndex(L, *self, "in vector::__setitem__()");
        (*self)[index] = ElementOf(L, 3);
        return 0;
    });
}

const ClassBinding<Objects> s_objects(tavra::swig::EngineModule(), {
    .name = "vector_SwigScriptObject",
    .pretty = "std::vector<lodrin::SwigScriptObject> *",
    .constructor = nullptr,
    .destructor = DeleteObject<Objects>,
    .methods = {
        {"size", Function<&Size>},
        {"max_size", Function<&MaxSize>},
        {"empty", Function<&Empty>},
        {"clear", Function<&Clear>},
        {"push_back", PushBack},
        {"pop_back", Function<&PopBack>},
        {"front", Front},
        {"back", Back},
        {"__getitem", GetItem},
        {"__setitem", SetItem},
    },
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

} // namespace
