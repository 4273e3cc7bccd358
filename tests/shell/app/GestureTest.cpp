// Flicks from finger strokes, and the navigation hardware's wheel, slide and buttons.
#include "shell/GlideX.h"
#include "shell/Navigator.h"

#include "foundation/LogManager.h"
#include "platform/shell/KeyboardDevice.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/window/Window.h"
#include "shell/KeyboardDriver.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bstrlib::BString;
using Trelin::Services::GlideX::GlideX;
using Trelin::Services::Navigator::Navigator;
using Trelin::Services::Navigator::WheelDirection;
using Trelin::Services::Navigator::WheelEvent;
namespace window = platform::window;

namespace {

// Records what fired; a handler that takes the flick sets the flag.
struct FlickRecorder {
    // Direction names in the order their signals fired, whether or not the flick was taken.
    std::vector<std::string> fired;
    std::vector<unsigned> completed;
    // When false, Take still records the flick but leaves the handled flag untouched, like a
    // handler that declines it.
    bool take = true;

    void Attach(GlideX &glide)
    {
        // The signals are given a pointer to this recorder, so it must stay in place while strokes
        // are being sent.
        glide.OnUp.Connect(this, &FlickRecorder::Up);
        glide.OnDown.Connect(this, &FlickRecorder::Down);
        glide.OnLeft.Connect(this, &FlickRecorder::Left);
        glide.OnRight.Connect(this, &FlickRecorder::Right);
        glide.OnSwipeComplete.Connect(this, &FlickRecorder::Complete);
    }
    void Take(const char *name, out_param<bool> handled)
    {
        fired.push_back(name);
        if (take)
            handled.set(true);
    }
    void Up(out_param<bool> h) { Take("up", h); }
    void Down(out_param<bool> h) { Take("down", h); }
    void Left(out_param<bool> h) { Take("left", h); }
    void Right(out_param<bool> h) { Take("right", h); }
    void Complete(unsigned code, int, int) { completed.push_back(code); }
};

TEST(GestureTest, StrokesBecomeFlicksByTheirLength)
{
    struct Case {
        int fromX, fromY, toX, toY;
        const char *fired; // "" for no flick
        unsigned code;
    };
    // A horizontal flick needs more than 100 units and a vertical one more than 50. From (100,
    // 100) to (160, 160) both distances are 60 and nothing fires; ending at x 159 makes it 59
    // against 60, which is "down". The horizontal names run against the finger: moving right fires
    // "left".
    const Case cases[] = {
        {100, 100, 201, 130, "left", 231},  // 101 to the right, 30 down
        {100, 100, 200, 100, "", 0},        // exactly 100 is no flick
        {300, 100, 150, 100, "right", 230}, // finger moving left
        {100, 100, 160, 160, "", 0},        // dy must exceed dx
        {100, 100, 159, 160, "down", 228},
        {100, 300, 100, 200, "up", 229},
        {100, 100, 100, 150, "", 0},        // exactly 50 is no flick
    };
    Trelin::Log::LogManager logs;
    for (const Case &c : cases) {
        // A new object for each row, so that no press or connection carries over from the stroke
        // before.
        GlideX glide(logs.CreateLog(BString(u"Glidex")));
        FlickRecorder recorder;
        recorder.Attach(glide);
        // The press is passed on as mouse input, since only the release can tell whether the
        // stroke was a flick.
        EXPECT_FALSE(glide.OnMouseMessage(window::WM_LBUTTONDOWN, c.fromX, c.fromY));
        const bool handled = glide.OnMouseMessage(window::WM_LBUTTONUP, c.toX, c.toY);
        const std::string expected = c.fired;
        SCOPED_TRACE(expected);
        EXPECT_EQ(handled, !expected.empty());
        EXPECT_EQ(recorder.fired, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(recorder.completed, expected.empty() ? std::vector<unsigned>{} : std::vector<unsigned>{c.code});
    }
}

TEST(GestureTest, DisabledDirectionsAndUntakenFlicksGoOnAsMouseInput)
{
    Trelin::Log::LogManager logs;
    GlideX glide(logs.CreateLog(BString(u"Glidex")));
    FlickRecorder recorder;
    recorder.Attach(glide);
    // The stroke that follows is 150 to the right, long enough for "left", so only the disabled
    // direction keeps it from firing.
    glide.SetHorizontalEnabled(false);
    glide.OnMouseMessage(window::WM_LBUTTONDOWN, 10, 10);
    EXPECT_FALSE(glide.OnMouseMessage(window::WM_LBUTTONUP, 160, 10));
    EXPECT_TRUE(recorder.fired.empty());

    // The stroke of 190 down still fires, but as nobody takes it, the release returns false and no
    // completion is sent.
    recorder.take = false;
    glide.OnMouseMessage(window::WM_LBUTTONDOWN, 10, 10);
    EXPECT_FALSE(glide.OnMouseMessage(window::WM_LBUTTONUP, 10, 200));
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"down"});
    EXPECT_TRUE(recorder.completed.empty());

    glide.DisableAll();
    EXPECT_FALSE(glide.OnMouseMessage(window::WM_LBUTTONDOWN, 10, 10));
    EXPECT_FALSE(glide.OnMouseMessage(window::WM_LBUTTONUP, 10, 300));
    // Still the one "down" from before, although this last stroke is 290 long.
    EXPECT_EQ(recorder.fired.size(), 1u);
}

struct WheelRecorder {
    std::vector<WheelEvent> events;
    void Wheel(WheelEvent event) { events.push_back(event); }
};

TEST(GestureTest, WheelMessagesDecodeTheFiveValues)
{
    Trelin::Log::LogManager logs;
    Navigator navigator(logs.CreateLog(BString(u"navigator")));
    WheelRecorder recorder;
    // Both signals feed the same handler, so events[0] is the turn and events[1] its end.
    navigator.OnWheel.Connect(&recorder, &WheelRecorder::Wheel);
    navigator.OnWheelEnd.Connect(&recorder, &WheelRecorder::Wheel);
    // The negative movement must keep its sign through packing and decoding. In the second message
    // 255 fills a whole byte and must not turn negative, while 300 needs more than one byte.
    navigator.OnWMWheel(platform::shell::EncodeWheelWParam(true, 7), platform::shell::EncodeWheelLParam(3, 9, -2));
    navigator.OnWMWheelEnd(platform::shell::EncodeWheelWParam(false, 255),
                           platform::shell::EncodeWheelLParam(255, 0, 300));
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].direction, WheelDirection::Clockwise);
    EXPECT_EQ(recorder.events[0].speed, 7);
    EXPECT_EQ(recorder.events[0].startPosition, 3);
    EXPECT_EQ(recorder.events[0].currentPosition, 9);
    EXPECT_EQ(recorder.events[0].totalMovement, -2);
    EXPECT_EQ(recorder.events[1].direction, WheelDirection::CounterClockwise);
    EXPECT_EQ(recorder.events[1].speed, 255);
    EXPECT_EQ(recorder.events[1].startPosition, 255);
    EXPECT_EQ(recorder.events[1].totalMovement, 300);
}

struct SlideRecorder {
    std::vector<std::string> fired;
    // The only handler here that takes its slide, which is why an upward slide returns true and
    // the others return false.
    void Up(out_param<bool> h) { fired.push_back("up"), h.set(true); }
    void Down(out_param<bool>) { fired.push_back("down"); }
    void Left(out_param<bool>) { fired.push_back("left"); }
    void Right(out_param<bool>) { fired.push_back("right"); }
};

TEST(GestureTest, OneSlidePerGestureUntilItsEnd)
{
    Trelin::Log::LogManager logs;
    Navigator navigator(logs.CreateLog(BString(u"navigator")));
    SlideRecorder recorder;
    navigator.OnSwipeUp.Connect(&recorder, &SlideRecorder::Up);
    navigator.OnSwipeDown.Connect(&recorder, &SlideRecorder::Down);
    navigator.OnSwipeLeft.Connect(&recorder, &SlideRecorder::Left);
    navigator.OnSwipeRight.Connect(&recorder, &SlideRecorder::Right);

    // The direction sits in the second byte of the first argument: 6 is up, 2 down, 4 left and 0
    // right.
    EXPECT_TRUE(navigator.OnWMSlide(6 << 8, 0));
    EXPECT_FALSE(navigator.OnWMSlide(2 << 8, 0)); // blocked until the end
    navigator.OnWMSlideEnd();
    // Returns false just as the blocked call did, but this time "down" is fired; the list at the
    // end tells the two apart.
    EXPECT_FALSE(navigator.OnWMSlide(2 << 8, 0));
    navigator.OnWMSlideEnd();
    navigator.OnWMSlide(4 << 8, 0);
    navigator.OnWMSlideEnd();
    navigator.OnWMSlide(0, 0);
    navigator.OnWMSlideEnd();
    EXPECT_FALSE(navigator.OnWMSlide(3 << 8, 0)); // unknown direction keeps the block
    EXPECT_TRUE(navigator.IsSlideBlocked());
    // One "down" for the two slides sent with 2, and nothing for the unknown 3.
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"up", "down", "left", "right"}));
}

// The window class needs a procedure; this one leaves every message to the default handling.
window::LRESULT Quiet(window::HWND w, window::UINT m, window::WPARAM wp, window::LPARAM lp)
{
    return window::DefWindowProc(w, m, wp, lp);
}

TEST(GestureTest, ModesMapToHardwareBitsAndRefusedOnesChangeNothing)
{
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    window::RegisterClass(u"GestureTestWindow", &Quiet);
    const window::HWND handle = window::CreateWindow(u"GestureTestWindow");
    ASSERT_NE(handle, nullptr);
    // The table below reads the mode back through this window, so the test cannot go on if opening
    // fails.
    ASSERT_TRUE(platform::shell::QxvNavOpen(handle, 1));

    Trelin::Log::LogManager logs;
    Navigator navigator(logs.CreateLog(BString(u"navigator")));
    // Without a window the request does not reach any hardware, and the hardware mode stays 0.
    navigator.SetMode(4); // no window yet
    EXPECT_EQ(navigator.GetHardwareMode(), 0);
    navigator.SetHWND(handle);
    struct Case {
        int mode;
        int hardware; // what the hardware holds afterwards
    };
    // The rows build on each other. Modes 4, 3, 1 and 2 set their own bits, while 5, 0 and 6 are
    // refused and must leave the previous value: 5 and 0 keep the 0xE0 of mode 3, and 6 keeps the
    // 0x60 of mode 1.
    const Case cases[] = {{4, 0x24}, {3, 0xE0}, {5, 0xE0}, {0, 0xE0}, {1, 0x60}, {6, 0x60}, {2, 0xA0}};
    for (const Case &c : cases) {
        navigator.SetMode(c.mode);
        EXPECT_EQ(navigator.GetHardwareMode(), c.hardware) << c.mode;
        // Asks the platform as well, so that the navigator's own answer cannot hide a mode that
        // never arrived.
        EXPECT_EQ(int(platform::shell::QxvNavGetMode(handle)), c.hardware) << c.mode;
    }
    // Undone in reverse order: the navigation is closed while its window still exists, and the
    // class goes last because a window was using it.
    platform::shell::QxvNavClose(handle);
    window::DestroyWindow(handle);
    window::UnregisterClass(u"GestureTestWindow");
}

TEST(GestureTest, TheKeyboardDriverTakesKeysWithTheirPressFlag)
{
    // The recorded keys are not tied to any object, so keys sent earlier in the same process could
    // otherwise be counted here.
    platform::shell::ClearDriverKeys();
    EXPECT_TRUE(Trelin::KeyboardDriver::SendKey(114, true));
    // A release with no press before it is recorded just as it comes.
    EXPECT_TRUE(Trelin::KeyboardDriver::SendKey(115, false));
    const auto keys = platform::shell::DriverKeys();
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 114u);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[1].key, 115u);
    EXPECT_FALSE(keys[1].down);
}

} // namespace
