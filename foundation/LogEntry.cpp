#include "foundation/LogEntry.h"

#include "foundation/LogManager.h"

namespace Trelin::Log {

LogEntry::LogEntry(LogManager &manager, std::int32_t level, Bstrlib::BString category)
    : m_lock(manager.Mutex()), m_manager(manager), m_level(level), m_category(std::move(category)),
      m_stream(&m_buffer)
{
}

LogEntry::~LogEntry()
{
    // A listener's failure must not escape a destructor; the entry is dropped.
    try {
        m_manager.Dispatch(m_buffer.Text(), m_level, m_category);
    } catch (...) {
    }
}

} // namespace Trelin::Log
