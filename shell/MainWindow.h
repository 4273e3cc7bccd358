#pragma once
// The shell's one window, of class "Trelin", and the UI thread's message loop:
// render bursts on the engine's render requests, suspension while the backlight
// is off, and the window procedure with its whole message vocabulary.
#include "foundation/BString.h"
#include "platform/power/PowerQueue.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <memory>

namespace Trelin {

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
    static constexpr platform::window::UINT WMTestCommandLineChanged = 102036;
    static constexpr platform::window::UINT WMHomeKey = 102037;
    static constexpr platform::window::UINT WMHomeKeyDone = 102038;
    static constexpr platform::window::UINT WMTaskBarActivate = 1155;

    // Menu-bar commands of the two softkeys.
    static constexpr std::uint32_t kLeftSoftkeyCommand = 40000;
    static constexpr std::uint32_t kRightSoftkeyCommand = 40001;

    static constexpr int kPowerMessageSize = 276;

    // Module-wide state of the shell's UI thread.
    struct State {
        platform::window::HWND window = nullptr;
        platform::window::HWND menuBar = nullptr;
        bool windowActive = false;
        platform::window::UINT pingMessage = 0;
        platform::window::UINT appNotifyMessage = 0;
        bool crashDumps = false;
        std::unique_ptr<platform::power::PowerQueue> powerQueue;
        bool keysForwarded = false;
    };
    static State &GetState();

    static int RunMessageLoop();
    // True exactly when the backlight had gone off, the loop waited, and it is back.
    static bool CheckPowerNotifications();
    static platform::window::LRESULT MainWndProc(platform::window::HWND window, platform::window::UINT message,
                                                 platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    static bool PreHandleShellMessage(platform::window::HWND window, platform::window::UINT message,
                                      platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    static void OnApplicationVisibilityChanged();
    static void ForwardKeyToDesktop(platform::window::WPARAM code, platform::window::LPARAM lParam);
    static void CheckSimLock();
    static void PostDispatcherWake();

    // The label of a softkey on the menu bar (index 0 left, 1 right); nothing
    // without a menu bar.
    static void SetSoftkeyLabel(int index, const Bstrlib::BString &text);

    // How the movie waits between frames: on the thread's queue, so that input
    // ends the wait.
    static void WaitForInput(std::uint32_t milliseconds);
    // Replaces a mouse move taken from the queue by the last of the moves of the
    // same window that directly follow it, taking them all.
    static void TakeLaterMoves(platform::window::Message &move);

private:
    static void OnHomeKey(platform::window::HWND window);
};

} // namespace Trelin
