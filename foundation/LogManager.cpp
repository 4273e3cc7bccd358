/*
 * Keeps the listener records and delivers finished entries to those that accept them. Logs made by
 * CreateLog refer back to this manager, and both the IsEnabled query and Dispatch decide through
 * Accepts, so their answers agree for the same records. Records are read and changed under the one
 * recursive lock.
 */
#include "foundation/LogManager.h"

#include "foundation/ILogListener.h"
#include "foundation/ScopedLog.h"

#include <algorithm>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Trelin::Log {

boost::intrusive_ptr<IScopedLog> LogManager::CreateLog(Bstrlib::BString category)
{
    return boost::intrusive_ptr<IScopedLog>(new ScopedLog(*this, std::move(category)));
}

void LogManager::AddListener(ILogListener *listener, std::int32_t minimumLevel, Bstrlib::BString filter)
{
    std::lock_guard lock(m_mutex);
    if (!listener)
        return;
    m_records.push_back({listener, minimumLevel, std::move(filter)});
}

void LogManager::RemoveListener(ILogListener *listener)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_records, [listener](const Record &record) { return record.listener == listener; });
}

bool LogManager::Accepts(const Record &record, std::int32_t level, const Bstrlib::BString &category)
{
    if (level < record.minimumLevel)
        return false;
    // The filter is a case-sensitive prefix: "Net" accepts "Network" but not "net" or "MyNet".
    return category.view().starts_with(record.filter.view());
}

bool LogManager::IsEnabled(std::int32_t level, const Bstrlib::BString &category)
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const Record &record) { return Accepts(record, level, category); });
}

void LogManager::Dispatch(const Bstrlib::BString &text, std::int32_t level, const Bstrlib::BString &category)
{
    // An entry's destructor calls this while its own lock is still held, so the mutex must be
    // recursive.
    std::lock_guard lock(m_mutex);
    if (m_records.empty())
        return;
    // Taken once in UTC, before the loop, so all listeners get the same time for an entry.
    const boost::posix_time::ptime stamp = boost::posix_time::microsec_clock::universal_time();
    for (const Record &record : m_records)
        if (Accepts(record, level, category))
            record.listener->Write(stamp, level, category, text);
}

} // namespace Trelin::Log
