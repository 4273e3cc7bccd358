#pragma once
// The navigation hardware (wheel, slide strip and its buttons) as events: the
// hardware's window messages come in through the OnWM operations.
#include "foundation/Event.h"
#include "foundation/IScopedLog.h"
#include "foundation/OutParam.h"
#include "platform/window/WindowTypes.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Trelin::Services::Navigator {

enum class WheelDirection : int { Clockwise = 0, CounterClockwise = 1 };

struct NavigatorMode {
    enum Value { VerticalSwipe = 1, HorizontalSwipe = 2, Wheel = 4 };
};

struct WheelEvent {
    WheelDirection direction = WheelDirection::Clockwise;
    int speed = 0;
    int startPosition = 0;
    int currentPosition = 0;
    std::int16_t totalMovement = 0;

    static void *s_pvSwigType;
};

class Navigator {
public:
    using WheelHandlerEvent = lodrin::event<void(WheelEvent)>;
    using SwipeEvent = lodrin::event<void(out_param<bool>)>;
    using ButtonEvent = lodrin::event<void(unsigned int, out_param<bool>)>;

    explicit Navigator(boost::intrusive_ptr<Log::IScopedLog> log);

    void OnWMWheel(platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    void OnWMWheelEnd(platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    // True when a handler took the slide.
    bool OnWMSlide(platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    void OnWMSlideEnd();
    // wParam 1 press, 2 release; true when a handler took the button.
    bool OnWMButton(platform::window::WPARAM wParam, unsigned int key);

    // Flags of NavigatorMode; a slide and the wheel cannot be on together, and
    // mode 0 is refused.
    void SetMode(int mode);
    int GetHardwareMode() const noexcept { return m_mode; }
    bool IsSlideBlocked() const noexcept { return m_slideBlock; }

    void SetHWND(platform::window::HWND window) noexcept { m_window = window; }
    platform::window::HWND GetHWND() const noexcept { return m_window; }

    // The hardware mode every start sets after opening the hardware.
    static constexpr int kBaseHardwareMode = 0x20;

    WheelHandlerEvent OnWheel;
    WheelHandlerEvent OnWheelEnd;
    SwipeEvent OnSwipeUp;
    SwipeEvent OnSwipeDown;
    SwipeEvent OnSwipeLeft;
    SwipeEvent OnSwipeRight;
    ButtonEvent OnButtonDown;
    ButtonEvent OnButtonUp;

    static void *s_pvSwigType;

private:
    static WheelEvent DecodeWheel(platform::window::WPARAM wParam, platform::window::LPARAM lParam);

    boost::intrusive_ptr<Log::IScopedLog> m_log;
    bool m_slideBlock = false;
    platform::window::HWND m_window = nullptr;
    int m_mode = 0;
};

} // namespace Trelin::Services::Navigator
