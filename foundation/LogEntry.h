#pragma once
// One log entry: a wide text stream that the caller writes into. The entry holds
// its manager's lock from construction; when the last reference goes, its text is
// delivered to the manager's listeners and the lock is released.
#include <cstdint>
#include <mutex>
#include <ostream>

#include "foundation/BString.h"
#include "foundation/LogEntryBuffer.h"
#include "foundation/RefCounted.h"

namespace Trelin::Log {

class LogManager;

class LogEntry final : public RefCounted {
public:
    LogEntry(LogManager &manager, std::int32_t level, Bstrlib::BString category);
    ~LogEntry() override;
    LogEntry(const LogEntry &) = delete;
    LogEntry &operator=(const LogEntry &) = delete;

    std::wostream &GetStream() noexcept { return m_stream; }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    LogManager &m_manager;
    std::int32_t m_level;
    Bstrlib::BString m_category;
    LogEntryBuffer m_buffer;
    std::wostream m_stream;
};

} // namespace Trelin::Log
