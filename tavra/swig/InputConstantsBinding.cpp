// The input enumerations as script constants: "KeyboardEvent_Down", "KeyCode_A", ...
#include "foundation/SwigBinding.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/KeyCode.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::KeyboardEvent;
using tavra::MouseButton;
using tavra::MouseButtonEvent;

// Publishes the engine's input enumerations to scripts as named constants. Every table is a
// namespace-scope object built with the engine's script module, so the names are handed over
// during static initialization and nothing here has to be called. The values come straight from
// the C++ enumerators; only the script names are spelled out by hand.
const ConstantBinding s_keyboardEvents(tavra::swig::EngineModule(), {
    {"KeyboardEvent_Down", KeyboardEvent::Down},
    {"KeyboardEvent_Up", KeyboardEvent::Up},
});

// An entry (A, v) in the key list becomes {"KeyCode_A", v}. The trailing comma belongs to the
// macro, because the list sets its entries side by side.
#define TAVRA_KEY_CODE_CONSTANT(name, value) {"KeyCode_" #name, value},
const ConstantBinding s_keyCodes(tavra::swig::EngineModule(), {TAVRA_KEY_CODES(TAVRA_KEY_CODE_CONSTANT)});
#undef TAVRA_KEY_CODE_CONSTANT

const ConstantBinding s_mouseButtonEvents(tavra::swig::EngineModule(), {
    {"MouseButtonEvent_Down", MouseButtonEvent::Down},
    {"MouseButtonEvent_Up", MouseButtonEvent::Up},
    {"MouseButtonEvent_DoubleClick", MouseButtonEvent::DoubleClick},
});

const ConstantBinding s_mouseButtons(tavra::swig::EngineModule(), {
    {"MouseButton_None", MouseButton::None},
    {"MouseButton_Left", MouseButton::Left},
    {"MouseButton_Middle", MouseButton::Middle},
    {"MouseButton_Right", MouseButton::Right},
});

} // namespace
