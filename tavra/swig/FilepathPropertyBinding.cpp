// Script class "FilepathProperty": a path held as text.
#include "tavra/include/FilepathProperty.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::FilepathProperty;

int Get(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushResult<Bstrlib::BString>(L, SelfArg<FilepathProperty>(L)->Get());
        return 1;
    });
}

// Stores and notifies even when unchanged; a null object takes no write.
int Set(lua_State *L)
{
    return Guard(L, [L]() -> int {
        FilepathProperty *self = ObjectArg<FilepathProperty>(L, 1);
        const Bstrlib::BString value = Arg<Bstrlib::BString>(L, 2);
        if (self)
            self->Set(value);
        return 0;
    });
}

const ClassBinding<FilepathProperty> s_filepathProperty(tavra::swig::EngineModule(), {
    .name = "FilepathProperty",
    .pretty = "tavra::FilepathProperty *",
    .constructor = Constructor<FilepathProperty>,
    .destructor = DeleteObject<FilepathProperty>,
    .methods = {
        {"Get", Get},
        {"Set", Set},
    },
    .attributes = {
        {"value", Get, Set},
    },
});

} // namespace
