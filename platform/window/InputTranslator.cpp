/*
 * Maps one SDL event at a time to zero or more window messages, appended to the caller's list in
 * the order they should be delivered. Translate branches on the event type, takes key codes from
 * the static VirtualKey, and adds a character itself for the keys that SDL sends no text for. The
 * only state kept between calls is the repeat flag of the last key-down, which the text that
 * follows it reuses, so events must be passed in the order SDL gave them.
 */
#include "platform/window/InputTranslator.h"

#include "platform/text/Utf.h"

namespace platform::window {
namespace {

// Keys that type a control character without producing SDL text.
WPARAM ControlCharacter(SDL_Keycode key)
{
    // Space must stay out of this list: SDL sends text for it, so a case here would type it twice.
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

} // namespace

WPARAM InputTranslator::VirtualKey(SDL_Keycode key)
{
    // SDL numbers each of these groups without gaps, so an offset is enough: SDLK_F5 is 4 past
    // SDLK_F1 and gives 0x74. Keypad 0 comes after keypad 9 in SDL's order and needs its own case
    // below.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    default: return 0;
    }
}

void InputTranslator::Translate(const SDL_Event &event, std::vector<InputMessage> &out)
{
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const WPARAM buttons = (event.motion.state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0;
        out.push_back({event.motion.windowID, WM_MOUSEMOVE, buttons, MakePointParam(event.motion.x, event.motion.y)});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT)
            break;
        const LPARAM point = MakePointParam(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONUP) {
            out.push_back({event.button.windowID, WM_LBUTTONUP, 0, point});
        } else {
            // The second press of a double click is the double-click message, not a press.
            const bool second = event.button.clicks >= 2 && event.button.clicks % 2 == 0;
            // Click counts 1, 2, 3, 4 give down, double, down, double.
            out.push_back({event.button.windowID, second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, point});
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const WPARAM key = VirtualKey(event.key.keysym.sym);
        // Recorded before the return for keys without a code, because such a key (a semicolon,
        // say) can still produce text that needs the flag.
        if (event.type == SDL_KEYDOWN)
            m_lastKeyRepeated = event.key.repeat != 0;
        if (key == 0)
            break;
        if (event.type == SDL_KEYUP) {
            out.push_back({event.key.windowID, WM_KEYUP, key, 1 | kKeyRepeatFlag | kKeyReleaseFlag});
            break;
        }
        // A first press gives 1, an auto-repeat 0x40000001.
        const LPARAM flags = 1 | (event.key.repeat ? kKeyRepeatFlag : 0);
        out.push_back({event.key.windowID, WM_KEYDOWN, key, flags});
        if (const WPARAM character = ControlCharacter(event.key.keysym.sym))
            out.push_back({event.key.windowID, WM_CHAR, character, flags});
        break;
    }
    case SDL_TEXTINPUT: {
        const LPARAM flags = 1 | (m_lastKeyRepeated ? kKeyRepeatFlag : 0);
        // One message goes out per 16-bit unit, so a single text event can become several.
        for (char16_t unit : platform::text::FromUtf8(event.text.text))
            out.push_back({event.text.windowID, WM_CHAR, unit, flags});
        break;
    }
    default:
        break;
    }
}

} // namespace platform::window
