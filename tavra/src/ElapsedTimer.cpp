/*
 * Measures time in ticks of the performance counter. While the timer is stopped, m_stopTime holds
 * the frozen reading that Now returns; while it runs, m_stopTime is 0 and Now reads the live
 * counter. GetTime counts from m_baseTime, and GetElapsedTime counts from m_lastReading, which it
 * moves on every call.
 */
#include "tavra/include/ElapsedTimer.h"

#include "platform/clock/Clock.h"

namespace tavra {

void *ElapsedTimer::s_pvSwigType = nullptr;

ElapsedTimer::ElapsedTimer()
    : m_frequency(platform::clock::PerformanceFrequency())
{
}

int64_t ElapsedTimer::Now() const
{
    return m_stopTime != 0 ? m_stopTime : platform::clock::PerformanceCounter();
}

void ElapsedTimer::Reset()
{
    // The live counter even when stopped: the frozen reading would make the reset
    // timer start at the stopped span instead of 0.
    const int64_t now = platform::clock::PerformanceCounter();
    m_baseTime = now;
    m_lastReading = now;
    m_stopTime = 0;
    m_stopped = false;
}

void ElapsedTimer::Start()
{
    const int64_t now = platform::clock::PerformanceCounter();
    // Moving the base over the pause keeps it out of GetTime: base 100, stop 500 and start 800
    // give base 400, so the timer resumes at 400 ticks.
    if (m_stopped)
        m_baseTime += now - m_stopTime;
    m_stopTime = 0;
    m_stopped = false;
    m_lastReading = now;
}

void ElapsedTimer::Stop()
{
    if (m_stopped)
        return;
    const int64_t now = Now();
    m_stopped = true;
    m_stopTime = now;
    m_lastReading = now;
}

void ElapsedTimer::Advance()
{
    if (m_stopped)
        m_stopTime += m_frequency / 10;
}

float ElapsedTimer::GetElapsedTime()
{
    const int64_t now = Now();
    const float seconds = Seconds(now - m_lastReading);
    m_lastReading = now;
    return seconds;
}

float ElapsedTimer::GetTime() const
{
    return Seconds(Now() - m_baseTime);
}

float ElapsedTimer::GetAbsoluteTime() const
{
    return Seconds(Now());
}

} // namespace tavra
