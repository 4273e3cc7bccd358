#pragma once
// What the platform's debug output receives while the object lives (from any thread),
// instead of standard error; a test may wait for a part to come.
#include "platform/debug/DebugOutput.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

namespace testsupport {

class DebugCapture {
public:
    DebugCapture()
    {
        platform::debug::SetCapture([this](std::u16string_view text) {
            std::lock_guard lock(m_mutex);
            m_text += text;
            m_changed.notify_all();
        });
    }
    ~DebugCapture() { platform::debug::SetCapture(nullptr); }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    std::u16string Text() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_text.clear();
    }
    bool Contains(std::u16string_view part) const { return Count(part) > 0; }
    // Waits until the output holds the part; false when it did not come in the time given.
    bool Says(std::u16string_view part, std::chrono::seconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_text.find(part) != std::u16string::npos; });
    }
    size_t Count(std::u16string_view part) const
    {
        const std::u16string text = Text();
        size_t count = 0;
        for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::u16string m_text;
};

} // namespace testsupport
