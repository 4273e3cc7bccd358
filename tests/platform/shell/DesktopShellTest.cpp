// The desktop as the shell uses it (needs an X display; CI runs under Xvfb): the page
// region drawn by EGL between the task bar and the menu bar strips, softkeys pressed
// by click and by F1/F2, the navigation hardware and the Home key from desktop input.
// GoogleTest before anything that brings X11's macros (None, Bool).
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "platform/display/Display.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/registry/RegistryApi.h"
#include "platform/shell/KeyboardDevice.h"
#include "platform/shell/MenuBar.h"
#include "platform/shell/NavigationDevice.h"
#include "platform/shell/TaskBar.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "tavra/include/GLESStage.h"
#include "tests/support/TempDeviceRoot.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace window = platform::window;
namespace shell = platform::shell;
using window::DesktopInput;
using window::HWND;
using window::Message;

namespace {

// One message copied as the page's procedure got it, so a test can still compare it after the
// dispatch loop has ended.
struct Got {
    HWND window;
    window::UINT message;
    window::WPARAM wParam;
    window::LPARAM lParam;
};
// Filled by PageProc and emptied at the start of Drain, so it holds what arrived since the latest
// Drain began. Tests work on the copy that After returns.
std::vector<Got> g_got;

// Records first and then hands the message on unchanged, so the page behaves as a plain window. If
// the default handling sends the page something further, that is listed after the message that
// caused it.
window::LRESULT PageProc(HWND hwnd, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    g_got.push_back({hwnd, message, wParam, lParam});
    return window::DefWindowProc(hwnd, message, wParam, lParam);
}

// The Home key test registers this number for the page and then passes it to After as both ends of
// the range, so no other message is counted.
constexpr window::UINT kHomeMessage = 102037;

// The page, its menu bar and the device root are made once and shared by the tests of this suite.
// A test that changes a label or opens the navigation hardware therefore has to put it back before
// it ends.
class DesktopShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The device root comes before the first window call and is removed only after the page is
        // destroyed, so the window code has it for the page's whole life.
        device.emplace();
        root = device->Path();
        window::RegisterClass(u"DesktopPage", PageProc);
        // The page starts at row 52 and is 536 high, so it covers rows 52 to 587. On the 480 by
        // 640 desktop that leaves rows 0 to 51 to the task bar and 588 to 639 to the menu bar. The
        // coordinates in the tests below follow from these numbers.
        page = window::CreateWindow(u"DesktopPage",
                                    {.title = u"Trelin", .x = 0, .y = 52, .width = 480, .height = 536, .onDesktop = true});
        // A page that could not be created is left null here without a failure; SetUp then decides
        // for each test whether that means a skip or an error.
        if (page) {
            bar = shell::CreateMenuBar(page, {{40000, u"OK"}, {40001, u"HELP"}});
            window::ShowWindow(page, window::SW_SHOW);
        }
    }
    static void TearDownTestSuite()
    {
        if (page)
            window::DestroyWindow(page);
        device.reset();
    }
    void SetUp() override
    {
        // Without DISPLAY the missing page is expected and the test is skipped; with it the
        // missing page is a failure. Both macros return from SetUp, so Drain runs only when there
        // is a page.
        if (!page) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display";
            FAIL() << "no desktop window";
        }
        // Throws away what creating the page or an earlier test left in the queue, so that it is
        // not counted in this test.
        Drain();
    }
    // Runs everything that is queued, keeping what reached the page.
    static void Drain()
    {
        g_got.clear();
        Message message;
        // No window is named, so messages for windows other than the page are dispatched too. The
        // task bar test depends on this to have its post delivered.
        while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
            window::DispatchMessage(message);
    }
    // Injects and then takes what the page got of the kinds asked for.
    static std::vector<Got> After(const std::vector<DesktopInput> &inputs, window::UINT first, window::UINT last)
    {
        // The whole list is injected before anything is dispatched, so a press and its release are
        // both waiting when Drain starts. A refused input is reported but does not stop the rest.
        for (const DesktopInput &input : inputs)
            EXPECT_TRUE(window::Desktop::Instance().Inject(input));
        Drain();
        std::vector<Got> wanted;
        // Both ends of the range are included and the order of arrival is kept, which lets the
        // tests compare results by index.
        for (const Got &got : g_got)
            if (got.message >= first && got.message <= last)
                wanted.push_back(got);
        return wanted;
    }
    // The coordinates are the desktop's, not the page's: y 62 is the page's row 10, and y 610 lies
    // in the menu bar strip.
    static DesktopInput Mouse(DesktopInput::Kind kind, int x, int y)
    {
        DesktopInput input;
        input.kind = kind;
        input.x = x;
        input.y = y;
        return input;
    }
    static DesktopInput Key(DesktopInput::Kind kind, window::WPARAM key)
    {
        DesktopInput input;
        input.kind = kind;
        input.key = key;
        return input;
    }

    // Optional, so that the folder is made and removed at the set points in SetUpTestSuite and
    // TearDownTestSuite and not when the program's static objects come and go.
    static inline std::optional<testsupport::TempDeviceRoot> device;
    static inline std::string root;
    static inline HWND page = nullptr;
    static inline HWND bar = nullptr;
};

using Kind = DesktopInput::Kind;

TEST_F(DesktopShellTest, ThePageIsARegionOfTheDesktopWithItsOwnNativeWindow)
{
    EXPECT_TRUE(window::Desktop::Instance().Exists());
    // The page must have a native window of its own, apart from the desktop's, since that is what
    // the engine draws into.
    const unsigned long native = platform::display::NativeWindow(page);
    EXPECT_NE(native, 0u);
    EXPECT_NE(native, window::Desktop::Instance().NativeWindow());
    int width = 0, height = 0;
    ASSERT_TRUE(platform::display::ClientSize(page, width, height));
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 536);
    EXPECT_EQ(window::GetActiveWindow(), page);
}

TEST_F(DesktopShellTest, TheEngineDrawsThePageBetweenTheStrips)
{
    tavra::GLESStage stage;
    ASSERT_TRUE(stage.Initialize(page));
    auto *display = static_cast<Display *>(platform::display::NativeDisplay());
    // The swap and the strips reach the X server on their own schedule (slowly under
    // the sanitizers): draw and read again until the page shows, for at most 10 s.
    XImage *image = nullptr;
    // Captures the image pointer by reference, so it reads the newest picture taken in the loop,
    // and needs one to have been taken. The mask keeps the 24 colour bits and drops whatever the
    // server puts above them.
    auto at = [&](int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; };
    for (int attempt = 0; attempt < 500; ++attempt) {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(stage.EndScene());
        // glFinish waits for the drawing and XSync for the server to work through the requests
        // sent on this connection. Both come before the image is read, or it could show an older
        // state.
        glFinish();
        window::Desktop::Instance().Invalidate();
        XSync(display, False);
        // Frees the picture of the previous attempt. The last one is kept, because the checks
        // after the loop still read it, and is freed at the end of the test.
        if (image)
            XDestroyImage(image);
        // Reads the desktop's window and not the page's. X includes visible child windows in such
        // an image, so the page and both strips appear together at their places.
        image = XGetImage(display, window::Desktop::Instance().NativeWindow(), 0, 0, 480, 640, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        // Row 587 is the page's last, 52 + 536 - 1. Row 639 belongs to the menu bar, and a colour
        // other than black there shows that the strip has been drawn as well.
        if (at(240, 52) == 0xFF0000u && at(10, 587) == 0xFF0000u && at(240, 639) != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(at(240, 52), 0xFF0000u) << "the page's first row";
    EXPECT_EQ(at(10, 587), 0xFF0000u) << "the page's last row";
    uint32_t strip = 0, taskBar = 0;
    // The strips are compared with what the desktop itself reports, not with fixed colours, so a
    // change of their look does not break the test.
    ASSERT_TRUE(window::Desktop::Instance().ReadPixel(240, 639, strip));
    ASSERT_TRUE(window::Desktop::Instance().ReadPixel(240, 0, taskBar));
    EXPECT_EQ(at(240, 639), strip) << "the menu bar strip below";
    EXPECT_EQ(at(240, 0), taskBar) << "the task bar strip above";
    EXPECT_NE(strip, 0xFF0000u);
    XDestroyImage(image);
}

TEST_F(DesktopShellTest, SoftkeyLabelsAreSetAndShown)
{
    EXPECT_EQ(shell::MenuBarButtonText(bar, 40000), u"OK");
    EXPECT_EQ(shell::MenuBarButtonText(bar, 40001), u"HELP");
    uint32_t before = 0;
    bool anyLight = false;
    // Searches the left half of the menu bar strip, rows 588 to 639, and stops at the first light
    // pixel. Only the low colour byte is tested, which must be above 0xC0.
    for (int x = 0; x < 240 && !anyLight; ++x)
        for (int y = 588; y < 640 && !anyLight; ++y)
            anyLight = window::Desktop::Instance().ReadPixel(x, y, before) && (before & 0xFF) > 0xC0;
    EXPECT_TRUE(anyLight) << "the left label is drawn in white";

    shell::TBBUTTONINFO info;
    info.dwMask = shell::TBIF_TEXT;
    info.pszText = u"Back";
    // wParam carries the button's command number. The answer is 1 when the button was changed and
    // 0 when the request was refused, as for 40005 below.
    EXPECT_EQ(window::SendMessage(bar, shell::TB_SETBUTTONINFO, 40000, reinterpret_cast<window::LPARAM>(&info)), 1);
    EXPECT_EQ(shell::MenuBarButtonText(bar, 40000), u"Back");
    EXPECT_EQ(window::SendMessage(bar, shell::TB_SETBUTTONINFO, 40005, reinterpret_cast<window::LPARAM>(&info)), 0)
        << "no such button";
    // The button exists and the text is valid, so the structure size alone makes this call fail,
    // and the label must stay as it was.
    info.cbSize = 28;
    EXPECT_EQ(window::SendMessage(bar, shell::TB_SETBUTTONINFO, 40001, reinterpret_cast<window::LPARAM>(&info)), 0);
    EXPECT_EQ(shell::MenuBarButtonText(bar, 40001), u"HELP");
    // Puts the first label back with a size that is accepted, because the bar is shared with the
    // other tests.
    info.cbSize = 32;
    info.pszText = u"OK";
    window::SendMessage(bar, shell::TB_SETBUTTONINFO, 40000, reinterpret_cast<window::LPARAM>(&info));
}

TEST_F(DesktopShellTest, ClicksAndFunctionKeysPressTheSoftkeys)
{
    // Both points lie in the left half of the strip, two pixels apart, so a small movement between
    // press and release still counts as one click. The command names the button in wParam and the
    // bar in lParam.
    auto commands = After({Mouse(Kind::MouseDown, 60, 610), Mouse(Kind::MouseUp, 62, 612)}, window::WM_COMMAND,
                          window::WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 40000u);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<window::LPARAM>(bar));

    commands = After({Mouse(Kind::MouseDown, 400, 600), Mouse(Kind::MouseUp, 400, 600)}, window::WM_COMMAND,
                     window::WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 40001u);

    commands = After({Mouse(Kind::MouseDown, 60, 610), Mouse(Kind::MouseUp, 400, 610)}, window::WM_COMMAND,
                     window::WM_COMMAND);
    EXPECT_TRUE(commands.empty()) << "released over the other label";

    // The range starts at WM_KEYDOWN, so a key message that reached the page would raise the count
    // above two. Each press with its release gives a single command.
    commands = After({Key(Kind::KeyDown, 0x70), Key(Kind::KeyUp, 0x70), Key(Kind::KeyDown, 0x71), Key(Kind::KeyUp, 0x71)},
                     window::WM_KEYDOWN, window::WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u) << "F1 and F2 press the softkeys and reach the page as nothing else";
    EXPECT_EQ(commands[0].message, window::WM_COMMAND);
    EXPECT_EQ(commands[0].wParam, 40000u);
    EXPECT_EQ(commands[1].wParam, 40001u);
}

TEST_F(DesktopShellTest, MouseInThePageArrivesInPageCoordinates)
{
    // The page's top row, 52, is taken off y: 62 becomes 10, 70 becomes 18 and 600 becomes 548.
    // The last lies below the page's 536 rows, over the menu bar, yet the release still goes to
    // the page and presses no softkey.
    const auto got = After({Mouse(Kind::MouseDown, 10, 62), Mouse(Kind::MouseMove, 200, 70),
                            Mouse(Kind::MouseUp, 300, 600)},
                           window::WM_MOUSEMOVE, window::WM_LBUTTONDBLCLK);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, window::WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].lParam, window::MakePointParam(10, 10));
    EXPECT_EQ(got[1].message, window::WM_MOUSEMOVE);
    EXPECT_EQ(got[1].lParam, window::MakePointParam(200, 18));
    EXPECT_EQ(got[2].message, window::WM_LBUTTONUP);
    EXPECT_EQ(got[2].lParam, window::MakePointParam(300, 548)) << "a stroke that began on the page ends there";

    DesktopInput text;
    text.kind = Kind::Text;
    text.text = u"q";
    // The two inputs give three messages: the key press comes first and the typed text last, as
    // WM_CHAR with the character in wParam.
    const auto keys = After({Key(Kind::KeyDown, 0x0D), text}, window::WM_KEYDOWN, window::WM_CHAR);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, window::WM_KEYDOWN);
    EXPECT_EQ(keys[2].message, window::WM_CHAR);
    EXPECT_EQ(keys[2].wParam, static_cast<window::WPARAM>(u'q'));
}

TEST_F(DesktopShellTest, NavigationHardwareFromWheelDragsAndKeys)
{
    // The navigation messages compared in this test and the next fall in the range 1224 to 1233.
    // This check needs the hardware to be closed, which is why both tests end with QxvNavClose.
    EXPECT_TRUE(After({[] { DesktopInput w; w.kind = Kind::Wheel; w.wheel = 1; return w; }()}, 1224, 1233).empty())
        << "nothing before the hardware is opened";
    ASSERT_TRUE(shell::QxvNavOpen(page, 1));
    EXPECT_EQ(shell::QxvNavGetMode(page), shell::NAV_MODE_BASE);

    ASSERT_TRUE(shell::QxvNavSetMode(page, shell::NAV_MODE_BASE | shell::NAV_MODE_WHEEL));
    DesktopInput wheel;
    wheel.kind = Kind::Wheel;
    wheel.wheel = -2;
    auto got = After({wheel}, 1224, 1233);
    // In wheel mode a turn of two notches is one message with a count, followed by its end, and
    // not one message for each notch.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, shell::WM_NAV_WHEEL);
    EXPECT_EQ(got[1].message, shell::WM_NAV_WHEEL_END);
    EXPECT_EQ(got[0].wParam & 0xFF00, 0x100u) << "counter-clockwise";
    EXPECT_EQ(got[0].wParam & 0xFF, 2u);
    // The upper half of lParam holds the signed turn: 0xFFFE read as a 16-bit number is -2, while
    // wParam splits the same turn into direction and count.
    EXPECT_EQ(static_cast<int16_t>((got[0].lParam >> 16) & 0xFFFF), -2);

    ASSERT_TRUE(shell::QxvNavSetMode(page, shell::NAV_MODE_BASE | shell::NAV_MODE_VERTICAL_SWIPE));
    // The drag moves 5 across and 100 towards the top, so it is vertical and upward, as y grows
    // downward. The next one moves 200 across and only 5 down, which this mode ignores.
    got = After({Mouse(Kind::RightDown, 100, 400), Mouse(Kind::RightUp, 105, 300)}, 1224, 1233);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, shell::WM_NAV_SLIDE);
    EXPECT_EQ((got[0].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(shell::kSlideUp));
    EXPECT_EQ(got[1].message, shell::WM_NAV_SLIDE_END);
    EXPECT_TRUE(After({Mouse(Kind::RightDown, 100, 400), Mouse(Kind::RightUp, 300, 405)}, 1224, 1233).empty())
        << "a sideways slide is not sensed in vertical mode";
    // Here the desktop's wheel slides the strip, a notch a slide: away from the user is up.
    wheel.wheel = 2;
    got = After({wheel}, 1224, 1233);
    // Two notches give two slides, and each is followed by its own end message, so four in all.
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); i += 2) {
        EXPECT_EQ(got[i].message, shell::WM_NAV_SLIDE);
        EXPECT_EQ((got[i].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(shell::kSlideUp));
        EXPECT_EQ(got[i + 1].message, shell::WM_NAV_SLIDE_END);
    }
    wheel.wheel = -1;
    got = After({wheel}, 1224, 1233);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ((got[0].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(shell::kSlideDown));
    got = After({Key(Kind::KeyDown, 0x22), Key(Kind::KeyUp, 0x22)}, 1224, 1233);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ((got[0].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(shell::kSlideDown));

    // lParam is the key's code, 0x72 being 114 and 0x73 being 115. wParam is 1 for the press and 2
    // for the release.
    got = After({Key(Kind::KeyDown, 0x72), Key(Kind::KeyUp, 0x72), Key(Kind::KeyDown, 0x73)}, 1224, 1233);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, shell::WM_NAV_BUTTON);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[0].lParam, 114);
    EXPECT_EQ(got[1].wParam, 2u);
    EXPECT_EQ(got[2].lParam, 115);
    ASSERT_TRUE(shell::QxvNavClose(page));
}

TEST_F(DesktopShellTest, NavigationHardwareBoundsExtremeTurnsAndDrags)
{
    ASSERT_TRUE(shell::QxvNavOpen(page, 1));
    ASSERT_TRUE(shell::QxvNavSetMode(page, shell::NAV_MODE_BASE | shell::NAV_MODE_VERTICAL_SWIPE));
    struct Turn {
        int wheel;
        int direction;
    };
    // However far the wheel turns, the strip slides a bounded number of times.
    for (const Turn &turn : {Turn{INT_MIN, shell::kSlideDown}, Turn{INT_MAX, shell::kSlideUp},
                             Turn{-9, shell::kSlideDown}, Turn{9, shell::kSlideUp}}) {
        DesktopInput wheel;
        wheel.kind = Kind::Wheel;
        wheel.wheel = turn.wheel;
        const auto got = After({wheel}, 1224, 1233);
        ASSERT_EQ(got.size(), 16u) << "wheel " << turn.wheel;
        for (size_t i = 0; i < got.size(); i += 2) {
            EXPECT_EQ(got[i].message, shell::WM_NAV_SLIDE) << "wheel " << turn.wheel;
            EXPECT_EQ((got[i].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(turn.direction)) << "wheel " << turn.wheel;
        }
    }

    ASSERT_TRUE(shell::QxvNavSetMode(page, shell::NAV_MODE_BASE | shell::NAV_MODE_WHEEL));
    DesktopInput wheel;
    wheel.kind = Kind::Wheel;
    wheel.wheel = INT_MIN;
    auto got = After({wheel}, 1224, 1233);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam & 0xFF00, 0x100u) << "counter-clockwise";
    // The count has one byte, next to the direction in 0xFF00. Without the cap a larger count
    // would spill into the direction or be cut off; the low byte of INT_MIN is 0.
    EXPECT_EQ(got[0].wParam & 0xFF, 255u) << "at most a full count of notches";

    // A drag from one end of the coordinates to the other is a long one, not a wrapped short one.
    ASSERT_TRUE(shell::QxvNavSetMode(page, shell::NAV_MODE_BASE | shell::NAV_MODE_HORIZONTAL_SWIPE));
    // The distance is 4294967295, which in 32 signed bits would wrap to -1 and look like a tiny
    // move to the left.
    got = After({Mouse(Kind::RightDown, INT_MIN, 300), Mouse(Kind::RightUp, INT_MAX, 300)}, 1224, 1233);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ((got[0].wParam >> 8) & 0xFF, static_cast<window::WPARAM>(shell::kSlideRight));
    ASSERT_TRUE(shell::QxvNavClose(page));
}

TEST_F(DesktopShellTest, HomeKeyPostsTheRegisteredMessage)
{
    namespace registry = platform::registry;
    // With nothing registered yet the key posts nothing, so the message further down can only come
    // from the registration.
    EXPECT_TRUE(After({Key(Kind::KeyDown, 0x24)}, kHomeMessage, kHomeMessage).empty());
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(registry::HKEY_CURRENT_USER, shell::kHomeKeyRegistryKey, key), registry::ERROR_SUCCESS);
    const uint32_t message = kHomeMessage;
    // The value is named after the page's window class, and its four bytes are the message number
    // to post. It is written while the page already exists, so the key has to find it without the
    // window being made again.
    ASSERT_EQ(registry::SetValue(key, u"DesktopPage", registry::REG_DWORD, reinterpret_cast<const uint8_t *>(&message), 4),
              registry::ERROR_SUCCESS);
    registry::CloseKey(key);
    const auto got = After({Key(Kind::KeyDown, 0x24), Key(Kind::KeyUp, 0x24)}, kHomeMessage, kHomeMessage);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, page);
}

TEST_F(DesktopShellTest, TheTaskBarRecordsWhatItIsSent)
{
    const HWND taskBar = window::FindWindow(shell::kTaskBarClass);
    ASSERT_NE(taskBar, nullptr);
    shell::TaskBar::Clear();
    EXPECT_TRUE(window::PostMessage(taskBar, 1155, 0, 0));
    // The message was posted, not sent, so the task bar gets it only when this loop dispatches it.
    Drain();
    const auto received = shell::TaskBar::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 1155u);
    std::ifstream log(platform::fs::RuntimePath("taskbar.log"));
    // Only the last line counts, as the log may hold lines from earlier messages. A line is the
    // message, wParam and lParam in decimal.
    std::string line, last;
    while (std::getline(log, line))
        last = line;
    EXPECT_EQ(last, "1155 0 0") << "what tests of another process read";
    window::SendMessage(taskBar, window::WM_CLOSE, 0, 0);
    EXPECT_TRUE(window::IsWindow(taskBar)) << "the task bar never closes";
}

// Does without the fixture, so it also runs where there is no X display.
TEST(KeyboardDeviceTest, TheDriverRecordsSentKeys)
{
    shell::ClearDriverKeys();
    EXPECT_LT(shell::OpenDevice(u"KBD2:"), 0);
    // Opening succeeds with the name in lower case and gives a positive handle, while an unknown
    // device gives a negative one.
    const int device = shell::OpenDevice(u"kbd1:");
    ASSERT_GT(device, 0);
    // The key is in the upper 16 bits and the 1 below them means pressed: 114 * 65536 + 1 is
    // 7471105.
    const uint32_t press = 114u * 65536u + 1u;
    EXPECT_TRUE(shell::DeviceIoControl(device, shell::IOCTL_KBD_SEND_KEY, &press, 4, nullptr, 0));
    EXPECT_FALSE(shell::DeviceIoControl(device, shell::IOCTL_KBD_SEND_KEY, &press, 2, nullptr, 0));
    EXPECT_FALSE(shell::DeviceIoControl(device, 0x1234, &press, 4, nullptr, 0));
    EXPECT_TRUE(shell::CloseDevice(device));
    EXPECT_FALSE(shell::DeviceIoControl(device, shell::IOCTL_KBD_SEND_KEY, &press, 4, nullptr, 0));
    // Of the four requests only the first may leave a record. The others fail for a buffer of two
    // bytes, an unknown control code and a closed handle.
    const auto keys = shell::DriverKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, 114u);
    EXPECT_TRUE(keys[0].down);
}

} // namespace
