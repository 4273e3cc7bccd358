#pragma once
// The message store's notification sink: one event per store notification, by
// its type. Notifications arrive on the store's thread and are handed to the UI
// thread first, because the handlers change query results and fire collection
// events there.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/DispatcherHandle.h"
#include "foundation/Event.h"
#include "foundation/RefCounted.h"
#include "platform/pim/MessageStore.h"
#include "services/messaging/MessageID.h"

namespace Trelin::database {

class MailAdviseSink : public RefCounted {
public:
    MailAdviseSink() = default;
    ~MailAdviseSink() override;
    MailAdviseSink(const MailAdviseSink &) = delete;
    MailAdviseSink &operator=(const MailAdviseSink &) = delete;

    // Starts listening to the store through the session; false when the store
    // refuses (the sink then never fires). Needs the UI dispatcher.
    bool Advise(std::shared_ptr<platform::pim::MessageSession> session, const platform::pim::EntryId &store,
                std::uint32_t eventMask);
    // No notification reaches the sink after this.
    void Unadvise();

    // Fires one event per notification; other types fire nothing. Always 0.
    std::int32_t OnNotify(const std::vector<platform::pim::StoreNotification> &notifications);

    // (entry id, parent id)
    lodrin::event<void(const MessageID &, const MessageID &)> ObjectCreated;
    // (entry id)
    lodrin::event<void(const MessageID &)> ObjectDeleted;
    // (entry id)
    lodrin::event<void(const MessageID &)> ObjectModified;
    // (entry id, parent id, old id, old parent id)
    lodrin::event<void(const MessageID &, const MessageID &, const MessageID &, const MessageID &)> ObjectMoved;

private:
    std::shared_ptr<platform::pim::MessageSession> m_session;
    std::uint32_t m_connection = 0;
    // Where the notifications are posted, and the id they go under.
    DispatcherHandle m_ui;
    std::uint32_t m_dispatchId = 0;
};

} // namespace Trelin::database
