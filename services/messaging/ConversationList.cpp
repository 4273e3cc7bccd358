#include "services/messaging/ConversationList.h"

#include "platform/pim/ContactSchema.h"
#include "platform/text/Utf.h"

namespace Trelin::database {

void *ConversationList::s_pvSwigType = nullptr;

ConversationList::ConversationList(const boost::intrusive_ptr<Log::IScopedLog> &log)
    : m_database(std::make_unique<MailDatabase>(u"SMS", log))
{
    // Both folders, newest first, in no order over both: the list orders the
    // conversations itself, and a query sorted over two folders would place each
    // of a long store's texts by a walk through all before it. Its first slice is
    // the newest texts, so the first conversations listed are the newest ones and
    // the rest of the store only adds older ones after them.
    MailWhereCondition where;
    where.SetIncludeSentItems(true);
    {
        // The first slice and the unread texts by person in one read of the store.
        const auto reads = m_database->ReadTogether();
        m_result = m_database->SelectNewestFirst(where);
        if (m_result->IsLoading())
            for (const auto &[id, address] : m_database->GetUnreadSenders())
                m_unreadAtOpen[KeyOfSender(address)].insert(MailQueryResult::IdKey(id));
        Regroup();
    }
    m_result->Loaded.Connect(this, &ConversationList::OnLoaded);
    m_result->ItemsAdded.Connect(this, &ConversationList::OnItemsAdded);
    m_result->ItemsRemoved.Connect(this, &ConversationList::OnItemsRemoved);
    m_result->ItemsReplaced.Connect(this, &ConversationList::OnItemsReplaced);
    m_result->CollectionReset.Connect(this, &ConversationList::OnCollectionReset);
}

ConversationList::~ConversationList()
{
    Disconnect();
    m_list.clear();
    m_result.reset();
    m_database.reset();
}

void ConversationList::Disconnect()
{
    if (!m_result)
        return;
    m_result->Loaded.Disconnect(this, &ConversationList::OnLoaded);
    m_result->ItemsAdded.Disconnect(this, &ConversationList::OnItemsAdded);
    m_result->ItemsRemoved.Disconnect(this, &ConversationList::OnItemsRemoved);
    m_result->ItemsReplaced.Disconnect(this, &ConversationList::OnItemsReplaced);
    m_result->CollectionReset.Disconnect(this, &ConversationList::OnCollectionReset);
}

const MailMessage *ConversationList::GetItem(int index)
{
    if (index < 0 || std::size_t(index) >= m_list.size())
        return nullptr;
    return m_list[std::size_t(index)].newest.get();
}

Bstrlib::BString ConversationList::GetAddress(int index)
{
    if (index < 0 || std::size_t(index) >= m_list.size())
        return {};
    return m_list[std::size_t(index)].address;
}

int ConversationList::GetUnreadCount(int index) const
{
    if (index < 0 || std::size_t(index) >= m_list.size())
        return 0;
    return UnreadOf(m_list[std::size_t(index)]);
}

int ConversationList::UnreadOf(const Conversation &conversation) const
{
    const auto waiting = m_notLoaded.find(conversation.key);
    return conversation.unread + (waiting == m_notLoaded.end() ? 0 : int(waiting->second.size()));
}

int ConversationList::CountUnread(MailMessage &message, const std::string &key, std::size_t hint, bool taken)
{
    const bool unread = !message.IsFromMe() && message.GetUnread();
    const bool counted = m_unread.count(&message) != 0;
    // Listed now: no longer counted among the texts not loaded, read or not.
    bool waited = false;
    if (taken && !m_notLoaded.empty()) {
        const auto waiting = m_notLoaded.find(key);
        if (waiting != m_notLoaded.end()) {
            waited = waiting->second.erase(MailQueryResult::IdKey(message.GetID())) != 0;
            if (waiting->second.empty())
                m_notLoaded.erase(waiting);
        }
    }
    if (unread == counted && !waited)
        return -1;
    std::size_t at = hint < m_list.size() && m_list[hint].key == key ? hint : 0;
    while (at < m_list.size() && m_list[at].key != key)
        ++at;
    if (at == m_list.size())
        return -1;
    Conversation &conversation = m_list[at];
    const bool marked = UnreadOf(conversation) + (waited ? 1 : 0) > 0;
    if (unread != counted) {
        if (unread)
            m_unread.insert(&message);
        else
            m_unread.erase(&message);
        conversation.unread += unread ? 1 : -1;
    }
    return (UnreadOf(conversation) > 0) != marked ? int(at) : -1;
}

int ConversationList::IndexOf(const MailMessage *newest) const
{
    for (std::size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].newest.get() == newest)
            return int(i);
    return -1;
}

ConversationList::Person ConversationList::PersonOf(MailMessage &message)
{
    // A text from this phone is to its receiver; any other is from its sender.
    const Bstrlib::BString address =
        message.IsFromMe() ? message.GetReceiver() : MailMessage::GetRawAddress(message.GetSenderAddress());
    return {platform::pim::NumberIdentity(address.view()), address};
}

std::string ConversationList::KeyOfSender(const Bstrlib::BString &address)
{
    return platform::pim::NumberIdentity(MailMessage::GetRawAddress(address).view());
}

std::size_t ConversationList::PlaceFor(std::uint64_t time) const
{
    // From the end: a long store loads newest first, so its older conversations go there.
    std::size_t at = m_list.size();
    while (at > 0 && m_list[at - 1].time < time)
        --at;
    return at;
}

void ConversationList::Take(const std::shared_ptr<MailMessage> &message, bool announce)
{
    if (!message)
        return;
    Person person = PersonOf(*message);
    const std::uint64_t time = message->GetDeliveryFileTime();
    if (!message->IsFromMe())
        ++m_received;
    std::size_t at = m_list.size();
    if (m_keys.count(person.key)) {
        at = 0;
        while (at < m_list.size() && m_list[at].key != person.key)
            ++at;
    }
    if (at < m_list.size()) {
        // An older text of a listed conversation changes nothing shown but its
        // unread mark; so does one of the same time read with the rest of a store.
        if (time < m_list[at].time || (!announce && time == m_list[at].time)) {
            if (CountUnread(*message, person.key, at, true) >= 0 && announce)
                ItemsReplaced.invoke(int(at), 1);
            return;
        }
        Conversation moved = std::move(m_list[at]);
        moved.newest = message;
        moved.time = time;
        moved.address = std::move(person.address);
        m_list.erase(m_list.begin() + std::ptrdiff_t(at));
        const std::size_t to = PlaceFor(time);
        m_list.insert(m_list.begin() + std::ptrdiff_t(to), std::move(moved));
        CountUnread(*message, m_list[to].key, to, true);
        if (!announce)
            return;
        if (to == at) {
            ItemsReplaced.invoke(int(at), 1);
        } else {
            ItemsRemoved.invoke(int(at), 1);
            ItemsAdded.invoke(int(to), 1);
        }
        return;
    }
    const std::size_t to = PlaceFor(time);
    m_keys.insert(person.key);
    m_list.insert(m_list.begin() + std::ptrdiff_t(to),
                  Conversation{std::move(person.key), std::move(person.address), message, time});
    CountUnread(*message, m_list[to].key, to, true);
    if (announce)
        ItemsAdded.invoke(int(to), 1);
}

void ConversationList::Regroup()
{
    m_list.clear();
    m_keys.clear();
    m_received = 0;
    m_unread.clear();
    m_notLoaded = m_unreadAtOpen;
    for (int i = 0; i < m_result->GetCount(); ++i)
        Take(m_result->GetShared(i), false);
}

void ConversationList::OnItemsAdded(int start, int count)
{
    // A text that arrives moves its conversation as one change. The rest of a long
    // store, no newer than what is listed, adds older conversations at the end;
    // anything else it changes is one reset.
    if (count == 1) {
        Take(m_result->GetShared(start), true);
        return;
    }
    std::vector<std::pair<const MailMessage *, bool>> before;
    for (const Conversation &conversation : m_list)
        before.emplace_back(conversation.newest.get(), UnreadOf(conversation) > 0);
    for (int i = start; i < start + count; ++i)
        Take(m_result->GetShared(i), false);
    bool changed = before.size() > m_list.size();
    for (std::size_t i = 0; !changed && i < before.size(); ++i)
        changed = before[i] != std::pair<const MailMessage *, bool>(m_list[i].newest.get(), UnreadOf(m_list[i]) > 0);
    if (changed)
        CollectionReset.invoke();
    else if (m_list.size() > before.size())
        ItemsAdded.invoke(int(before.size()), int(m_list.size() - before.size()));
}

void ConversationList::OnItemsRemoved(int, int)
{
    // A text gone may have been a conversation's newest, or its only one.
    Regroup();
    CollectionReset.invoke();
}

void ConversationList::OnItemsReplaced(int start, int count)
{
    // A changed text (read, say) is drawn again where it is a conversation's
    // newest, and where it changes whether its conversation holds unread texts.
    for (int i = start; i < start + count; ++i) {
        const std::shared_ptr<MailMessage> message = m_result->GetShared(i);
        if (!message)
            continue;
        const int marked = CountUnread(*message, PersonOf(*message).key, std::size_t(-1), false);
        const int at = IndexOf(message.get());
        if (at >= 0)
            ItemsReplaced.invoke(at, 1);
        else if (marked >= 0)
            ItemsReplaced.invoke(marked, 1);
    }
}

void ConversationList::OnLoaded()
{
    // What was counted unread as the store opened and never came (deleted, say)
    // no longer counts.
    m_unreadAtOpen.clear();
    if (m_notLoaded.empty())
        return;
    std::vector<bool> marked;
    for (const Conversation &conversation : m_list)
        marked.push_back(UnreadOf(conversation) > 0);
    m_notLoaded.clear();
    for (std::size_t i = 0; i < m_list.size(); ++i)
        if (marked[i] != (m_list[i].unread > 0))
            ItemsReplaced.invoke(int(i), 1);
}

void ConversationList::OnCollectionReset()
{
    Regroup();
    CollectionReset.invoke();
}

int ConversationList::DeleteConversation(int index)
{
    if (index < 0 || std::size_t(index) >= m_list.size())
        return 0;
    const std::string key = m_list[std::size_t(index)].key;
    // The texts are taken first: the removals come back through the result.
    std::vector<std::shared_ptr<MailMessage>> texts;
    for (int i = 0; i < m_result->GetCount(); ++i) {
        auto message = m_result->GetShared(i);
        if (message && PersonOf(*message).key == key)
            texts.push_back(std::move(message));
    }
    int deleted = 0;
    for (const auto &message : texts)
        deleted += m_database->Delete(message.get()) == Success;
    return deleted;
}

} // namespace Trelin::database
