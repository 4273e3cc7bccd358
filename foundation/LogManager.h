#pragma once
// The shell's log: an ordered list of listeners, each with a minimum level and a
// category filter. An entry holds the manager's lock from its creation until it
// has been delivered, so entries of all threads are written and delivered one at
// a time; the lock is recursive so one thread may hold several entries.
#include <cstdint>
#include <mutex>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"

namespace Trelin::Log {

class ILogListener;
class IScopedLog;

class LogManager {
public:
    LogManager() = default;
    LogManager(const LogManager &) = delete;
    LogManager &operator=(const LogManager &) = delete;

    boost::intrusive_ptr<IScopedLog> CreateLog(Bstrlib::BString category);

    // Appends a record (duplicates allowed); a null listener is ignored.
    void AddListener(ILogListener *listener, std::int32_t minimumLevel, Bstrlib::BString filter);
    // Removes every record of the listener.
    void RemoveListener(ILogListener *listener);

    // Whether a record accepts an entry of this level and category.
    bool IsEnabled(std::int32_t level, const Bstrlib::BString &category);

    // Stamps the text with the current time and hands it to every accepting record.
    void Dispatch(const Bstrlib::BString &text, std::int32_t level, const Bstrlib::BString &category);

    std::recursive_mutex &Mutex() noexcept { return m_mutex; }

private:
    struct Record {
        ILogListener *listener;
        std::int32_t minimumLevel;
        Bstrlib::BString filter;
    };

    static bool Accepts(const Record &record, std::int32_t level, const Bstrlib::BString &category);

    std::recursive_mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace Trelin::Log
