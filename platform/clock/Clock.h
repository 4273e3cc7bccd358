#pragma once
// The performance counter, tick count and sleep that the system's code reads.
// Tests can switch the whole process to a fake clock that only moves when told.
#include <cstdint>

namespace platform::clock {

// Monotonic performance counter and its frequency (ticks per second).
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
uint32_t TickCount();

// Sleeps the calling thread; under the fake clock it advances the fake time instead.
void Sleep(uint32_t milliseconds);

// Test control: while the fake clock is on, the counter reads a value that only
// AdvanceFake and Sleep change. Turning it on starts the fake time at the real one.
void SetFake(bool on);
bool IsFake();
void AdvanceFake(int64_t nanoseconds);

} // namespace platform::clock
