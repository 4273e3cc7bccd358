#pragma once
// What the platform's debug output receives while the object lives (from any thread),
// instead of standard error.
#include "platform/debug/DebugOutput.h"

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
    std::u16string m_text;
};

} // namespace testsupport
