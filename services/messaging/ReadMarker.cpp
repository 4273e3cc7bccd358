#include "services/messaging/ReadMarker.h"

#include <algorithm>
#include <string>

#include "platform/debug/DebugOutput.h"
#include "platform/pim/MessageStore.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

namespace {

// Between tries of a batch the store did not take: short at first (a write of
// another connection ends soon), then no more often than once a second.
constexpr std::chrono::milliseconds kFirstPause{50};
constexpr std::chrono::milliseconds kLastPause{1000};

void Trace(const std::string &text)
{
    platform::debug::Write(platform::text::FromUtf8("ReadMarker: " + text + "\n"));
}

} // namespace

ReadMarker &ReadMarker::Instance()
{
    return Services::ServiceRegistry::Current().Get<ReadMarker>([] { return std::make_unique<ReadMarker>(); });
}

ReadMarker::ReadMarker() : m_thread([this](std::stop_token stop) { Run(stop); }) {}

ReadMarker::~ReadMarker()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void ReadMarker::Mark(std::vector<platform::pim::EntryId> messages)
{
    if (messages.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (m_waiting.empty())
        m_waiting = std::move(messages);
    else
        m_waiting.insert(m_waiting.end(), std::make_move_iterator(messages.begin()),
                         std::make_move_iterator(messages.end()));
    m_changed.notify_all();
}

bool ReadMarker::WaitUntilDone(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_waiting.empty() && !m_writing; });
}

std::size_t ReadMarker::Writes()
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::uint32_t ReadMarker::LastWriter()
{
    std::lock_guard lock(m_mutex);
    return m_lastWriter;
}

std::int32_t ReadMarker::Write(const std::vector<platform::pim::EntryId> &batch, std::stop_token stop)
{
    std::string error;
    std::uint32_t marked = 0;
    auto session = platform::pim::MessageSession::Logon(error);
    if (!session)
        return platform::pim::MAPI_E_CALL_FAILED;
    return session->MarkRead(batch, marked, stop);
}

void ReadMarker::Run(std::stop_token stop)
{
    // Taken from m_waiting and not yet written.
    std::vector<platform::pim::EntryId> batch;
    std::chrono::milliseconds pause = kFirstPause;
    int tries = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [&] { return !m_waiting.empty() || !batch.empty(); }))
                return;
            if (batch.empty())
                batch.swap(m_waiting);
            batch.insert(batch.end(), std::make_move_iterator(m_waiting.begin()),
                         std::make_move_iterator(m_waiting.end()));
            m_waiting.clear();
            m_writing = true;
        }
        const std::int32_t result = Write(batch, stop);
        ++tries;
        if (result == platform::pim::MAPI_E_USER_CANCEL || stop.stop_requested())
            return;
        if (result == platform::pim::S_OK_) {
            Trace(std::to_string(batch.size()) + " messages marked read (thread " +
                  std::to_string(platform::window::GetCurrentThreadId()) + ", try " + std::to_string(tries) + ")");
            batch.clear();
            pause = kFirstPause;
            tries = 0;
            std::lock_guard lock(m_mutex);
            m_writing = false;
            ++m_writes;
            m_lastWriter = platform::window::GetCurrentThreadId();
            m_changed.notify_all();
            continue;
        }
        if (tries == 1)
            Trace(std::to_string(batch.size()) + " messages could not be marked read yet; trying again");
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, stop, pause, [] { return false; });
        if (stop.stop_requested())
            return;
        pause = std::min(pause * 2, kLastPause);
    }
}

} // namespace Trelin::database
