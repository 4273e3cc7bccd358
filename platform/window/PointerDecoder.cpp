#include "platform/window/PointerDecoder.h"

#include "platform/window/MessageQueue.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform::window {

namespace {

// How far apart two positions lie; a position from another client can be any
// int, so the difference is taken wide.
int64_t Distance(int a, int b)
{
    return std::llabs(static_cast<int64_t>(a) - b);
}

} // namespace

uint32_t PointerDecoder::MadeAt(unsigned long serverTime, uint32_t now)
{
    const uint32_t server = static_cast<uint32_t>(serverTime);
    // Both clocks are milliseconds wrapping at 32 bits: the difference is taken as such.
    const uint32_t offset = now - server;
    if (!m_offsetKnown || static_cast<int32_t>(offset - m_offset) < 0) {
        m_offset = offset;
        m_offsetKnown = true;
    }
    return server + m_offset;
}

bool PointerDecoder::Decode(const XEvent &event, DesktopInput &out)
{
    return Decode(event, out, MessageQueue::Now());
}

bool PointerDecoder::Decode(const XEvent &event, DesktopInput &out, uint32_t now)
{
    using Kind = DesktopInput::Kind;
    out = DesktopInput{};
    switch (event.type) {
    case MotionNotify:
        out.kind = Kind::MouseMove;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        out.leftHeld = (event.xmotion.state & Button1Mask) != 0;
        out.made = MadeAt(event.xmotion.time, now);
        return true;
    case ButtonPress:
    case ButtonRelease: {
        const bool down = event.type == ButtonPress;
        const unsigned button = event.xbutton.button;
        out.x = event.xbutton.x;
        out.y = event.xbutton.y;
        out.made = MadeAt(event.xbutton.time, now);
        switch (button) {
        case Button1:
            out.kind = down ? Kind::MouseDown : Kind::MouseUp;
            break;
        case Button3:
            out.kind = down ? Kind::RightDown : Kind::RightUp;
            break;
        case Button4:
        case Button5:
            // A notch is a press and a release; the press counts.
            if (!down)
                return false;
            out.kind = Kind::Wheel;
            out.wheel = button == Button4 ? 1 : -1;
            return true;
        default:
            return false;
        }
        if (down) {
            // X time is in milliseconds and wraps at 32 bits.
            const uint32_t elapsed = static_cast<uint32_t>(event.xbutton.time - m_lastTime);
            const bool again = m_pressed && button == m_lastButton && elapsed <= kDoubleClickMs &&
                               Distance(out.x, m_lastX) <= kDoubleClickRadius &&
                               Distance(out.y, m_lastY) <= kDoubleClickRadius;
            // Counted as the display's events count them, up to 255.
            m_clicks = again ? std::min(m_clicks + 1, 255) : 1;
            m_pressed = true;
            m_lastButton = button;
            m_lastTime = event.xbutton.time;
            m_lastX = out.x;
            m_lastY = out.y;
            out.clicks = m_clicks;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform::window
