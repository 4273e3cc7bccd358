/*
 * Declares the IScopedLog implementation that pairs one LogManager with one category, both given
 * at construction. The log keeps no listeners or levels of its own, so logs on the same manager
 * share that state.
 */
#pragma once
// A named log on a manager.
#include "foundation/IScopedLog.h"

namespace Trelin::Log {

class LogManager;

class ScopedLog final : public IScopedLog {
public:
    ScopedLog(LogManager &manager, Bstrlib::BString category);

    void AddListener(ILogListener *listener, std::int32_t minimumLevel, Bstrlib::BString filter) override;
    void AddListener(ILogListener *listener, Bstrlib::BString filter) override;
    void AddListener(ILogListener *listener, std::int32_t minimumLevel) override;
    void AddListener(ILogListener *listener) override;
    void RemoveListener(ILogListener *listener) override;
    bool IsEnabled(std::int32_t level) override;
    boost::intrusive_ptr<IScopedLog> GetLog(Bstrlib::BString name) override;
    boost::intrusive_ptr<LogEntry> CreateEntry(std::int32_t level) override;

    // The reference is valid only as long as this log.
    const Bstrlib::BString &GetCategory() const noexcept { return m_category; }

private:
    // Not owned: the manager must outlive the log.
    LogManager &m_manager;
    Bstrlib::BString m_category;
};

} // namespace Trelin::Log
