#pragma once
// The text-message conversations, one per person: the newest text of each,
// received or sent, newest first, kept current as texts arrive, go out or are
// deleted. A person is a number as the contact store finds callers by it
// (platform::pim::NumberKey), so one person has one conversation however the
// number was written. It follows a live query of the SMS store's inbox and sent
// items read newest first: a long store comes in a slice at a time, as the query
// loads it, its first the newest conversations. Until the whole store is in, a
// conversation's unread texts not loaded yet are counted from the store's unread
// texts by sender, read as it opens, so its mark is right from the first slice.
// UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/ICollection.h"
#include "foundation/IScopedLog.h"
#include "services/messaging/MailDatabase.h"

namespace Trelin::database {

class ConversationList : public ICollection<MailMessage> {
public:
    // Opens the SMS store; its exceptions pass to the caller.
    explicit ConversationList(const boost::intrusive_ptr<Log::IScopedLog> &log);
    ~ConversationList() override;

    int GetCount() override { return int(m_list.size()); }
    // The conversation's newest text; null outside the range.
    const MailMessage *GetItem(int index) override;
    // Whom the conversation's newest text came from or went to; empty outside the range.
    Bstrlib::BString GetAddress(int index);
    // Where the conversation whose newest text this is stands; -1 for none.
    int IndexOf(const MailMessage *newest) const;
    // The received texts listed so far (the sent ones are not counted).
    int GetReceivedCount() const noexcept { return m_received; }
    // The conversation's received texts not read yet, whichever of its texts is
    // the newest, also those not loaded yet; 0 outside the range. A change of
    // whether it has any is announced as the conversation's replacement.
    int GetUnreadCount(int index) const;
    // Deletes every text of the conversation from the store; how many it deleted.
    // The list follows through the store's notifications.
    int DeleteConversation(int index);

    static void *s_pvSwigType;

private:
    struct Conversation {
        std::string key;
        Bstrlib::BString address;
        std::shared_ptr<MailMessage> newest;
        std::uint64_t time = 0;
        int unread = 0;
    };
    struct Person {
        std::string key;
        Bstrlib::BString address;
    };
    static Person PersonOf(MailMessage &message);
    // A received text's person, from its sender's address as the message gives it.
    static std::string KeyOfSender(const Bstrlib::BString &address);
    // Its unread texts, loaded or not.
    int UnreadOf(const Conversation &conversation) const;
    // Places one message: a new person's conversation, or a newer text of one listed.
    void Take(const std::shared_ptr<MailMessage> &message, bool announce);
    // Where a conversation of that time goes: after every newer one.
    std::size_t PlaceFor(std::uint64_t time) const;
    void Regroup();
    // Counts a text in or out of its conversation's unread texts as it is now
    // (`taken`: as it is listed, so no longer among those not loaded); the
    // conversation's place when whether it has unread texts changed, else -1.
    // `hint`: where the conversation is likely to stand.
    int CountUnread(MailMessage &message, const std::string &key, std::size_t hint, bool taken);
    // The store is in: the counts of what was not loaded are done with.
    void OnLoaded();
    void OnItemsAdded(int start, int count);
    void OnItemsRemoved(int start, int count);
    void OnItemsReplaced(int start, int count);
    void OnCollectionReset();
    void Disconnect();

    std::unique_ptr<MailDatabase> m_database;
    boost::intrusive_ptr<MailQueryResult> m_result;
    std::vector<Conversation> m_list;       // newest first
    std::unordered_set<std::string> m_keys; // of the people listed
    int m_received = 0;
    // The received texts counted unread, to tell what a change of one changes.
    std::unordered_set<const MailMessage *> m_unread;
    // While the store loads: its unread received texts by person as it opened, and
    // those of them not listed yet (identifiers' bytes).
    using TextsByPerson = std::unordered_map<std::string, std::unordered_set<std::string>>;
    TextsByPerson m_unreadAtOpen;
    TextsByPerson m_notLoaded;
};

} // namespace Trelin::database
