#pragma once
// Measures time on the platform's performance counter for the fixed-step loop and
// for scripts. It can be stopped and started without counting the stopped span;
// a stopped timer reads a frozen clock.
#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

class TAVRA_API ElapsedTimer {
public:
    ElapsedTimer();

    // Runs from 0 from now on, also when called on a stopped timer.
    void Reset();
    // Resumes without counting the stopped span; on a running timer it only moves
    // the previous reading to now.
    void Start();
    // Freezes the clock; the stop counts as a reading for GetElapsedTime.
    void Stop();
    // Steps a stopped timer's frozen clock forward by a tenth of a second. A
    // running timer has no frozen clock to step, so it is left alone.
    void Advance();

    // Seconds since the previous reading; the reading becomes the previous one.
    float GetElapsedTime();
    // Seconds since Reset or the first Start, less the stopped spans.
    float GetTime() const;
    // Seconds since the counter's origin.
    float GetAbsoluteTime() const;
    bool IsStopped() const { return m_stopped; }

    // Script type descriptor of the script class "ElapsedTimer".
    static void *s_pvSwigType;

private:
    int64_t Now() const;
    float Seconds(int64_t counts) const { return float(counts) / float(m_frequency); }

    bool m_stopped = true;
    int64_t m_frequency;
    int64_t m_stopTime = 0; // 0 while the clock is not frozen
    int64_t m_lastReading = 0;
    int64_t m_baseTime = 0;
};

} // namespace tavra
