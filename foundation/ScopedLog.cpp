/*
 * Turns calls on a named log into calls on its LogManager. The category goes along only when a
 * level is tested or an entry is created; listeners are registered without it, so the manager is
 * not told which log they came through.
 */
#include "foundation/ScopedLog.h"

#include "foundation/LogEntry.h"
#include "foundation/LogManager.h"

#include <new>

namespace Trelin::Log {

ScopedLog::ScopedLog(LogManager &manager, Bstrlib::BString category)
    : m_manager(manager), m_category(std::move(category))
{
}

void ScopedLog::AddListener(ILogListener *listener, std::int32_t minimumLevel, Bstrlib::BString filter)
{
    m_manager.AddListener(listener, minimumLevel, std::move(filter));
}

void ScopedLog::AddListener(ILogListener *listener, Bstrlib::BString filter)
{
    m_manager.AddListener(listener, 0, std::move(filter));
}

void ScopedLog::AddListener(ILogListener *listener, std::int32_t minimumLevel)
{
    m_manager.AddListener(listener, minimumLevel, Bstrlib::BString());
}

// The shorter overloads fill in level 0 and an empty filter.
void ScopedLog::AddListener(ILogListener *listener)
{
    m_manager.AddListener(listener, 0, Bstrlib::BString());
}

void ScopedLog::RemoveListener(ILogListener *listener)
{
    m_manager.RemoveListener(listener);
}

bool ScopedLog::IsEnabled(std::int32_t level)
{
    return m_manager.IsEnabled(level, m_category);
}

// The name is passed on as it stands, not joined to this log's own category.
boost::intrusive_ptr<IScopedLog> ScopedLog::GetLog(Bstrlib::BString name)
{
    return m_manager.CreateLog(std::move(name));
}

// Does not test IsEnabled itself, and gives a null pointer when the entry cannot be allocated.
boost::intrusive_ptr<LogEntry> ScopedLog::CreateEntry(std::int32_t level)
{
    return boost::intrusive_ptr<LogEntry>(new (std::nothrow) LogEntry(m_manager, level, m_category));
}

} // namespace Trelin::Log
