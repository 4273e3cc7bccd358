/*
 * Translates desktop mouse and key input into navigation messages posted to the one window that
 * has opened the hardware. OnInput takes the target and mode from Opened, then posts wheel, slide
 * or button messages; while no window has the hardware, input passes through. A single record
 * under a mutex holds the target, the mode and the right-button drag. A window has to open the
 * hardware before it can set the mode, and a new opener replaces the previous one.
 */
#include "platform/shell/NavigationDevice.h"

#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform::shell {
namespace window = platform::window;
namespace {

// A right-button drag shorter than this is no slide.
constexpr int kSlideDistance = 20;
constexpr window::WPARAM kPageUp = 0x21;
constexpr window::WPARAM kPageDown = 0x22;
constexpr window::WPARAM kF3 = 0x72;
constexpr window::WPARAM kF4 = 0x73;
// A fast turn of the desktop's wheel slides the strip this many times at most.
constexpr int kMostSlidesPerTurn = 8;

// The drag coordinates have meaning only while dragging is true; they hold where the right button
// went down.
struct Hardware {
    std::mutex mutex;
    window::HWND window = nullptr;
    uint32_t mode = 0;
    bool dragging = false;
    int dragX = 0;
    int dragY = 0;
};

Hardware &TheHardware()
{
    static Hardware *hardware = new Hardware;
    return *hardware;
}

// Copies both values under one lock, so the mode belongs to that target, and lets the caller post
// with the mutex free. False when no window has the hardware.
bool Opened(window::HWND &target, uint32_t &mode)
{
    Hardware &hardware = TheHardware();
    std::lock_guard lock(hardware.mutex);
    target = hardware.window;
    mode = hardware.mode;
    return target != nullptr;
}

// A slide in a direction the mode does not sense is lost, as on the strip.
void Slide(window::HWND target, uint32_t mode, int direction)
{
    const bool vertical = direction == kSlideUp || direction == kSlideDown;
    if (!(mode & (vertical ? NAV_MODE_VERTICAL_SWIPE : NAV_MODE_HORIZONTAL_SWIPE)))
        return;
    // kSlideUp, which is 6, travels as wParam 0x600.
    window::PostMessage(target, WM_NAV_SLIDE, static_cast<window::WPARAM>(direction) << 8, 0);
    window::PostMessage(target, WM_NAV_SLIDE_END, 0, 0);
}

bool OnInput(const window::DesktopInput &input)
{
    using Kind = window::DesktopInput::Kind;
    window::HWND target;
    uint32_t mode;
    if (!Opened(target, mode))
        return false;
    Hardware &hardware = TheHardware();
    switch (input.kind) {
    case Kind::Wheel: {
        // A zero turn would otherwise post a counter-clockwise message of speed 0 in wheel mode.
        if (input.wheel == 0)
            return true;
        // The desktop has one wheel for the touch-sensitive control that the mode
        // makes a wheel or a strip: in a vertical swipe mode each notch slides it.
        if (!(mode & NAV_MODE_WHEEL)) {
            const int direction = input.wheel > 0 ? kSlideUp : kSlideDown;
            // Bounded before negating: the most negative wheel has no positive twin.
            const int slides = std::abs(std::clamp(input.wheel, -kMostSlidesPerTurn, kMostSlidesPerTurn));
            for (int notch = slides; notch > 0; --notch)
                Slide(target, mode, direction);
            return true;
        }
        // Held to what the eight-bit speed field can carry: a turn of 300 becomes 255, where
        // masking alone would leave 44.
        const int notches = std::max(-255, std::min(255, input.wheel));
        const window::WPARAM wParam = EncodeWheelWParam(notches > 0, std::abs(notches));
        // Three notches towards the user give wParam 0x103 and lParam 0xFFFD0300: start 0, current
        // 3, total -3.
        const window::LPARAM lParam = EncodeWheelLParam(0, std::abs(notches) & 0xFF, notches);
        window::PostMessage(target, WM_NAV_WHEEL, wParam, lParam);
        window::PostMessage(target, WM_NAV_WHEEL_END, wParam, lParam);
        return true;
    }
    case Kind::RightDown: {
        std::lock_guard lock(hardware.mutex);
        hardware.dragging = true;
        hardware.dragX = input.x;
        hardware.dragY = input.y;
        return true;
    }
    case Kind::RightUp: {
        // In 64 bits: two far-apart coordinates of a peer's input overflow an int.
        long long dx, dy;
        {
            std::lock_guard lock(hardware.mutex);
            // Without a recorded press there is no point to measure from, as when the hardware was
            // opened again in the middle of a drag.
            if (!hardware.dragging)
                return true;
            hardware.dragging = false;
            dx = static_cast<long long>(input.x) - hardware.dragX;
            dy = static_cast<long long>(input.y) - hardware.dragY;
        }
        // The longer axis decides both whether this is a slide and which way it goes. A drag of 30
        // across and -12 down slides right; one of 15 and 19 does nothing. Equal lengths count as
        // vertical.
        if (std::max(std::abs(dx), std::abs(dy)) < kSlideDistance)
            return true;
        if (std::abs(dx) > std::abs(dy))
            Slide(target, mode, dx > 0 ? kSlideRight : kSlideLeft);
        else
            Slide(target, mode, dy > 0 ? kSlideDown : kSlideUp);
        return true;
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
        if (input.key == kPageUp || input.key == kPageDown) {
            // Key repeats slide again while the key is held, unlike the buttons below; the release
            // is taken without a message.
            if (input.kind == Kind::KeyDown)
                Slide(target, mode, input.key == kPageUp ? kSlideUp : kSlideDown);
            return true;
        }
        if (input.key == kF3 || input.key == kF4) {
            // A held key posts one press, and its release is posted when it comes.
            if (input.kind == Kind::KeyUp || !input.repeat)
                window::PostMessage(target, WM_NAV_BUTTON, input.kind == Kind::KeyDown ? 1 : 2,
                                    input.key == kF3 ? kTalkKey : kEndKey);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

// Starts each opener in the base mode, which senses neither wheel nor swipes until QxvNavSetMode
// adds their bits. A drag begun under the previous opener is forgotten. The second argument has no
// effect.
bool QxvNavOpen(window::HWND target, uint32_t)
{
    if (!window::IsWindow(target))
        return false;
    Hardware &hardware = TheHardware();
    std::lock_guard lock(hardware.mutex);
    hardware.window = target;
    hardware.mode = NAV_MODE_BASE;
    hardware.dragging = false;
    return true;
}

// Answers 0 for a window that does not have the hardware, which is also the answer for one that
// set mode 0.
uint32_t QxvNavGetMode(window::HWND target)
{
    Hardware &hardware = TheHardware();
    std::lock_guard lock(hardware.mutex);
    return target && hardware.window == target ? hardware.mode : 0;
}

bool QxvNavSetMode(window::HWND target, uint32_t mode)
{
    Hardware &hardware = TheHardware();
    std::lock_guard lock(hardware.mutex);
    if (!target || hardware.window != target)
        return false;
    hardware.mode = mode;
    return true;
}

bool QxvNavClose(window::HWND target)
{
    Hardware &hardware = TheHardware();
    std::lock_guard lock(hardware.mutex);
    if (!target || hardware.window != target)
        return false;
    hardware.window = nullptr;
    hardware.mode = 0;
    return true;
}

window::WPARAM EncodeWheelWParam(bool clockwise, int speed)
{
    return (clockwise ? 0x800u : 0x100u) | (static_cast<unsigned>(speed) & 0xFFu);
}

window::LPARAM EncodeWheelLParam(int start, int current, int total)
{
    // Each field is masked before it is shifted, so an oversized position cannot spill into its
    // neighbour; a total of -3 is stored as 0xFFFD.
    const uint32_t packed = (static_cast<uint32_t>(start) & 0xFFu) | ((static_cast<uint32_t>(current) & 0xFFu) << 8) |
                            ((static_cast<uint32_t>(total) & 0xFFFFu) << 16);
    return static_cast<window::LPARAM>(static_cast<int32_t>(packed)); // a 32-bit LPARAM, sign and all
}

void AttachNavigationDevice()
{
    window::Desktop::Instance().AddInputFilter(OnInput);
}

} // namespace platform::shell
