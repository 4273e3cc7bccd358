// Script class "RectFProperty": a 16.16 rectangle, whole or by component.
#include "tavra/include/RectFProperty.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using namespace tavra::swig;
using tavra::RectF;
using tavra::RectFProperty;

// Writes all four fields, then notifies once.
int SetAll(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Stack index 1 is the property, so the four numbers start at index 2: set(1, 2, 3, 4)
        // gives x 1, y 2, width 3 and height 4.
        RectFProperty *self = ObjectArg<RectFProperty>(L, 1);
        // C++ leaves the order of these four reads open; each names its own stack index, so the
        // fields come out right in any order.
        const RectF value(Arg<lodrin::fixed>(L, 2), Arg<lodrin::fixed>(L, 3), Arg<lodrin::fixed>(L, 4),
                          Arg<lodrin::fixed>(L, 5));
        // The numbers are converted before this test, so a null property still has its arguments
        // read and only the write is left out.
        if (self)
            self->Set(value);
        return 0;
    });
}

// Set takes a RectF and set takes four numbers; only the case of the first letter tells them
// apart. Changing x and y through SetX and SetY notifies twice, set only once. Interpolate uses
// the object form because the value is a RectF: with six arguments, a RectF at 3 and a number at 6
// mean from at 2, to at 3, then duration, delay and easing.
const ClassBinding<RectFProperty> s_rectFProperty(tavra::swig::EngineModule(), {
    .name = "RectFProperty",
    .pretty = "tavra::RectFProperty *",
    .constructor = NewProperty<RectFProperty, "new_RectFProperty">,
    .destructor = DeleteObject<RectFProperty>,
    .methods = {
        {"Get", GetValue<RectFProperty>},
        {"Set", SetValue<RectFProperty>},
        {"set", SetAll},
        {"GetXFixed", GetComponent<RectFProperty, &RectF::x>},
        {"GetYFixed", GetComponent<RectFProperty, &RectF::y>},
        {"GetWidthFixed", GetComponent<RectFProperty, &RectF::width>},
        {"GetHeightFixed", GetComponent<RectFProperty, &RectF::height>},
        {"SetX", SetComponent<RectFProperty, &RectF::x>},
        {"SetY", SetComponent<RectFProperty, &RectF::y>},
        {"SetWidth", SetComponent<RectFProperty, &RectF::width>},
        {"SetHeight", SetComponent<RectFProperty, &RectF::height>},
        {"Interpolate", InterpolateObject<RectFProperty, "RectFProperty_Interpolate">},
        {"ClearInterpolate", ClearInterpolate<RectFProperty>},
    },
    .attributes = {
        {"value", GetValue<RectFProperty>, SetValue<RectFProperty>},
        {"x", GetComponent<RectFProperty, &RectF::x>, SetComponent<RectFProperty, &RectF::x>},
        {"y", GetComponent<RectFProperty, &RectF::y>, SetComponent<RectFProperty, &RectF::y>},
        {"width", GetComponent<RectFProperty, &RectF::width>, SetComponent<RectFProperty, &RectF::width>},
        {"height", GetComponent<RectFProperty, &RectF::height>, SetComponent<RectFProperty, &RectF::height>},
    },
});

} // namespace
