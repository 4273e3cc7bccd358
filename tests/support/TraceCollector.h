#pragma once
// The engine's traces (assertion reports included) as a test sees them: connect
// CollectTrace to tavra::Debug::OnTrace for the test's length, then look.
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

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
