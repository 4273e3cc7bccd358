/*
 * Gathers message identifiers from callers and marks them read in batches on the writer's thread.
 * Mark adds to the waiting list, Write moves that list into m_batch and tries the store, and
 * m_batch is emptied only after a success, so a false result leaves it whole for the next try.
 */
#include "services/messaging/ReadMarker.h"

#include <string>

#include "platform/pim/MessageStore.h"
#include "services/common/ServiceRegistry.h"

namespace Trelin::database {

ReadMarker &ReadMarker::Instance()
{
    return Services::ServiceRegistry::Current().Get<ReadMarker>([] { return std::make_unique<ReadMarker>(); });
}

// The callback uses m_batch through `this`; m_writer is declared after it, so m_batch exists
// before Write can run.
ReadMarker::ReadMarker()
    : m_writer("ReadMarker", [this](std::stop_token stop, int refused) { return Write(stop, refused); })
{}

ReadMarker::~ReadMarker() = default;

void ReadMarker::Mark(std::vector<platform::pim::EntryId> messages)
{
    if (messages.empty())
        return;
    m_writer.Hand([&](std::vector<platform::pim::EntryId> &waiting) {
        if (waiting.empty())
            waiting = std::move(messages);
        else
            waiting.insert(waiting.end(), std::make_move_iterator(messages.begin()),
                           std::make_move_iterator(messages.end()));
    });
}

bool ReadMarker::Write(std::stop_token stop, int refused)
{
    m_writer.Locked([this](std::vector<platform::pim::EntryId> &waiting) {
        if (m_batch.empty())
            m_batch.swap(waiting);
        // Adds nothing after the swap. With A and B kept from a refused try and C waiting, the
        // batch becomes A, B, C.
        m_batch.insert(m_batch.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
        waiting.clear();
    });
    if (m_batch.empty())
        return true;
    std::string error;
    std::uint32_t marked = 0;
    auto session = platform::pim::MessageSession::Logon(error);
    const std::int32_t result = session ? session->MarkRead(m_batch, marked, stop) : platform::pim::MAPI_E_CALL_FAILED;
    // Tested before the failure branch, because a cancelled write is not S_OK_ either and must not
    // be reported as refused.
    if (result == platform::pim::MAPI_E_USER_CANCEL || stop.stop_requested())
        return false;
    if (result != platform::pim::S_OK_) {
        m_writer.Refused(std::to_string(m_batch.size()) + " messages could not be marked read yet; trying again",
                         refused);
        return false;
    }
    m_writer.Took(std::to_string(m_batch.size()) + " messages marked read", refused);
    m_batch.clear();
    return true;
}

} // namespace Trelin::database
