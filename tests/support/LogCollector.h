#pragma once
// The entries of a log manager as a test sees them: add a LogCollector as a
// listener (with the lowest level it should see), then look. Entries may come
// from any thread.
#include "foundation/ILogListener.h"
#include "tests/support/Narrow.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class LogCollector final : public Trelin::Log::ILogListener {
public:
    struct Entry {
        boost::posix_time::ptime stamp;
        std::int32_t level;
        std::u16string category;
        std::u16string text;
    };

    void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
               Bstrlib::BString text) override
    {
        // A manager hands entries over one at a time: a second writer inside at once is noted.
        if (m_writers.fetch_add(1) != 0)
            m_overlapped = true;
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back({stamp, level, std::u16string(category.view()), std::u16string(text.view())});
        }
        m_writers.fetch_sub(1);
    }

    // True when two entries were handed over at the same time.
    bool Overlapped() const { return m_overlapped; }

    // Every entry so far, in order.
    std::vector<Entry> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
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

    // The texts of every entry so far, in order; forgets them.
    std::vector<std::u16string> TakeTexts()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::u16string> texts;
        for (const Entry &entry : m_entries)
            texts.push_back(entry.text);
        m_entries.clear();
        return texts;
    }

    // Every entry as "category:level: text" (as Narrow gives it), in order.
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        for (const Entry &entry : m_entries)
            lines.push_back(Narrow(entry.category) + ":" + std::to_string(entry.level) + ": " + Narrow(entry.text));
        return lines;
    }
    bool HasLine(std::string_view line) const
    {
        for (const std::string &each : Lines())
            if (each == line)
                return true;
        return false;
    }
    bool HasLineStartingWith(std::string_view prefix) const
    {
        for (const std::string &each : Lines())
            if (each.starts_with(prefix))
                return true;
        return false;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::atomic<int> m_writers{0};
    std::atomic<bool> m_overlapped{false};
};

} // namespace testsupport
