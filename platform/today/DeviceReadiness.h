#pragma once
// What the phone has in place once it has started, for programs that wait for it:
// the shell's readiness events "SYSTEM/ShellAPIReady" and "All_Awake" (manual reset,
// set and held for as long as this object lives), the boot key HKLM
// "SYSTEM\Shell\Booted", and the update service's window "SSUpdate.MainWnd", which
// lives on a thread of its own as it would in its own program (a sender waits only
// for that thread).
#include "platform/process/NamedEvent.h"

#include <memory>
#include <stop_token>
#include <thread>

namespace platform::today {

inline constexpr char16_t kShellApiReadyEvent[] = u"SYSTEM/ShellAPIReady";
inline constexpr char16_t kAllAwakeEvent[] = u"All_Awake";
inline constexpr char16_t kBootedKey[] = u"SYSTEM\\Shell\\Booted";
inline constexpr char16_t kUpdateWindowClass[] = u"SSUpdate.MainWnd";

class DeviceReadiness {
public:
    // The device comes up: all of the above.
    DeviceReadiness();
    // The window goes; the events are no longer held by this process.
    ~DeviceReadiness();
    DeviceReadiness(const DeviceReadiness &) = delete;
    DeviceReadiness &operator=(const DeviceReadiness &) = delete;

    bool Complete() const { return m_complete; }
    // WM_SETTINGCHANGE messages the update window received.
    int SettingChanges() const;

private:
    void RunWindow();

    std::shared_ptr<platform::process::NamedEvent> m_shellReady;
    std::shared_ptr<platform::process::NamedEvent> m_awake;
    // Its stop request posts WM_QUIT to the window's thread.
    std::jthread m_thread;
    uint32_t m_threadId = 0;
    bool m_complete = false;
};

} // namespace platform::today
