// Script class "Keyboard": the movie's key-down and key-up events.
#include "foundation/SwigBinding.h"
#include "tavra/include/Keyboard.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Keyboard;

// Lets scripts create a Keyboard and reach its two events. Both attributes have a getter but a
// null setter, so a script works with the event the getter returns and has no way here to put
// another in its place.
const ClassBinding<Keyboard> s_keyboard(tavra::swig::EngineModule(), {
    .name = "Keyboard",
    .pretty = "tavra::Keyboard *",
    .constructor = Constructor<Keyboard>,
    .destructor = DeleteObject<Keyboard>,
    .methods = {},
    .attributes = {
        {"onKeyDown", Method<&Keyboard::GetOnKeyDown>, nullptr},
        {"onKeyUp", Method<&Keyboard::GetOnKeyUp>, nullptr},
    },
    .bases = {},
    .scriptType = &Keyboard::s_pvSwigType,
});

} // namespace
