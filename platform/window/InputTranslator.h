#pragma once
// Turns SDL's mouse, key and text events into the platform's input messages:
// left-button mouse messages with the point packed in lParam, key messages with
// the platform's virtual-key codes and key flags, and character messages.
#include "platform/window/WindowTypes.h"

#include <SDL2/SDL_events.h>

#include <vector>

namespace platform::window {

struct InputMessage {
    uint32_t sdlWindowId;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class InputTranslator {
public:
    // Appends what the event becomes (nothing for events that are not input).
    void Translate(const SDL_Event &event, std::vector<InputMessage> &out);

    // The platform's virtual-key code for an SDL key; 0 when it has none.
    static WPARAM VirtualKey(SDL_Keycode key);

    // Key message lParam: repeat count 1; bit 30 the key was already down; bit 31 released.
    static constexpr LPARAM kKeyRepeatFlag = LPARAM(1) << 30;
    static constexpr LPARAM kKeyReleaseFlag = LPARAM(1) << 31;

private:
    // Characters arrive after their key-down; they inherit its repeat flag.
    bool m_lastKeyRepeated = false;
};

} // namespace platform::window
