// Script class "FixedProperty": a 16.16 number that scripts read, set and animate.
#include "tavra/include/FixedProperty.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using namespace tavra::swig;
using tavra::FixedProperty;

// The value attribute uses the same GetValue and SetValue functions as the Get and Set methods, so
// both spellings behave alike and a change to one reaches the other. No base is listed, so what
// scripts can call is just what stands in this table.
const ClassBinding<FixedProperty> s_fixedProperty(tavra::swig::EngineModule(), {
    .name = "FixedProperty",
    .pretty = "tavra::FixedProperty *",
    .constructor = NewProperty<FixedProperty, "new_FixedProperty">,
    .destructor = DeleteObject<FixedProperty>,
    .methods = {
        {"Get", GetValue<FixedProperty>},
        {"Set", SetValue<FixedProperty>},
        {"Interpolate", InterpolateNumber<FixedProperty, "FixedProperty_Interpolate">},
        {"ClearInterpolate", ClearInterpolate<FixedProperty>},
    },
    .attributes = {
        {"value", GetValue<FixedProperty>, SetValue<FixedProperty>},
    },
});

} // namespace
