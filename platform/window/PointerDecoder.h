#pragma once
// Turns the X server's pointer events on the desktop's input window into desktop
// input. The desktop takes the pointer from these events and not from SDL's mouse
// events: SDL stamps a button event with the last position it tracked, and it loses
// track when the pointer jumps between the desktop window and the native windows
// inside it (a finger tap is exactly such a jump), so a press would land where the
// pointer was before. Each X event carries the position where it happened.
#include "platform/window/Desktop.h"

#include <cstdint>

union _XEvent;

namespace platform::window {

class PointerDecoder {
public:
    // A second press of the same button within this time and distance of the
    // previous one counts as the next click of a double (or triple ...) click.
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickRadius = 32;

    // What a motion, button press or button release becomes (x and y in the
    // coordinates of the event's window): left button presses and releases, right
    // button presses and releases (the navigation hardware's slide), wheel notches
    // from buttons 4 (away from the user) and 5, and motion with the left button
    // held or not. False for any other event or button.
    bool Decode(const _XEvent &event, DesktopInput &out);

private:
    bool m_pressed = false;
    unsigned m_lastButton = 0;
    unsigned long m_lastTime = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_clicks = 0;
};

} // namespace platform::window
