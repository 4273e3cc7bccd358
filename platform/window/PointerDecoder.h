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
    // Each event's `made` is its X time on the message queues' clock, so that input
    // read late (its thread was busy) still tells when the finger moved: a double
    // tap read after a page change is still a double tap. `now` is that clock when
    // the event was read.
    bool Decode(const _XEvent &event, DesktopInput &out, uint32_t now);
    // Read now.
    bool Decode(const _XEvent &event, DesktopInput &out);

private:
    uint32_t MadeAt(unsigned long serverTime, uint32_t now);

    // The queues' clock minus the server's: the smallest seen, the one of the event
    // read soonest after it was made (a later read only adds its own delay).
    bool m_offsetKnown = false;
    uint32_t m_offset = 0;
    bool m_pressed = false;
    unsigned m_lastButton = 0;
    unsigned long m_lastTime = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_clicks = 0;
};

} // namespace platform::window
