// Script class "Vector2Property": two 16.16 components, whole or one at a time.
#include "tavra/include/Vector2Property.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using namespace tavra::swig;
using tavra::Vector2;
using tavra::Vector2Property;

// Exposes a property holding a Vector2 by filling in the shared property templates, so the
// behaviour lives there and this table only chooses types and members. The whole value and each
// component can be reached both by method and by attribute, and both routes use the same function.
// The axes differ only in the member pointer, so x and y must be paired correctly in each entry.
// Interpolation is offered through methods alone.
const ClassBinding<Vector2Property> s_vector2Property(tavra::swig::EngineModule(), {
    .name = "Vector2Property",
    .pretty = "tavra::Vector2Property *",
    .constructor = NewProperty<Vector2Property, "new_Vector2Property">,
    .destructor = DeleteObject<Vector2Property>,
    .methods = {
        {"Get", GetValue<Vector2Property>},
        {"Set", SetValue<Vector2Property>},
        {"GetX", GetComponent<Vector2Property, &Vector2::x>},
        {"GetY", GetComponent<Vector2Property, &Vector2::y>},
        {"SetX", SetComponent<Vector2Property, &Vector2::x>},
        {"SetY", SetComponent<Vector2Property, &Vector2::y>},
        {"Interpolate", InterpolateObject<Vector2Property, "Vector2Property_Interpolate">},
        {"ClearInterpolate", ClearInterpolate<Vector2Property>},
    },
    .attributes = {
        {"value", GetValue<Vector2Property>, SetValue<Vector2Property>},
        {"x", GetComponent<Vector2Property, &Vector2::x>, SetComponent<Vector2Property, &Vector2::x>},
        {"y", GetComponent<Vector2Property, &Vector2::y>, SetComponent<Vector2Property, &Vector2::y>},
    },
});

} // namespace
