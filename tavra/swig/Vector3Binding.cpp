// Script class "Vector3": three 16.16 components, read and written unchanged.
#include "foundation/SwigBinding.h"
#include "tavra/include/Vector3.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::fixed;
using tavra::Vector3;

// Exposes a plain vector that scripts make with no arguments or with three fixed-point numbers,
// one for each axis. The methods and the attributes of an axis are wrappers around the same member
// getter and setter, so a change to one of those members shows in both forms.
const ClassBinding<Vector3> s_vector3(tavra::swig::EngineModule(), {
    .name = "Vector3",
    .pretty = "tavra::Vector3 *",
    .constructor = Overloads<"new_Vector3", New<Vector3>, New<Vector3, fixed, fixed, fixed>>,
    .destructor = DeleteObject<Vector3>,
    .methods = {
        {"GetX", Method<&Vector3::GetX>},
        {"SetX", Method<&Vector3::SetX>},
        {"GetY", Method<&Vector3::GetY>},
        {"SetY", Method<&Vector3::SetY>},
        {"GetZ", Method<&Vector3::GetZ>},
        {"SetZ", Method<&Vector3::SetZ>},
    },
    .attributes = {
        {"x", Method<&Vector3::GetX>, Method<&Vector3::SetX>},
        {"y", Method<&Vector3::GetY>, Method<&Vector3::SetY>},
        {"z", Method<&Vector3::GetZ>, Method<&Vector3::SetZ>},
    },
});

} // namespace
