// Script class "Size": a width and height stored in 16.16 that scripts read and
// write through single-precision floats.
#include "tavra/include/SizeProperty.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Size;
using tavra::SizeProperty;

// Gives scripts float access to the two fixed-point components of a size property. GetFloat and
// SetFloat are templates over the Size member they touch, so one pair serves both width and
// height, and the methods and attributes share the same functions. A write copies the current
// size, replaces one component and passes the whole size back through Set.
template <auto Field>
int GetFloat(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SizeProperty *self = SelfArg<SizeProperty>(L);
        ValueConvert<float>::Push(L, (self->GetRef().*Field).ToFloat());
        return 1;
    });
}

template <auto Field>
int SetFloat(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SizeProperty *self = ObjectArg<SizeProperty>(L, 1);
        // The number is read and converted before the object is tested, so a null object still has
        // its argument processed and then takes no write.
        const lodrin::fixed component = lodrin::fixed::FromFloat(ValueConvert<float>::Get(L, 2));
        if (self) {
            // Set takes a complete size, so the other component has to be carried over: a property
            // of 100 by 50 whose width is set to 120 becomes 120 by 50.
            Size value = self->Get();
            value.*Field = component;
            self->Set(value);
        }
        return 0;
    });
}

const ClassBinding<SizeProperty> s_sizeProperty(tavra::swig::EngineModule(), {
    .name = "Size",
    .pretty = "tavra::SizeProperty *",
    .constructor = Constructor<SizeProperty>,
    .destructor = DeleteObject<SizeProperty>,
    .methods = {
        {"GetWidthFloat", GetFloat<&Size::width>},
        {"SetWidthFloat", SetFloat<&Size::width>},
        {"GetHeightFloat", GetFloat<&Size::height>},
        {"SetHeightFloat", SetFloat<&Size::height>},
    },
    .attributes = {
        {"width", GetFloat<&Size::width>, SetFloat<&Size::width>},
        {"height", GetFloat<&Size::height>, SetFloat<&Size::height>},
    },
});

} // namespace
