#include "services/messaging/MailAdviseSink.h"

#include "foundation/CThreadDispatcher.h"

namespace Trelin::database {

MailAdviseSink::~MailAdviseSink() { Unadvise(); }

bool MailAdviseSink::Advise(std::shared_ptr<platform::pim::MessageSession> session, const platform::pim::EntryId &store,
                            std::uint32_t eventMask)
{
    Unadvise();
    DispatcherHandle ui = CThreadDispatcher::FindHandle();
    if (!session || !ui.IsAlive())
        return false;
    const std::uint32_t dispatchId = ui.NewDispatchId();
    // Called on the store's thread: the notifications are copied to the UI thread,
    // where the handlers may change query results. The sink cancels what is still
    // queued there, on the dispatcher it posted to, before it goes, so the pointer
    // is good when the call runs.
    m_connection = session->Advise(store, eventMask, [this, ui, dispatchId](const auto &notifications) {
        ui.Post(dispatchId, [this, notifications] {
            const boost::intrusive_ptr<MailAdviseSink> keep(this); // a handler may drop the last holder
            OnNotify(notifications);
        });
    });
    if (!m_connection)
        return false;
    m_session = std::move(session);
    m_ui = std::move(ui);
    m_dispatchId = dispatchId;
    return true;
}

void MailAdviseSink::Unadvise()
{
    if (m_session && m_connection)
        m_session->Unadvise(m_connection);
    m_connection = 0;
    m_session.reset();
    // The session calls back no more, so nothing is posted after this.
    if (m_dispatchId)
        m_ui.CancelAll(m_dispatchId);
    m_dispatchId = 0;
    m_ui = DispatcherHandle();
}

std::int32_t MailAdviseSink::OnNotify(const std::vector<platform::pim::StoreNotification> &notifications)
{
    for (const auto &n : notifications) {
        const MessageID entry(n.entry);
        switch (n.type) {
        case platform::pim::fnevObjectCreated: ObjectCreated.invoke(entry, MessageID(n.parent)); break;
        case platform::pim::fnevObjectDeleted: ObjectDeleted.invoke(entry); break;
        case platform::pim::fnevObjectModified: ObjectModified.invoke(entry); break;
        case platform::pim::fnevObjectMoved:
            ObjectMoved.invoke(entry, MessageID(n.parent), MessageID(n.oldEntry), MessageID(n.oldParent));
            break;
        default: break;
        }
    }
    return 0;
}

} // namespace Trelin::database
