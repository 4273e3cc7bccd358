/*
 * Unpacks the wheel, slide and button messages of the navigation hardware and raises them as
 * events, logging as it goes. Slide and button handlers answer through a shared handled flag,
 * which becomes the return value. A slide sets a block that the slide-end message clears. SetMode
 * needs a window from SetHWND first.
 */
#include "shell/Navigator.h"

#include "platform/shell/NavigationDevice.h"
#include "services/common/LogLine.h"

#include <string>

namespace Trelin::Services::Navigator {

namespace window = platform::window;

void *WheelEvent::s_pvSwigType = nullptr;
void *Navigator::s_pvSwigType = nullptr;

Navigator::Navigator(boost::intrusive_ptr<Log::IScopedLog> log) : m_log(std::move(log)) {}

// The second byte of wParam gives the direction: 8 is clockwise and every other value counts as
// counter-clockwise. For example, wParam 0x0803 with lParam 0x00050A05 decodes to clockwise, speed
// 3, start 5, current 10 and total movement 5.
WheelEvent Navigator::DecodeWheel(window::WPARAM wParam, window::LPARAM lParam)
{
    const auto w = static_cast<std::uint32_t>(wParam);
    const auto l = static_cast<std::uint32_t>(lParam);
    WheelEvent event;
    event.direction = (w & 0xFF00u) == 0x800u ? WheelDirection::Clockwise : WheelDirection::CounterClockwise;
    event.speed = int(w & 0xFFu);
    event.startPosition = int(l & 0xFFu);
    event.currentPosition = int((l >> 8) & 0xFFu);
    // The cast to 16 signed bits keeps the sign of the movement: 0xFFFE becomes -2, where the
    // plain shift would give 65534.
    event.totalMovement = static_cast<std::int16_t>(l >> 16);
    return event;
}

void Navigator::OnWMWheel(window::WPARAM wParam, window::LPARAM lParam)
{
    LogLine::Write(m_log, 0, u"OnWMWheel");
    OnWheel.invoke(DecodeWheel(wParam, lParam));
}

void Navigator::OnWMWheelEnd(window::WPARAM wParam, window::LPARAM lParam)
{
    LogLine::Write(m_log, 0, u"OnWMWheelEnd");
    OnWheelEnd.invoke(DecodeWheel(wParam, lParam));
}

bool Navigator::OnWMSlide(window::WPARAM wParam, window::LPARAM)
{
    if (m_slideBlock) {
        LogLine::Write(m_log, 0, u"OnWMSlide - blocking to avoid multiple slide message");
        return false;
    }
    // Set before the direction is looked at, so even a slide with an unknown direction blocks the
    // ones after it until OnWMSlideEnd.
    m_slideBlock = true;
    const auto direction = static_cast<std::int8_t>((static_cast<std::uint32_t>(wParam) >> 8) & 0xFFu);
    SwipeEvent *event = nullptr;
    const char16_t *text = nullptr;
    switch (direction) {
    case 0: event = &OnSwipeRight; text = u"Slide Right"; break;
    case 2: event = &OnSwipeDown; text = u"Slide Down"; break;
    case 4: event = &OnSwipeLeft; text = u"Slide Left"; break;
    case 6: event = &OnSwipeUp; text = u"Slide Up"; break;
    default:
        LogLine::Write(m_log, 2, u"Slide with unknown direction: " + LogLine::Number(direction));
        return false;
    }
    LogLine::Write(m_log, 0, text);
    bool handled = false;
    event->invoke(out_param<bool>(&handled));
    return handled;
}

void Navigator::OnWMSlideEnd()
{
    LogLine::Write(m_log, 0, u"OnWMSlideEnd");
    m_slideBlock = false;
}

bool Navigator::OnWMButton(window::WPARAM wParam, unsigned int key)
{
    LogLine::Write(m_log, 0, u"OnWMButton " + LogLine::Number(key));
    bool handled = false;
    if (wParam == 1)
        OnButtonDown.invoke(key, out_param<bool>(&handled));
    else if (wParam == 2)
        OnButtonUp.invoke(key, out_param<bool>(&handled));
    else
        return false;
    return handled;
}

void Navigator::SetMode(int mode)
{
    const bool swipe = (mode & (NavigatorMode::VerticalSwipe | NavigatorMode::HorizontalSwipe)) != 0;
    if (mode == 0) {
        LogLine::Write(m_log, 3, u"Cannot disable Navigator this way for now.");
        return;
    }
    if (swipe && (mode & NavigatorMode::Wheel)) {
        LogLine::Write(m_log, 3, u"Cannot enable slide and wheel at the same time.");
        return;
    }
    if (!m_window) {
        LogLine::Write(m_log, 3, u"Calling SetMode before hWnd is initialized with SetHWND()");
        return;
    }
    // The flags add separate bits to the base mode, so both swipes give 0x20 + 0x40 + 0x80 = 0xE0
    // and the wheel alone gives 0x24.
    int hardware = kBaseHardwareMode;
    if (mode & NavigatorMode::VerticalSwipe)
        hardware += 0x40;
    if (mode & NavigatorMode::HorizontalSwipe)
        hardware += 0x80;
    if (mode & NavigatorMode::Wheel)
        hardware += 4;
    platform::shell::QxvNavSetMode(m_window, std::uint32_t(hardware));
    // Keeps the hardware value, not the NavigatorMode flags passed in; a refused call returns
    // earlier and leaves the former value.
    m_mode = hardware;
}

} // namespace Trelin::Services::Navigator
