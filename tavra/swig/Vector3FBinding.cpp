// Script class "Vector3F": three floats that cross the script boundary as 16.16
// numbers; made from three 16.16 numbers.
#include "foundation/SwigBinding.h"
#include "tavra/include/Vector3F.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::fixed;
using tavra::Vector3F;

template <float Vector3F::*Field>
int SetField(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // A value without an object takes no write.
        if (Vector3F *self = ObjectArg<Vector3F>(L, 1))
            self->*Field = ValueConvert<float>::Get(L, 2);
        return 0;
    });
}

const ClassBinding<Vector3F> s_vector3F(tavra::swig::EngineModule(), {
    .name = "Vector3F",
    .pretty = "tavra::Vector3F *",
    .constructor = Overloads<"new_Vector3F", New<Vector3F>, New<Vector3F, fixed, fixed, fixed>>,
    .destructor = DeleteObject<Vector3F>,
    .methods = {
        {"LengthSquared", Method<&Vector3F::LengthSquared>},
        {"Length", Method<&Vector3F::Length>},
        {"Normalize", Method<&Vector3F::Normalize>},
    },
    .attributes = {
        {"x", FieldGet<&Vector3F::x>, SetField<&Vector3F::x>},
        {"y", FieldGet<&Vector3F::y>, SetField<&Vector3F::y>},
        {"z", FieldGet<&Vector3F::z>, SetField<&Vector3F::z>},
    },
});

} // namespace
