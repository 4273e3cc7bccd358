#include "services/messaging/MessageThreader.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomDatabase.h"
#include "services/messaging/MailNumberComparer.h"
#include "services/messaging/ReadMarker.h"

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
    m_toMark.clear();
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
    // The person's texts: from the address or to it, the number matched as a
    // number, so that one person has one conversation however it was written.
    // A message sent to the contact may carry the contact's name as its receiver.
    Bstrlib::BString fileAs;
    if (auto contact = services::contacts::PoomDatabase::Instance().GetContactByNumber(m_address))
        if (const auto name = contact->GetFileAs())
            fileAs = *name;
    MailWhereCondition where;
    where.SetComparer(std::make_shared<MailNumberComparer>(Bstrlib::BString(u"SenderAddress"), m_address));
    where.SetIncludeSentItems(true);
    auto toAddress = std::make_shared<MailWhereCondition>();
    toAddress->SetComparer(std::make_shared<MailNumberComparer>(Bstrlib::BString(u"Receiver"), m_address, fileAs));
    where.Join(Or, toAddress);
    MailSortBy sort;
    sort.SORTBY(Bstrlib::BString(u"DeliveryTime"), Descending);

    Disconnect();
    m_result = m_database->SelectMail(&where, &sort);
    std::vector<std::shared_ptr<MailMessage>> listed;
    for (int i = 0; i < m_result->GetCount(); ++i)
        listed.push_back(m_result->GetShared(i));
    AddMessages(listed);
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

void MessageThreader::AddMessages(const std::vector<std::shared_ptr<MailMessage>> &messages)
{
    const auto newer = [](const ThreadedMailMessage *a, const ThreadedMailMessage *b) {
        return a->SortKey() > b->SortKey();
    };
    std::vector<ThreadedMailMessage *> added;
    for (const auto &message : messages) {
        if (!message)
            continue;
        m_arrived.push_back(std::make_unique<ThreadedMailMessage>(message));
        added.push_back(m_arrived.back().get());
        m_toMark.push_back(message);
    }
    if (added.empty())
        return;
    // Newest first; an equal time goes after the ones already there (the merge
    // takes the held ones first) and after those that came before it.
    std::stable_sort(added.begin(), added.end(), newer);
    std::vector<ThreadedMailMessage *> merged;
    merged.reserve(m_byTime.size() + added.size());
    std::merge(m_byTime.begin(), m_byTime.end(), added.begin(), added.end(), std::back_inserter(merged), newer);
    m_byTime = std::move(merged);

    // One change per run of new messages, from the newest.
    const std::unordered_set<const ThreadedMailMessage *> fresh(added.begin(), added.end());
    std::size_t i = 0;
    while (i < m_byTime.size()) {
        if (!fresh.count(m_byTime[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < m_byTime.size() && fresh.count(m_byTime[i]))
            ++i;
        ItemsAdded.invoke(int(start), int(i - start));
    }
}

int MessageThreader::MarkRead()
{
    // One write per batch, off the UI thread: a write and a recount of the store for
    // each message held the UI thread for minutes in a long conversation.
    std::vector<platform::pim::EntryId> unread;
    for (const auto &message : m_toMark)
        if (message->GetUnread())
            unread.push_back(message->GetID().Bytes());
    m_toMark.clear();
    const int count = int(unread.size());
    ReadMarker::Instance().Mark(std::move(unread));
    return count;
}

void MessageThreader::OnItemsAdded(int start, int count)
{
    // The result lists equal times newest arrival first (its descending order
    // places a new message before equal ones): read backwards, the range comes in
    // the order its messages arrived.
    std::vector<std::shared_ptr<MailMessage>> messages;
    for (int i = start + count - 1; i >= start; --i)
        messages.push_back(m_result->GetShared(i));
    AddMessages(messages);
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
    m_toMark.clear();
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
