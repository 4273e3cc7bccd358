// The main window's procedure without a movie: the guarded close, the ping, command
// lines by copy-data, keys nobody took, the navigation hardware's buttons.
#include "shell/MainWindow.h"

#include "platform/shell/KeyboardDevice.h"
#include "platform/window/Window.h"
#include "shell/Application.h"
#include "foundation/SharedKeys.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <memory>

using Bstrlib::BString;
using Trelin::Application;
using Trelin::MainWindow;
using Trelin::SharedKeys;
namespace window = platform::window;

namespace {

// Sends messages straight to MainWindow::MainWndProc on a real window, with an Application behind
// it and no movie loaded. The fixture makes the window first and then ties the Application and
// MainWindow to its handle. The tests judge by three things: what SendMessage returns, what
// changed in the Application, and what was posted to this thread's queue. That queue is shared by
// the tests of the thread, so it is drained both to look for a message and to leave nothing for
// the next test.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static runs the registration on the first SetUp only. Later tests reuse its result,
        // so a failed registration stops each of them at the assert.
        static const bool registered = window::RegisterClass(u"MainWindowTest", &MainWindow::MainWndProc);
        ASSERT_TRUE(registered);
        owned = std::make_unique<Application>();
        application = owned.get();
        handle = window::CreateWindow(u"MainWindowTest");
        ASSERT_NE(handle, nullptr);
        mainWindow = std::make_unique<MainWindow>(*application);
        mainWindow->Attach(handle);
        application->SetHWND(handle);
        // The number of a registered message is known only at run time, so the state must hold it
        // before a ping can be recognised.
        mainWindow->GetState().pingMessage = window::RegisterWindowMessage(u"WMTrelinAppPing");
    }
    void TearDown() override
    {
        // The close test destroys the window itself, so the handle may already be dead. A live
        // window goes before the objects behind it, because destroying it still sends messages to
        // the procedure. MainWindow then goes before the Application it was built on.
        if (window::IsWindow(handle))
            window::DestroyWindow(handle);
        mainWindow.reset();
        owned.reset();
        // Whatever the window posted to this thread goes with the test.
        window::Message message;
        // A null handle and a zero range filter nothing out, so a leftover WM_QUIT is taken too.
        while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE)) {
        }
    }

    // The next message posted to this thread, if any.
    bool Next(window::Message &message) { return window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE); }

    // Declared first, so it is built before the Application and destroyed after it.
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    std::unique_ptr<Application> owned;
    Application *application = nullptr;
    std::unique_ptr<MainWindow> mainWindow;
    window::HWND handle = nullptr;
};

TEST_F(MainWindowTest, CloseNeedsTheGuardPair)
{
    // Without the guard values the close is swallowed: the answer is 0 and the window stays.
    EXPECT_EQ(window::SendMessage(handle, window::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(window::IsWindow(handle));
    // One matching half is not enough; wParam is right here and lParam is not.
    window::SendMessage(handle, window::WM_CLOSE, SharedKeys::kDefaultCloseGuardWParam, 1);
    EXPECT_TRUE(window::IsWindow(handle));
    window::SendMessage(handle, window::WM_CLOSE, SharedKeys::kDefaultCloseGuardWParam,
                        window::LPARAM(SharedKeys::kDefaultCloseGuardLParam));
    EXPECT_FALSE(window::IsWindow(handle));
    window::Message message;
    bool quit = false;
    // The quit need not be the first message, so the whole queue is read and the result gathered
    // with |=.
    while (Next(message))
        quit |= message.message == window::WM_QUIT;
    EXPECT_TRUE(quit) << "destroying the window ends the loop";
}

TEST_F(MainWindowTest, PingAnswersWithTheKey)
{
    const window::UINT ping = mainWindow->GetState().pingMessage;
    EXPECT_EQ(std::uint32_t(window::SendMessage(handle, ping, 0, 0)), SharedKeys::kDefaultPingKey);
    // The answer is the key XORed with lParam, which is why an lParam of 0 gives back the bare
    // key. Both sides are compared as 32 bits.
    EXPECT_EQ(std::uint32_t(window::SendMessage(handle, ping, 0, 0x12345678)), SharedKeys::kDefaultPingKey ^ 0x12345678u);
}

TEST_F(MainWindowTest, CopyDataRunsItsTextAsACommandLine)
{
    const std::u16string line = u"--setting fromcopy=1 --close";
    window::COPYDATASTRUCT data;
    data.dwData = 1;
    // The size is in bytes: the 28 UTF-16 units of the line make 56, with no terminator counted.
    data.cbData = std::uint32_t(line.size() * 2);
    data.lpData = line.data();
    // Passing the address of a local works because SendMessage returns only after the procedure
    // has handled the message.
    EXPECT_EQ(window::SendMessage(handle, window::WM_COPYDATA, 0, reinterpret_cast<window::LPARAM>(&data)), 0);
    // The text before the equals sign becomes the name and the rest the value, stored with the
    // memory provider.
    EXPECT_EQ(application->GetStore()->GetStringValue(Trelin::Services::Store::kMemoryProvider, BString(u"fromcopy")),
              BString(u"1"));
    EXPECT_TRUE(application->GetCloseRequested());
    window::Message message;
    bool quit = false;
    while (Next(message))
        quit |= message.message == window::WM_QUIT;
    EXPECT_TRUE(quit) << "the close option quits after the message";
}

TEST_F(MainWindowTest, UntakenTalkAndEndButtonsGoToTheKeyboardDriver)
{
    // The driver's record is not part of the fixture, so it is emptied before keys are counted.
    platform::shell::ClearDriverKeys();
    // The key travels in lParam; wParam 1 is recorded as down and 2 as up.
    window::SendMessage(handle, MainWindow::WMNavButton, 1, 114);
    window::SendMessage(handle, MainWindow::WMNavButton, 2, 115);
    window::SendMessage(handle, MainWindow::WMNavButton, 1, 13); // other keys are not passed on
    const auto keys = platform::shell::DriverKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 114u);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[1].key, 115u);
    EXPECT_FALSE(keys[1].down);
}

TEST_F(MainWindowTest, RenderRequestsAreLeftToTheLoopAndPaintingForcesOne)
{
    // Painting draws nothing here: it posts a render request with wParam 1, which must be the
    // first message in the queue.
    window::SendMessage(handle, window::WM_PAINT, 0, 0);
    window::Message message;
    ASSERT_TRUE(Next(message));
    EXPECT_EQ(message.message, MainWindow::WMRenderRequest);
    EXPECT_EQ(message.wParam, 1u);
    // By the Win32 convention a nonzero answer says the background needs no further erasing.
    EXPECT_EQ(window::SendMessage(handle, window::WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(MainWindowTest, TheDispatcherWakesOncePerPost)
{
    application->GetDispatcher()->GetWakeSignal().connect([this] { MainWindow::PostDispatcherWake(handle); });
    int ran = 0;
    const std::uint32_t id = application->GetDispatcher()->NewDispatchId();
    // Both posts use the same id, yet they are not merged: each raises the wake signal and each
    // callback runs.
    application->GetDispatcher()->Post(id, [&ran] { ++ran; });
    application->GetDispatcher()->Post(id, [&ran] { ++ran; });
    window::Message message;
    int wakes = 0;
    while (Next(message)) {
        if (message.message == MainWindow::WMDispatcherWake) {
            ++wakes;
            // Handling the wake is what runs the posted work, so it is dispatched by hand as the
            // loop would do.
            window::DispatchMessage(message);
        }
    }
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(ran, 2);
}

} // namespace

namespace {

// Whether a WM_QUIT is among the messages posted to this thread; takes them all.
bool QuitPosted()
{
    window::Message message;
    bool quit = false;
    // Does not stop at the first WM_QUIT, so the next check starts with an empty queue.
    while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
        quit |= message.message == window::WM_QUIT;
    return quit;
}

} // namespace

TEST_F(MainWindowTest, ACloseRequestQuitsAfterEveryMessageButTheAnsweredOnes)
{
    struct Case {
        const char *name;
        window::UINT message;
        window::WPARAM wParam;
        window::LPARAM lParam;
        window::LRESULT result; // what the window answers
        bool quits;             // once the application asked to close
    };
    // The last two rows are the answered ones: their result goes straight back, and a pending
    // close request is not acted on. The other rows pass on to the step that posts the quit.
    const Case cases[] = {
        {"ignored navigation 1226", MainWindow::kIgnoredNavMessages[0], 0, 0, 0, true},
        {"ignored navigation 1227", MainWindow::kIgnoredNavMessages[1], 0, 0, 0, true},
        {"ignored navigation 1228", MainWindow::kIgnoredNavMessages[2], 0, 0, 0, true},
        {"ignored navigation 1233", MainWindow::kIgnoredNavMessages[3], 0, 0, 0, true},
        {"slide end", MainWindow::WMNavSlideEnd, 0, 0, 0, true},
        {"render request (left to the loop)", MainWindow::WMRenderRequest, 0, 0, 0, true},
        {"erase background", window::WM_ERASEBKGND, 0, 0, 1, false},
        {"unguarded close", window::WM_CLOSE, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Each case is sent twice, first without and then with a close request, so a quit can only
        // be put down to the request. The answer must be the same both times.
        application->SetCloseRequested(false);
        EXPECT_EQ(window::SendMessage(handle, c.message, c.wParam, c.lParam), c.result) << c.name;
        EXPECT_FALSE(QuitPosted()) << c.name << " quit without a close request";
        application->SetCloseRequested(true);
        EXPECT_EQ(window::SendMessage(handle, c.message, c.wParam, c.lParam), c.result) << c.name;
        EXPECT_EQ(QuitPosted(), c.quits) << c.name;
    }
    application->SetCloseRequested(false);
    // Posting a quit leaves the window itself standing, and so does the unguarded close in the
    // table.
    EXPECT_TRUE(window::IsWindow(handle));
}
