#pragma once
// Writes one entry to a service log when its level is enabled.
#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "foundation/IScopedLog.h"
#include "foundation/LogEntry.h"

namespace Trelin::database {

inline void WriteLog(const boost::intrusive_ptr<Log::IScopedLog> &log, int level, const Bstrlib::BString &text)
{
    if (!log || !log->IsEnabled(level))
        return;
    if (auto entry = log->CreateEntry(level))
        entry->GetStream() << text;
}

} // namespace Trelin::database
