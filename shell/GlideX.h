#pragma once
// The gesture service: a long enough horizontal or vertical finger stroke is a
// flick. Handlers of one firing share one handled flag; the application's own
// handlers are connected first.
#include "foundation/Event.h"
#include "foundation/IScopedLog.h"
#include "foundation/OutParam.h"
#include "platform/window/WindowTypes.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Trelin::Services::GlideX {

class GlideX {
public:
    using FlickEvent = lodrin::event<void(out_param<bool>)>;
    // (code, x, y)
    using SwipeCompleteEvent = lodrin::event<void(unsigned int, int, int)>;

    // Flick codes as the engine receives them.
    static constexpr unsigned int kFlickDown = 228;
    static constexpr unsigned int kFlickUp = 229;
    static constexpr unsigned int kFlickLeft = 230;
    static constexpr unsigned int kFlickRight = 231;

    explicit GlideX(boost::intrusive_ptr<Log::IScopedLog> log);

    // True when the stroke was a flick that a handler took.
    bool OnMouseMessage(platform::window::UINT message, int x, int y);

    bool GetVerticalEnabled() const noexcept { return m_verticalEnabled; }
    void SetVerticalEnabled(bool enabled) noexcept { m_verticalEnabled = enabled; }
    bool GetHorizontalEnabled() const noexcept { return m_horizontalEnabled; }
    void SetHorizontalEnabled(bool enabled) noexcept { m_horizontalEnabled = enabled; }
    void DisableAll() noexcept { m_verticalEnabled = m_horizontalEnabled = false; }

    FlickEvent OnUp;
    FlickEvent OnDown;
    // The finger moves to the right.
    FlickEvent OnLeft;
    // The finger moves to the left.
    FlickEvent OnRight;
    SwipeCompleteEvent OnSwipeComplete;

    static void *s_pvSwigType;

private:
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    bool m_verticalEnabled = true;
    bool m_horizontalEnabled = true;
    int m_pressX = 0;
    int m_pressY = 0;
};

} // namespace Trelin::Services::GlideX
