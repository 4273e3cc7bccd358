/*
 * Keeps one process-wide log source together with the owner that installed it, and sends contact
 * entries through it. Attach and Detach change that pair under a lock. At takes a copy of the
 * source under the same lock and asks the copy for the log, and Write goes through At.
 */
#include "services/contacts/ContactsLog.h"

#include "services/common/LogLine.h"

#include <mutex>

namespace Trelin::services::contacts {

namespace {

// The store's watch thread writes too, so the source is read under a lock.
std::mutex &SourceLock()
{
    static std::mutex lock;
    return lock;
}

struct Current {
    const void *owner = nullptr;
    ContactsLog::Source source;
};

Current &CurrentSource()
{
    static Current current;
    return current;
}

} // namespace

void ContactsLog::Attach(const void *owner, Source source)
{
    std::lock_guard<std::mutex> hold(SourceLock());
    CurrentSource() = Current{owner, std::move(source)};
}

void ContactsLog::Detach(const void *owner)
{
    std::lock_guard<std::mutex> hold(SourceLock());
    if (CurrentSource().owner == owner)
        CurrentSource() = Current{};
}

boost::intrusive_ptr<Log::IScopedLog> ContactsLog::At(int level)
{
    // The copy is called after the lock is released, so a source that itself calls Attach, Detach
    // or At does not block on the non-recursive mutex.
    Source source;
    {
        std::lock_guard<std::mutex> hold(SourceLock());
        source = CurrentSource().source;
    }
    if (!source)
        return nullptr;
    boost::intrusive_ptr<Log::IScopedLog> log = source();
    return log && log->IsEnabled(level) ? log : nullptr;
}

void ContactsLog::Write(int level, std::u16string_view text)
{
    if (boost::intrusive_ptr<Log::IScopedLog> log = At(level))
        LogLine::Write(log, level, text);
}

} // namespace Trelin::services::contacts
