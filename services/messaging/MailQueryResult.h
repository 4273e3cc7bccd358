#pragma once
// The live result of a mail query: the matching messages in display order, kept
// current from the store's notifications. New messages in the queried folders
// are loaded after half a second and placed at their sorted position when they
// match; deleted ones are removed, changed ones reloaded in place, moved ones
// followed between folders. Used on the UI thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "foundation/Timer.h"
#include "services/database/IQueryResult.h"
#include "services/messaging/MailAdviseSink.h"
#include "services/messaging/MailMessage.h"
#include "services/messaging/MailSortBy.h"
#include "services/messaging/MailWhereCondition.h"

namespace Trelin::database {

class MailQueryResult : public IQueryResult<MailMessage> {
public:
    explicit MailQueryResult(const boost::intrusive_ptr<Log::IScopedLog> &log);
    ~MailQueryResult() override;

    int GetCount() override { return int(m_items.size()); }
    // Loads the message first; null outside the range.
    const MailMessage *GetItem(int index) override { return GetMessage(index); }
    MailMessage *GetMessage(int index);
    std::shared_ptr<MailMessage> GetShared(int index);

    void AttachStore(std::shared_ptr<MailStore> store, const boost::intrusive_ptr<MailAdviseSink> &sink);
    void AddFolder(const MessageID &folder);
    // Loads the messages on the UI thread, kLoadSlice per dispatcher call, then
    // places them all in one call (one change per run of them in the list).
    void QueueMessages(std::vector<std::shared_ptr<MailMessage>> messages);

    // Filled by the database while it reads the folders.
    void AppendDirect(std::shared_ptr<MailMessage> message) { m_items.push_back(std::move(message)); }
    void SetCondition(std::shared_ptr<MailWhereCondition> condition) { m_condition = std::move(condition); }
    void SetSortOrder(std::shared_ptr<MailSortBy> sort) { m_sort = std::move(sort); }
    // The items are in the sort order's own order (one folder read sorted by the
    // store on a key it compares the same way): placement may halve the list.
    void SetOrdered(bool ordered) { m_ordered = ordered; }

    lodrin::event<void(const MessageID &)> MessageCreated;
    lodrin::event<void(const MessageID &)> MessageDeleted;
    lodrin::event<void(const MessageID &)> MessageChanged;
    lodrin::event<void(const MessageID &)> MessageMoved;

    // The placement timer's interval, 0.5 seconds.
    static constexpr std::int32_t kPlacementIntervalRaw = 0x8000;
    // Messages loaded in one dispatcher call: a few tens of milliseconds.
    static constexpr std::size_t kLoadSlice = 256;

    static void *s_pvSwigType;

private:
    struct Batch {
        std::vector<std::shared_ptr<MailMessage>> messages;
        std::size_t loaded = 0;
    };

    void PostLoad(const std::shared_ptr<Batch> &batch);
    void LoadSlice(const std::shared_ptr<Batch> &batch);
    // A notification for the message while batches load: it may be in one.
    void NoteWhileLoading(const MessageID &id);
    static std::string IdKey(const MessageID &id);
    void InsertMessage(const std::shared_ptr<MailMessage> &message);
    // Places loaded messages where one at a time would have, announcing each run
    // of them in the new order as one change.
    void InsertMessages(const std::vector<std::shared_ptr<MailMessage>> &messages);
    // Those that match and are not listed yet, each once.
    std::vector<std::shared_ptr<MailMessage>> NewMatches(const std::vector<std::shared_ptr<MailMessage>> &messages) const;
    void ProcessPending(lodrin::timer *, lodrin::LuaObjectRef);
    void OnObjectCreated(const MessageID &id, const MessageID &parent);
    void OnObjectDeleted(const MessageID &id);
    void OnObjectModified(const MessageID &id);
    void OnObjectMoved(const MessageID &id, const MessageID &parent, const MessageID &oldId, const MessageID &oldParent);
    void AddPending(const MessageID &id);
    bool Same(const MessageID &a, const MessageID &b) const;
    int Find(const MessageID &id) const;
    void Disconnect();

    std::vector<std::shared_ptr<MailMessage>> m_items;
    std::list<std::shared_ptr<MailMessage>> m_pending;
    std::uint32_t m_retries = 0;
    lodrin::timer m_timer;
    std::shared_ptr<MailWhereCondition> m_condition;
    std::shared_ptr<MailSortBy> m_sort;
    bool m_ordered = false;
    std::unique_ptr<platform::pim::MessageSession> m_session;
    std::shared_ptr<MailStore> m_store;
    boost::intrusive_ptr<MailAdviseSink> m_sink;
    std::vector<MessageID> m_folders;
    std::uint32_t m_dispatchId = 0;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    // Batches queued and not placed yet, and the messages notified meanwhile.
    int m_loading = 0;
    std::unordered_set<std::string> m_touched;
};

} // namespace Trelin::database
