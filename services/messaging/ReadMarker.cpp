#include "services/messaging/ReadMarker.h"

#include <string>

#include "platform/debug/DebugOutput.h"
#include "platform/pim/MessageStore.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

namespace {

void Trace(const std::string &text)
{
    platform::debug::Write(platform::text::FromUtf8("ReadMarker: " + text + "\n"));
}

} // namespace

ReadMarker &ReadMarker::Instance()
{
    return Services::ServiceRegistry::Current().Get<ReadMarker>([] { return std::make_unique<ReadMarker>(); });
}

ReadMarker::ReadMarker() : m_worker([this](std::stop_token stop, int refused) { return Write(stop, refused); }) {}

ReadMarker::~ReadMarker() = default;

void ReadMarker::Mark(std::vector<platform::pim::EntryId> messages)
{
    if (messages.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting.empty())
            m_waiting = std::move(messages);
        else
            m_waiting.insert(m_waiting.end(), std::make_move_iterator(messages.begin()),
                             std::make_move_iterator(messages.end()));
    }
    m_worker.Wake();
}

bool ReadMarker::WaitUntilDone(std::chrono::milliseconds timeout)
{
    return m_worker.WaitUntilIdle(timeout);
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

bool ReadMarker::Write(std::stop_token stop, int refused)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_batch.empty())
            m_batch.swap(m_waiting);
        m_batch.insert(m_batch.end(), std::make_move_iterator(m_waiting.begin()),
                       std::make_move_iterator(m_waiting.end()));
        m_waiting.clear();
    }
    if (m_batch.empty())
        return true;
    std::string error;
    std::uint32_t marked = 0;
    auto session = platform::pim::MessageSession::Logon(error);
    const std::int32_t result = session ? session->MarkRead(m_batch, marked, stop) : platform::pim::MAPI_E_CALL_FAILED;
    if (result == platform::pim::MAPI_E_USER_CANCEL || stop.stop_requested())
        return false;
    if (result != platform::pim::S_OK_) {
        if (refused == 0)
            Trace(std::to_string(m_batch.size()) + " messages could not be marked read yet; trying again");
        return false;
    }
    const std::uint32_t writer = platform::window::GetCurrentThreadId();
    Trace(std::to_string(m_batch.size()) + " messages marked read (thread " + std::to_string(writer) + ", try " +
          std::to_string(refused + 1) + ")");
    m_batch.clear();
    std::lock_guard lock(m_mutex);
    ++m_writes;
    m_lastWriter = writer;
    return true;
}

} // namespace Trelin::database
