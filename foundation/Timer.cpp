/*
 * Runs repeating timers on the platform's timer calls. Start asks for a platform timer and files
 * the object under the id it gets back; the shared callback looks that id up and fires the event
 * with the context; Stop undoes both steps. The table holds plain pointers, so the destructor's
 * Stop keeps it from naming a dead timer.
 */
#include "foundation/Timer.h"

#include "platform/window/Window.h"

#include <stdexcept>
#include <unordered_map>

namespace lodrin {

void *timer::s_pvSwigType = nullptr;

namespace {

// The running timers by platform id. UI thread only.
std::unordered_map<uintptr_t, timer *> &Table()
{
    static std::unordered_map<uintptr_t, timer *> table;
    return table;
}

timer::PlatformTimers &Timers()
{
    static timer::PlatformTimers timers{&platform::window::SetTimer, &platform::window::KillTimer};
    return timers;
}

} // namespace

timer::timer(fixed interval) : m_interval(interval)
{
    Start();
}

timer::timer(fixed interval, const LuaObjectRef &context) : m_interval(interval), m_context(context)
{
    Start();
}

timer::~timer()
{
    Stop();
}

uint32_t timer::ToMilliseconds(fixed interval) noexcept
{
    // The factor is 1/65536: raw 98304 is 1.5 seconds and gives 1500. The signed step gives
    // negative intervals a defined result: raw -65536 becomes -1000, then wraps to 4294966296.
    const double milliseconds = static_cast<float>(interval.Raw()) * 1.52587890625e-05f * 1000.0;
    return static_cast<uint32_t>(static_cast<int32_t>(milliseconds));
}

void timer::Start()
{
    if (m_timerId != 0)
        return;
    const uintptr_t id = Timers().set(nullptr, 0, ToMilliseconds(m_interval), &timer::Elapsed);
    if (id == 0)
        throw std::runtime_error("SetTimer returned an error.");
    m_timerId = id;
    Table()[id] = this;
}

void timer::Stop()
{
    if (m_timerId == 0)
        return;
    Timers().kill(nullptr, m_timerId);
    Table().erase(m_timerId);
    m_timerId = 0;
}

timer::PlatformTimers timer::UsePlatformTimers(const PlatformTimers &timers) noexcept
{
    // Stop kills through the pair in place at that moment, so swap pairs only while no timer runs.
    const PlatformTimers previous = Timers();
    Timers() = timers;
    return previous;
}

void timer::Elapsed(platform::window::HWND, platform::window::UINT, uintptr_t id, uint32_t)
{
    auto &table = Table();
    const auto found = table.find(id);
    if (found == table.end())
        return;
    timer *self = found->second;
    // Handlers may replace or drop the context while the event fires.
    LuaObjectRef context = self->m_context;
    self->invoke(self, context);
}

} // namespace lodrin
