#include "services/messaging/ReadMarker.h"

#include <string>

#include "platform/debug/DebugOutput.h"
#include "platform/pim/MessageStore.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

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

void ReadMarker::Run(std::stop_token stop)
{
    for (;;) {
        std::vector<platform::pim::EntryId> batch;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [this] { return !m_waiting.empty(); }))
                return;
            batch.swap(m_waiting);
            m_writing = true;
        }
        std::string error;
        std::uint32_t marked = 0;
        std::int32_t result = platform::pim::MAPI_E_CALL_FAILED;
        if (auto session = platform::pim::MessageSession::Logon(error))
            result = session->MarkRead(batch, marked, stop);
        if (result != platform::pim::S_OK_ && result != platform::pim::MAPI_E_USER_CANCEL)
            platform::debug::Write(u"The messages could not be marked read.");
        std::lock_guard lock(m_mutex);
        m_writing = false;
        ++m_writes;
        m_changed.notify_all();
    }
}

} // namespace Trelin::database
