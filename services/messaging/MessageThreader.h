#pragma once
// The conversation with one address: every SMS received from it or sent to it,
// newest first (equal times in the order they arrived), kept current as
// messages arrive or are deleted. Reading any item costs the same. Messages that
// come together are placed by one merge and announced as one change per run of
// them in the time order (a conversation loaded at once is one change).
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/ICollection.h"
#include "foundation/IScopedLog.h"
#include "services/messaging/MailDatabase.h"
#include "services/messaging/ThreadedMailMessage.h"

namespace Trelin::database {

class MessageThreader : public ICollection<IThreadedMessage> {
public:
    // Opens the SMS store; its exceptions pass to the caller.
    MessageThreader(const Bstrlib::BString &name, const Bstrlib::BString &address,
                    const boost::intrusive_ptr<Log::IScopedLog> &log);
    ~MessageThreader() override;

    int GetCount() override { return int(m_byTime.size()); }
    // 0 is the newest; null outside the range.
    const IThreadedMessage *GetItem(int index) override { return GetThreaded(index); }
    IThreadedMessage *GetThreaded(int index);
    // Deletes every message of the thread from the store.
    virtual void DeleteThread();
    virtual void Delete(IThreadedMessage *message);
    // Marks the thread's unread messages read in the store: those not handed over
    // before go to the store's read marker as one batch, written off the UI thread
    // (ReadMarker); how many were handed over. Only the thread's own messages are
    // read: the store may hold thousands.
    int MarkRead();
    MailDatabase *GetMailDatabase() { return m_database.get(); }

    static void *s_pvSwigType;

private:
    void Rebuild();
    void Disconnect();
    // In arrival order.
    void AddMessages(const std::vector<std::shared_ptr<MailMessage>> &messages);
    void OnItemsAdded(int start, int count);
    void OnItemsRemoved(int, int) {}
    void OnCollectionReset();
    void OnMessageDeleted(const MessageID &id);

    Bstrlib::BString m_name;
    Bstrlib::BString m_address;
    std::unique_ptr<MailDatabase> m_database;
    boost::intrusive_ptr<MailQueryResult> m_result;
    // Arrival order owns; the time order indexes.
    std::vector<std::unique_ptr<ThreadedMailMessage>> m_arrived;
    std::vector<ThreadedMailMessage *> m_byTime;
    // Arrived since the last MarkRead.
    std::vector<std::shared_ptr<MailMessage>> m_toMark;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
};

} // namespace Trelin::database
