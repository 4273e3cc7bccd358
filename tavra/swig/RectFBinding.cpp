// Script class "RectF": four 16.16 fields, read and written unchanged.
#include "foundation/SwigBinding.h"
#include "tavra/include/RectF.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::fixed;
using tavra::RectF;

// Publishes a plain rectangle whose fields have no accessors of their own: the Get and Set
// templates take a pointer to a field, and each instance becomes one script function. They are
// free functions with the rectangle as first parameter, hence Function and not Method in the
// table. A method and an attribute for one field share the same instance.
template <fixed RectF::*Field>
fixed Get(RectF &rect)
{
    return rect.*Field;
}

template <fixed RectF::*Field>
void Set(RectF &rect, fixed value)
{
    rect.*Field = value;
}

// Replaces the whole rectangle; the last two numbers are a size, not an opposite corner.
void SetAll(RectF &rect, fixed x, fixed y, fixed width, fixed height) { rect = RectF(x, y, width, height); }

// A script builds a rectangle from no arguments or from four numbers.
const ClassBinding<RectF> s_rectF(tavra::swig::EngineModule(), {
    .name = "RectF",
    .pretty = "tavra::RectF *",
    .constructor = Overloads<"new_RectF", New<RectF>, New<RectF, fixed, fixed, fixed, fixed>>,
    .destructor = DeleteObject<RectF>,
    .methods = {
        {"set", Function<&SetAll>},
        {"GetX", Function<&Get<&RectF::x>>},
        {"SetX", Function<&Set<&RectF::x>>},
        {"GetY", Function<&Get<&RectF::y>>},
        {"SetY", Function<&Set<&RectF::y>>},
        {"GetWidth", Function<&Get<&RectF::width>>},
        {"SetWidth", Function<&Set<&RectF::width>>},
        {"GetHeight", Function<&Get<&RectF::height>>},
        {"SetHeight", Function<&Set<&RectF::height>>},
    },
    .attributes = {
        {"x", Function<&Get<&RectF::x>>, Function<&Set<&RectF::x>>},
        {"y", Function<&Get<&RectF::y>>, Function<&Set<&RectF::y>>},
        {"width", Function<&Get<&RectF::width>>, Function<&Set<&RectF::width>>},
        {"height", Function<&Get<&RectF::height>>, Function<&Set<&RectF::height>>},
    },
});

} // namespace
