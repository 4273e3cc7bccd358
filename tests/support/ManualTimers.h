#pragma once
// The UI thread's timers, elapsed by the test instead of by time: while the
// object lives, every lodrin::timer started sets one of these, and ElapseAll
// fires each running one once.
#include "foundation/Timer.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class ManualTimers {
public:
    struct Running {
        uintptr_t id;
        uint32_t milliseconds;
    };

    ManualTimers()
    {
        s_running.clear();
        m_previous = lodrin::timer::UsePlatformTimers({&Set, &Kill});
    }
    ~ManualTimers() { lodrin::timer::UsePlatformTimers(m_previous); }
    ManualTimers(const ManualTimers &) = delete;
    ManualTimers &operator=(const ManualTimers &) = delete;

    static std::size_t Count() { return s_running.size(); }
    // The interval of the one running timer; 0 when none or several run.
    static uint32_t OnlyInterval() { return s_running.size() == 1 ? s_running.front().milliseconds : 0; }
    static void ElapseAll()
    {
        const std::vector<Running> now = s_running;
        for (const Running &r : now)
            s_proc(nullptr, platform::window::WM_TIMER, r.id, 0);
    }

private:
    static uintptr_t Set(platform::window::HWND, uintptr_t, uint32_t milliseconds, platform::window::TIMERPROC callback)
    {
        s_proc = callback;
        s_running.push_back({++s_nextId, milliseconds});
        return s_nextId;
    }
    static bool Kill(platform::window::HWND, uintptr_t id)
    {
        std::erase_if(s_running, [id](const Running &r) { return r.id == id; });
        return true;
    }

    static inline std::vector<Running> s_running;
    static inline platform::window::TIMERPROC s_proc = nullptr;
    static inline uintptr_t s_nextId = 500;
    lodrin::timer::PlatformTimers m_previous{};
};

} // namespace testsupport
