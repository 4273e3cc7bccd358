#pragma once
// Calls back after each change of the call log of the current device root (a
// call added, entries deleted), made by this process or another one, on a
// thread of its own that sleeps while the log is unchanged. Changes in quick
// succession may give one call.
#include "platform/pim/ChangeWatch.h"

#include <functional>
#include <memory>

namespace platform::pim {

class CallLogWatch {
public:
    // IsRunning is false when the call log cannot be opened.
    explicit CallLogWatch(std::function<void()> onChange);
    // After it returns the callback is not running and never runs again.
    ~CallLogWatch();
    CallLogWatch(const CallLogWatch &) = delete;
    CallLogWatch &operator=(const CallLogWatch &) = delete;

    bool IsRunning() const { return m_watch != nullptr; }

private:
    std::unique_ptr<ChangeWatch> m_watch;
};

} // namespace platform::pim
