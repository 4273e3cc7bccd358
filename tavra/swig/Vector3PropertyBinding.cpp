// Script class "Vector3Property": three 16.16 components, whole or one at a time.
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/PropertyBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using namespace tavra::swig;
using tavra::Vector3;
using tavra::Vector3Property;

// Exposes a property holding a Vector3 through the same shared templates as the two-component
// property, with a third axis added. Reading or assigning the value attribute runs the same code
// as Get and Set, and the attributes x, y and z run the same code as the component methods. Each
// axis therefore appears in four places, two methods and the two halves of one attribute, and all
// four must name the same member. The strings given to the constructor and to Interpolate carry
// this class's name and need changing if the table is copied.
const ClassBinding<Vector3Property> s_vector3Property(tavra::swig::EngineModule(), {
    .name = "Vector3Property",
    .pretty = "tavra::Vector3Property *",
    .constructor = NewProperty<Vector3Property, "new_Vector3Property">,
    .destructor = DeleteObject<Vector3Property>,
    .methods = {
        {"Get", GetValue<Vector3Property>},
        {"Set", SetValue<Vector3Property>},
        {"GetX", GetComponent<Vector3Property, &Vector3::x>},
        {"GetY", GetComponent<Vector3Property, &Vector3::y>},
        {"GetZ", GetComponent<Vector3Property, &Vector3::z>},
        {"SetX", SetComponent<Vector3Property, &Vector3::x>},
        {"SetY", SetComponent<Vector3Property, &Vector3::y>},
        {"SetZ", SetComponent<Vector3Property, &Vector3::z>},
        {"Interpolate", InterpolateObject<Vector3Property, "Vector3Property_Interpolate">},
        {"ClearInterpolate", ClearInterpolate<Vector3Property>},
    },
    .attributes = {
        {"value", GetValue<Vector3Property>, SetValue<Vector3Property>},
        {"x", GetComponent<Vector3Property, &Vector3::x>, SetComponent<Vector3Property, &Vector3::x>},
        {"y", GetComponent<Vector3Property, &Vector3::y>, SetComponent<Vector3Property, &Vector3::y>},
        {"z", GetComponent<Vector3Property, &Vector3::z>, SetComponent<Vector3Property, &Vector3::z>},
    },
});

} // namespace
