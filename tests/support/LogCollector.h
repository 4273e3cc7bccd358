#pragma once
// The entries of a log manager as a test sees them: add a LogCollector as a
// listener (with the lowest level it should see), then look.
#include "foundation/ILogListener.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCollector final : public Trelin::Log::ILogListener {
public:
    struct Entry {
        std::int32_t level;
        std::u16string category;
        std::u16string text;
    };

    void Write(boost::posix_time::ptime, std::int32_t level, Bstrlib::BString category, Bstrlib::BString text) override
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({level, std::u16string(category.view()), std::u16string(text.view())});
    }

    // The texts of one category's entries of one level, in order.
    std::vector<std::u16string> Texts(std::u16string_view category, std::int32_t level) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::u16string> texts;
        for (const Entry &entry : m_entries)
            if (entry.category == category && entry.level == level)
                texts.push_back(entry.text);
        return texts;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace testsupport
