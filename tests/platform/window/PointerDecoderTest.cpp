// The X server's pointer events as the desktop reads them: each carries the position
// where it happened, presses count clicks as the display does, the wheel is buttons
// 4 and 5. No display needed: the events are made here.
// GoogleTest before anything that brings X11's macros (None, Bool).
#include <gtest/gtest.h>

#include <climits>

#include "platform/window/PointerDecoder.h"

#include <X11/Xlib.h>

namespace {

using platform::window::DesktopInput;
using platform::window::PointerDecoder;
using Kind = DesktopInput::Kind;

XEvent Button(int type, unsigned button, int x, int y, Time time = 0)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.time = time;
    return event;
}

XEvent Motion(int x, int y, unsigned state)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.state = state;
    return event;
}

TEST(PointerDecoderTest, EventsBecomeDesktopInputAtTheirOwnPosition)
{
    const struct {
        const char *what;
        XEvent event;
        bool taken;
        Kind kind;
        int x, y, wheel;
        bool leftHeld;
    } cases[] = {
        {"left press", Button(ButtonPress, Button1, 60, 614), true, Kind::MouseDown, 60, 614, 0, false},
        {"left release", Button(ButtonRelease, Button1, 61, 615), true, Kind::MouseUp, 61, 615, 0, false},
        {"right press", Button(ButtonPress, Button3, 5, 6), true, Kind::RightDown, 5, 6, 0, false},
        {"right release", Button(ButtonRelease, Button3, 7, 8), true, Kind::RightUp, 7, 8, 0, false},
        {"wheel away", Button(ButtonPress, Button4, 240, 300), true, Kind::Wheel, 240, 300, 1, false},
        {"wheel towards", Button(ButtonPress, Button5, 240, 300), true, Kind::Wheel, 240, 300, -1, false},
        {"end of a notch", Button(ButtonRelease, Button4, 240, 300), false, Kind::MouseMove, 0, 0, 0, false},
        {"middle button", Button(ButtonPress, Button2, 1, 1), false, Kind::MouseMove, 0, 0, 0, false},
        {"motion", Motion(200, 300, 0), true, Kind::MouseMove, 200, 300, 0, false},
        {"drag", Motion(200, 310, Button1Mask), true, Kind::MouseMove, 200, 310, 0, true},
        {"right drag", Motion(-4, 700, Button3Mask), true, Kind::MouseMove, -4, 700, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PointerDecoder decoder;
        DesktopInput input;
        ASSERT_EQ(decoder.Decode(c.event, input), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(input.kind, c.kind);
        EXPECT_EQ(input.x, c.x);
        EXPECT_EQ(input.y, c.y);
        EXPECT_EQ(input.wheel, c.wheel);
        EXPECT_EQ(input.leftHeld, c.leftHeld);
    }
    XEvent key{};
    key.type = KeyPress;
    DesktopInput input;
    EXPECT_FALSE(PointerDecoder().Decode(key, input));
}

TEST(PointerDecoderTest, QuickPressesNearbyCountAsOneMultipleClick)
{
    const Time limit = PointerDecoder::kDoubleClickMs;
    const int radius = PointerDecoder::kDoubleClickRadius;
    const struct {
        const char *what;
        XEvent second;
        int clicks;
    } cases[] = {
        {"at once, same place", Button(ButtonPress, Button1, 100, 100, 1000), 2},
        {"at the time limit", Button(ButtonPress, Button1, 100, 100, 1000 + limit), 2},
        {"past the time limit", Button(ButtonPress, Button1, 100, 100, 1001 + limit), 1},
        {"at the edge of the radius", Button(ButtonPress, Button1, 100 + radius, 100 - radius, 1100), 2},
        {"beyond the radius", Button(ButtonPress, Button1, 100, 101 + radius, 1100), 1},
        {"another button", Button(ButtonPress, Button3, 100, 100, 1100), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PointerDecoder decoder;
        DesktopInput input;
        ASSERT_TRUE(decoder.Decode(Button(ButtonPress, Button1, 100, 100, 1000), input));
        EXPECT_EQ(input.clicks, 1);
        ASSERT_TRUE(decoder.Decode(Button(ButtonRelease, Button1, 100, 100, 1050), input));
        ASSERT_TRUE(decoder.Decode(c.second, input));
        EXPECT_EQ(input.clicks, c.clicks);
    }

    // A third quick press is the third click; the count starts again after a pause.
    PointerDecoder decoder;
    DesktopInput input;
    const Time times[] = {10, 200, 400, 2000};
    const int expected[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(decoder.Decode(Button(ButtonPress, Button1, 50, 50, times[i]), input));
        EXPECT_EQ(input.clicks, expected[i]) << "press " << i;
    }
    // The server's millisecond clock wraps at 32 bits.
    PointerDecoder wrapping;
    ASSERT_TRUE(wrapping.Decode(Button(ButtonPress, Button1, 9, 9, 0xFFFFFF00u), input));
    ASSERT_TRUE(wrapping.Decode(Button(ButtonPress, Button1, 9, 9, 0x10u), input));
    EXPECT_EQ(input.clicks, 2);

    // Positions from another client can be any int: presses at the far ends are far apart.
    PointerDecoder extremes;
    ASSERT_TRUE(extremes.Decode(Button(ButtonPress, Button1, INT_MIN, INT_MIN, 100), input));
    ASSERT_TRUE(extremes.Decode(Button(ButtonPress, Button1, INT_MAX, 60, 150), input));
    EXPECT_EQ(input.clicks, 1);
}

// Input carries when it was made, on the queues' clock, however late it is read:
// the server's times moved by the smallest gap seen between a read and its event
// (the event read soonest after it happened), across the wrap of either clock.
TEST(PointerDecoderTest, InputReadLateTellsWhenItWasMade)
{
    const struct {
        const char *what;
        Time server;   // the event's time on the server
        uint32_t read; // the queues' clock when it was read
        uint32_t made;
    } steps[] = {
        {"the first event: its read is all that is known", 1000, 51000, 51000},
        {"a press read 700 ms late", 1400, 52100, 51400},
        {"read soon after it was made: a smaller gap, taken", 2000, 51990, 51990},
        {"read late again, by the smaller gap", 2400, 60000, 52390},
        {"the server's clock wraps", 0xFFFFFFF0u, 49970, 49970},
        {"past the wrap", 0x20u, 50600, 50018},
    };
    PointerDecoder decoder;
    DesktopInput input;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(decoder.Decode(Button(ButtonPress, Button1, 10, 10, step.server), input, step.read));
        EXPECT_EQ(input.made, step.made);
    }
    // Motion and releases carry it too.
    ASSERT_TRUE(decoder.Decode(Button(ButtonRelease, Button1, 10, 10, 0x50u), input, 90000));
    EXPECT_EQ(input.made, 50066u);
    XEvent moved = Motion(20, 20, Button1Mask);
    moved.xmotion.time = 0x60u;
    ASSERT_TRUE(decoder.Decode(moved, input, 90000));
    EXPECT_EQ(input.made, 50082u);

    // The queues' clock wraps between a press and one read 624 ms late.
    PointerDecoder wrapping;
    ASSERT_TRUE(wrapping.Decode(Button(ButtonPress, Button1, 10, 10, 100), input, 0xFFFFFF00u));
    ASSERT_TRUE(wrapping.Decode(Button(ButtonPress, Button1, 10, 10, 500), input, 0x300u));
    EXPECT_EQ(input.made, 0x90u);
}

} // namespace
