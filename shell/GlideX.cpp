/*
 * Compares the press point with the release point and raises at most one flick event per release.
 */
#include "shell/GlideX.h"

#include <cstdlib>

namespace Trelin::Services::GlideX {

namespace window = platform::window;

void *GlideX::s_pvSwigType = nullptr;

GlideX::GlideX(boost::intrusive_ptr<Log::IScopedLog> log) : m_log(std::move(log)) {}

bool GlideX::OnMouseMessage(window::UINT message, int x, int y)
{
    if (!m_verticalEnabled && !m_horizontalEnabled)
        return false;
    if (message == window::WM_LBUTTONDOWN) {
        m_pressX = x;
        m_pressY = y;
        return false;
    }
    if (message != window::WM_LBUTTONUP)
        return false;

    // Pressed at (200, 100) and released at (60, 130), dx is 140 and dy 30: OnRight fires with
    // kFlickLeft. An equal dx and dy can only count as horizontal.
    const int dx = std::abs(m_pressX - x);
    const int dy = std::abs(m_pressY - y);
    auto fire = [&](FlickEvent &event, unsigned int code) {
        bool handled = false;
        event.invoke(out_param<bool>(&handled));
        // A flick no handler took is not reported, and the caller gets false.
        if (handled)
            OnSwipeComplete.invoke(code, x, y);
        return handled;
    };
    if (m_horizontalEnabled && dx > 100 && dy <= dx)
        return x > m_pressX ? fire(OnLeft, kFlickRight) : fire(OnRight, kFlickLeft);
    if (m_verticalEnabled && dy > 50 && dy > dx)
        return y > m_pressY ? fire(OnDown, kFlickDown) : fire(OnUp, kFlickUp);
    return false;
}

} // namespace Trelin::Services::GlideX
