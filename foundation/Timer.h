#pragma once
// A repeating interval timer of the UI thread for scripts. The timer is itself the
// event that fires at every elapse, with the timer and the context value it
// carries. Running timers are found by their platform id in a process-wide table,
// so a tick that was already queued when the timer stopped fires nothing.
#include <cstdint>

#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "foundation/LuaObjectRef.h"
#include "platform/window/WindowTypes.h"

namespace lodrin {

class timer : public event<void(timer *, LuaObjectRef)> {
public:
    // The platform's thread timers; tests put their own in place.
    struct PlatformTimers {
        uintptr_t (*set)(platform::window::HWND, uintptr_t, uint32_t, platform::window::TIMERPROC);
        bool (*kill)(platform::window::HWND, uintptr_t);
    };

    // Both start the timer at once; std::runtime_error "SetTimer returned an error."
    // when the platform refuses it.
    explicit timer(fixed interval);
    timer(fixed interval, const LuaObjectRef &context);
    ~timer();
    timer(const timer &) = delete;
    timer &operator=(const timer &) = delete;

    // Nothing when running already.
    void Start();
    // Nothing when stopped.
    void Stop();
    bool IsRunning() const noexcept { return m_timerId != 0; }
    uintptr_t GetTimerId() const noexcept { return m_timerId; }

    // A plain field: a running timer keeps its old interval until restarted.
    fixed GetInterval() const noexcept { return m_interval; }
    void SetInterval(fixed interval) noexcept { m_interval = interval; }
    LuaObjectRef GetContext() const { return m_context; }
    void SetContext(const LuaObjectRef &context) { m_context = context; }

    detail::ILuaEvent *GetOnElapsed() noexcept { return &GetScriptFace(); }

    // 16.16 seconds to whole milliseconds, truncated toward zero.
    static uint32_t ToMilliseconds(fixed interval) noexcept;
    // Answers the timers in use before.
    static PlatformTimers UsePlatformTimers(const PlatformTimers &timers) noexcept;

    static void *s_pvSwigType;

private:
    static void Elapsed(platform::window::HWND window, platform::window::UINT message, uintptr_t id, uint32_t time);

    uintptr_t m_timerId = 0;
    fixed m_interval;
    LuaObjectRef m_context;
};

} // namespace lodrin
