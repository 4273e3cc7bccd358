// The easing curves as script constants: "Interpolate_Linear" ... "Interpolate_EaseOutInBounce".
#include "foundation/SwigBinding.h"
#include "tavra/include/Interpolate.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Interpolate;

// Publishes the easing curves to scripts through one static table, filled while the program's
// static objects are built. One use of the macro writes four entries: Quad gives
// Interpolate_EaseInQuad, EaseOutQuad, EaseInOutQuad and EaseOutInQuad.
#define TAVRA_EASING(family)                                     \
    {"Interpolate_EaseIn" #family, Interpolate::EaseIn##family},       \
    {"Interpolate_EaseOut" #family, Interpolate::EaseOut##family},     \
    {"Interpolate_EaseInOut" #family, Interpolate::EaseInOut##family}, \
    {"Interpolate_EaseOutIn" #family, Interpolate::EaseOutIn##family},

// Ten families of four plus Linear make 41 constants. The families need no commas between them, as
// the macro ends each entry with one.
const ConstantBinding s_easings(tavra::swig::EngineModule(), {
    {"Interpolate_Linear", Interpolate::Linear},
    TAVRA_EASING(Quad) TAVRA_EASING(Cubic) TAVRA_EASING(Quart) TAVRA_EASING(Quint) TAVRA_EASING(Sine)
    TAVRA_EASING(Expo) TAVRA_EASING(Circ) TAVRA_EASING(Elastic) TAVRA_EASING(Back) TAVRA_EASING(Bounce)
});

#undef TAVRA_EASING

} // namespace
