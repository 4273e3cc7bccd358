#pragma once

namespace lodrin {

// While one lives on a thread, a script call made there asks for a frame only if
// its scripts called a native function: input that a handler looks at and lets
// pass (a pointer moving with no finger down) then draws nothing.
class QuietScriptCalls {
public:
    QuietScriptCalls() noexcept;
    ~QuietScriptCalls();
    QuietScriptCalls(const QuietScriptCalls &) = delete;
    QuietScriptCalls &operator=(const QuietScriptCalls &) = delete;

    static bool Active() noexcept;
};

} // namespace lodrin
