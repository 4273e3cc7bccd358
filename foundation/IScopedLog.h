#pragma once
// A named log: its name is the category of every entry it creates. The listener
// operations act on the manager's list, which all logs of one manager share.
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "foundation/RefCounted.h"

namespace Trelin::Log {

class ILogListener;
class LogEntry;

class IScopedLog : public RefCounted {
public:
    virtual void AddListener(ILogListener *listener, std::int32_t minimumLevel, Bstrlib::BString filter) = 0;
    virtual void AddListener(ILogListener *listener, Bstrlib::BString filter) = 0;
    virtual void AddListener(ILogListener *listener, std::int32_t minimumLevel) = 0;
    virtual void AddListener(ILogListener *listener) = 0;
    virtual void RemoveListener(ILogListener *listener) = 0;
    // Whether any listener would receive an entry of this level and category.
    virtual bool IsEnabled(std::int32_t level) = 0;
    virtual boost::intrusive_ptr<IScopedLog> GetLog(Bstrlib::BString name) = 0;
    // Null when the entry cannot be allocated.
    virtual boost::intrusive_ptr<LogEntry> CreateEntry(std::int32_t level) = 0;
};

} // namespace Trelin::Log
