#pragma once
// The shell's one window, of class "Trelin", and the UI thread's message loop:
// render bursts on the engine's render requests, suspension while the backlight
// is off, and the window procedure with its whole message vocabulary. The process
// entry owns it, beside the application it is handed.
#include "foundation/BString.h"
#include "foundation/IScopedLog.h"
#include "platform/power/PowerQueue.h"
#include "platform/window/WindowTypes.h"

#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace Trelin {

class Application;

class MainWindow {
public:
    // Window messages of the main window.
    static constexpr platform::window::UINT WMRenderRequest = 1933;
    static constexpr platform::window::UINT WMDispatcherWake = 1026;
    static constexpr platform::window::UINT WMCompactMemory = 1023;
    static constexpr platform::window::UINT WMCheckSimLock = 1444;
    static constexpr platform::window::UINT WMNavWheel = 1224;
    static constexpr platform::window::UINT WMNavWheelEnd = 1225;
    static constexpr platform::window::UINT WMNavSlide = 1230;
    static constexpr platform::window::UINT WMNavSlideEnd = 1231;
    static constexpr platform::window::UINT WMNavButton = 1232;
    // The other messages of the navigation hardware: taken, and nothing done.
    static constexpr platform::window::UINT kIgnoredNavMessages[] = {1226, 1227, 1228, 1233};
    static constexpr platform::window::UINT WMTestCommandLineChanged = 102036;
    static constexpr platform::window::UINT WMHomeKey = 102037;
    static constexpr platform::window::UINT WMHomeKeyDone = 102038;
    static constexpr platform::window::UINT WMTaskBarActivate = 1155;

    // Menu-bar commands of the two softkeys.
    static constexpr std::uint32_t kLeftSoftkeyCommand = 40000;
    static constexpr std::uint32_t kRightSoftkeyCommand = 40001;

    static constexpr int kPowerMessageSize = 276;

    // The state of the shell's UI thread.
    struct State {
        platform::window::HWND window = nullptr;
        platform::window::HWND menuBar = nullptr;
        bool windowActive = false;
        platform::window::UINT pingMessage = 0;
        platform::window::UINT appNotifyMessage = 0;
        bool crashDumps = false;
        std::unique_ptr<platform::power::PowerQueue> powerQueue;
        bool keysForwarded = false;
        // The first half of a character typed as two UTF-16 units, until its second comes.
        char16_t highSurrogate = 0;
        // The window procedure has asked the loop to end.
        bool quitPosted = false;
        // When the loop last asked the movie for a frame.
        std::chrono::steady_clock::time_point lastFrame;
        // The message the loop is dispatching, for the time it was made.
        const platform::window::Message *dispatching = nullptr;
    };

    // Listens to the application (softkey labels, visibility) until it is
    // destroyed; the application must outlive it.
    explicit MainWindow(Application &application);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    // Makes the window this object's: its procedure finds the object through the
    // window's user data from now on, and the menu bar with the two softkeys is
    // put under it.
    void Attach(platform::window::HWND window);
    // The object of a window, null for a window without one.
    static MainWindow *Of(platform::window::HWND window);

    Application &GetApplication() { return m_application; }
    State &GetState() { return m_state; }

    int RunMessageLoop();
    // Ends the loop once the window procedure has posted the quit: its exit code.
    int TakeQuit();
    // Dispatches a message taken from the queue, keeping it for its handler to read.
    void Dispatch(const platform::window::Message &message);
    // True exactly when the backlight had gone off, the loop waited, and it is back.
    bool CheckPowerNotifications();
    // The procedure of the window class: the window's object handles the message; a
    // window without one (not attached yet, or its object gone) gets the default.
    static platform::window::LRESULT MainWndProc(platform::window::HWND window, platform::window::UINT message,
                                                 platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    platform::window::LRESULT HandleMessage(platform::window::HWND window, platform::window::UINT message,
                                            platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    bool PreHandleShellMessage(platform::window::HWND window, platform::window::UINT message,
                               platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    void OnApplicationVisibilityChanged();
    void ForwardKeyToDesktop(platform::window::WPARAM code, platform::window::LPARAM lParam);
    static void CheckSimLock();
    // Called from any thread when the dispatcher has work for the UI thread: wakes
    // the window's loop (nothing once the window is gone).
    static void PostDispatcherWake(platform::window::HWND window);

    // The label of a softkey on the menu bar (index 0 left, 1 right); nothing
    // without a menu bar.
    void SetSoftkeyLabel(int index, Bstrlib::BString text);

    // How the movie waits between frames: on the thread's queue, so that input
    // ends the wait.
    static void WaitForInput(std::uint32_t milliseconds);
    // Replaces a mouse move taken from the queue by the last of the moves of the
    // same window that directly follow it, taking them all.
    static void TakeLaterMoves(platform::window::Message &move);

private:
    // How a message ends: the default procedure's answer, handled (result),
    // quit (then the default), or the result at once, whatever else is pending.
    enum class Ending { Default, Handled, Quit, Answer };
    struct Reply {
        Ending ending = Ending::Default;
        platform::window::LRESULT result = 0;
    };
    using Handler = Reply (MainWindow::*)(const platform::window::Message &);
    // The handler of a message of the table; null for one the window leaves to the default.
    static Handler HandlerOf(platform::window::UINT message);
    static Reply Handled(platform::window::LRESULT result = 0) { return {Ending::Handled, result}; }
    static Reply Default() { return {}; }
    // Handled when the movie took the input, else the default.
    static Reply TakenIf(bool took) { return took ? Handled() : Default(); }

    Reply OnDestroy(const platform::window::Message &message);
    Reply OnMove(const platform::window::Message &message);
    Reply OnSize(const platform::window::Message &message);
    Reply OnPaint(const platform::window::Message &message);
    Reply OnClose(const platform::window::Message &message);
    Reply OnEraseBackground(const platform::window::Message &message);
    Reply OnCopyData(const platform::window::Message &message);
    Reply OnHelp(const platform::window::Message &message);
    Reply OnKey(const platform::window::Message &message);
    Reply OnChar(const platform::window::Message &message);
    Reply OnMouse(const platform::window::Message &message);
    Reply OnHotKey(const platform::window::Message &message);
    Reply OnCompactMemory(const platform::window::Message &message);
    Reply OnDispatcherWake(const platform::window::Message &message);
    Reply OnNavWheel(const platform::window::Message &message);
    Reply OnNavWheelEnd(const platform::window::Message &message);
    Reply OnIgnoredNav(const platform::window::Message &message);
    Reply OnNavSlide(const platform::window::Message &message);
    Reply OnNavSlideEnd(const platform::window::Message &message);
    Reply OnNavButton(const platform::window::Message &message);
    Reply OnCheckSimLock(const platform::window::Message &message);
    Reply OnTestCommandLineChanged(const platform::window::Message &message);
    Reply OnHomeKeyMessage(const platform::window::Message &message);
    Reply OnHomeKeyDone(const platform::window::Message &message);

    void OnHomeKey(platform::window::HWND window);
    boost::intrusive_ptr<Log::IScopedLog> WindowLog(const char16_t *category = u"trelinmain");

    Application &m_application;
    State m_state;
};

} // namespace Trelin
