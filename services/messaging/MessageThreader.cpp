#include "services/messaging/MessageThreader.h"

#include <algorithm>

#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomDatabase.h"

namespace Trelin::database {

void *MessageThreader::s_pvSwigType = nullptr;

MessageThreader::MessageThreader(const Bstrlib::BString &name, const Bstrlib::BString &address,
                                 const boost::intrusive_ptr<Log::IScopedLog> &log)
    : m_name(name), m_address(address), m_database(std::make_unique<MailDatabase>(u"SMS", log)), m_log(log)
{
    Rebuild();
}

MessageThreader::~MessageThreader()
{
    Disconnect();
    m_byTime.clear();
    m_arrived.clear();
    m_result.reset();
    m_database.reset();
}

void MessageThreader::Disconnect()
{
    if (!m_result)
        return;
    m_result->ItemsAdded.Disconnect(this, &MessageThreader::OnItemsAdded);
    m_result->ItemsRemoved.Disconnect(this, &MessageThreader::OnItemsRemoved);
    m_result->CollectionReset.Disconnect(this, &MessageThreader::OnCollectionReset);
    m_result->MessageDeleted.Disconnect(this, &MessageThreader::OnMessageDeleted);
}

void MessageThreader::Rebuild()
{
    MailWhereCondition where;
    where.SetCondition(Bstrlib::BString(u"Receiver"), Equals, m_address);
    where.SetIncludeSentItems(true);
    // A message sent to the contact may carry the contact's name as its receiver.
    if (auto contact = services::contacts::PoomDatabase::Instance().GetContactByNumber(m_address)) {
        auto byName = std::make_shared<MailWhereCondition>();
        const auto fileAs = contact->GetFileAs();
        byName->SetCondition(Bstrlib::BString(u"Receiver"), Equals, fileAs ? *fileAs : Bstrlib::BString());
        where.Join(Or, byName);
    }
    auto bySender = std::make_shared<MailWhereCondition>();
    bySender->SetCondition(Bstrlib::BString(u"SenderAddress"), Equals, m_address);
    where.Join(Or, bySender);
    MailSortBy sort;
    sort.SORTBY(Bstrlib::BString(u"DeliveryTime"), Descending);

    Disconnect();
    m_result = m_database->SelectMail(&where, &sort);
    for (int i = 0; i < m_result->GetCount(); ++i)
        AddMessage(m_result->GetShared(i));
    m_result->ItemsAdded.Connect(this, &MessageThreader::OnItemsAdded);
    m_result->ItemsRemoved.Connect(this, &MessageThreader::OnItemsRemoved);
    m_result->CollectionReset.Connect(this, &MessageThreader::OnCollectionReset);
    m_result->MessageDeleted.Connect(this, &MessageThreader::OnMessageDeleted);
}

IThreadedMessage *MessageThreader::GetThreaded(int index)
{
    if (index < 0 || std::size_t(index) >= m_byTime.size())
        return nullptr;
    return m_byTime[std::size_t(index)];
}

void MessageThreader::AddMessage(const std::shared_ptr<MailMessage> &message)
{
    if (!message)
        return;
    m_arrived.push_back(std::make_unique<ThreadedMailMessage>(message));
    ThreadedMailMessage *added = m_arrived.back().get();
    // Newest first; an equal time goes after the ones already there.
    const auto at = std::upper_bound(m_byTime.begin(), m_byTime.end(), added->SortKey(),
                                     [](std::uint64_t key, const ThreadedMailMessage *m) { return key > m->SortKey(); });
    const int position = int(at - m_byTime.begin());
    m_byTime.insert(at, added);
    ItemsAdded.invoke(position, 1);
}

void MessageThreader::OnItemsAdded(int start, int count)
{
    for (int i = start; i < start + count; ++i)
        AddMessage(m_result->GetShared(i));
}

void MessageThreader::OnMessageDeleted(const MessageID &id)
{
    for (std::size_t i = 0; i < m_byTime.size(); ++i) {
        if (!m_database->CompareIDs(m_byTime[i]->GetMessageID(), id))
            continue;
        ThreadedMailMessage *gone = m_byTime[i];
        m_byTime.erase(m_byTime.begin() + std::ptrdiff_t(i));
        m_arrived.erase(std::find_if(m_arrived.begin(), m_arrived.end(), [gone](const auto &m) { return m.get() == gone; }));
        ItemsRemoved.invoke(int(i), 1);
        return;
    }
}

void MessageThreader::OnCollectionReset()
{
    m_byTime.clear();
    m_arrived.clear();
    CollectionReset.invoke();
    Rebuild();
}

void MessageThreader::DeleteThread()
{
    if (!m_database || !m_result || m_result->GetCount() == 0)
        return;
    // The removals come back through the result's events, possibly at once: the
    // messages to delete are taken first, so none is stepped over.
    std::vector<std::shared_ptr<MailMessage>> messages;
    for (int i = 0; i < m_result->GetCount(); ++i)
        messages.push_back(m_result->GetShared(i));
    for (const auto &message : messages)
        m_database->Delete(message.get());
}

void MessageThreader::Delete(IThreadedMessage *message)
{
    if (message)
        message->DeleteFrom(*this);
}

} // namespace Trelin::database
