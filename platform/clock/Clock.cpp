/*
 * Reads time in nanoseconds from the host's monotonic clock, or from an atomic counter once the
 * fake clock is on. The tick count is derived from the same counter, so both follow the switch
 * together.
 */
#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

namespace platform::clock {
namespace {

std::atomic<bool> g_fake{false};
std::atomic<int64_t> g_fakeNow{0};

int64_t RealNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

int64_t PerformanceCounter()
{
    return g_fake.load(std::memory_order_acquire) ? g_fakeNow.load(std::memory_order_acquire)
                                                   : RealNanoseconds();
}

int64_t PerformanceFrequency()
{
    return 1000000000;
}

uint32_t TickCount()
{
    // The cast keeps the low 32 bits, so the count returns to 0 after 4294967296 ms, about 49.7
    // days.
    return uint32_t(PerformanceCounter() / 1000000);
}

void Sleep(uint32_t milliseconds)
{
    if (g_fake.load(std::memory_order_acquire)) {
        g_fakeNow.fetch_add(int64_t(milliseconds) * 1000000, std::memory_order_acq_rel);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetFake(bool on)
{
    // Turning it on twice keeps the time already advanced.
    if (on && !g_fake.load())
        g_fakeNow.store(RealNanoseconds());
    g_fake.store(on, std::memory_order_release);
}

bool IsFake()
{
    return g_fake.load(std::memory_order_acquire);
}

void AdvanceFake(int64_t nanoseconds)
{
    g_fakeNow.fetch_add(nanoseconds, std::memory_order_acq_rel);
}

} // namespace platform::clock
