#pragma once
// The engine's traces (assertion reports included) as a test sees them. A
// TraceCollector keeps every trace while it lives (from any thread); the free
// functions below are the process-wide form: connect CollectTrace to
// tavra::Debug::OnTrace for the test's length, then look.
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tests/support/Narrow.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TraceCollector {
public:
    TraceCollector() { tavra::Debug::OnTrace.Connect(this, &TraceCollector::Collect); }
    ~TraceCollector() { tavra::Debug::OnTrace.Disconnect(this, &TraceCollector::Collect); }
    TraceCollector(const TraceCollector &) = delete;
    TraceCollector &operator=(const TraceCollector &) = delete;

    // Every trace since the object was made or last cleared, in order.
    std::vector<std::u16string> Traces() const
    {
        std::lock_guard lock(m_mutex);
        return m_traces;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_traces.clear();
    }

    // The number of traces that contain the text (UTF-16, or UTF-8 for the narrow form).
    int Count(std::u16string_view part) const
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const std::u16string &trace : m_traces)
            count += trace.find(part) != std::u16string::npos;
        return count;
    }
    int Count(std::string_view part) const { return Count(std::u16string_view(platform::text::FromUtf8(part))); }
    bool Contains(std::u16string_view part) const { return Count(part) > 0; }
    bool Contains(std::string_view part) const { return Count(part) > 0; }

    // True when a trace is an assertion report of exactly this expression.
    bool Asserted(std::u16string_view expression) const
    {
        const std::u16string part = u" - " + std::u16string(expression) + u" in ";
        std::lock_guard lock(m_mutex);
        for (const std::u16string &trace : m_traces)
            if (trace.starts_with(u"ASSERT FAIL!") && trace.find(part) != std::u16string::npos)
                return true;
        return false;
    }

    // Every trace on a line of its own, for a failure's message.
    std::string Text() const
    {
        std::string text;
        for (const std::u16string &trace : Traces())
            text += Narrow(trace) + "\n";
        return text;
    }

private:
    void Collect(const char16_t *text)
    {
        std::lock_guard lock(m_mutex);
        m_traces.emplace_back(text);
    }

    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_traces;
};

// Every trace collected since the test last cleared it.
inline std::vector<std::u16string> g_traces;

inline void CollectTrace(const char16_t *text)
{
    g_traces.emplace_back(text);
}

// True when a collected trace contains the text.
inline bool Traced(std::u16string_view part)
{
    for (const std::u16string &trace : g_traces) {
        if (trace.find(part) != std::u16string::npos)
            return true;
    }
    return false;
}

// True when a collected trace is an assertion report of the expression.
inline bool Asserted(std::u16string_view expression)
{
    const std::u16string part = u" - " + std::u16string(expression) + u" in ";
    for (const std::u16string &trace : g_traces) {
        if (trace.find(u"ASSERT FAIL!") == 0 && trace.find(part) != std::u16string::npos)
            return true;
    }
    return false;
}

} // namespace testsupport
