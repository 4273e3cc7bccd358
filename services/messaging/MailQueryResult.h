#pragma once
// The live result of a mail query: the matching messages in display order, kept
// current from the store's notifications. New messages in the queried folders
// are loaded after half a second and placed at their sorted position when they
// match; deleted ones are removed, changed ones reloaded in place (a slice of
// them per turn of the UI thread), moved ones followed between folders. Used on
// the UI thread only.
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "platform/pim/MessageStore.h"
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
    // places them all in one call (one change per run of them in the list),
    // together with those of the rows left by QueueRows.
    void QueueMessages(std::vector<std::shared_ptr<MailMessage>> messages);
    // The rest of a folder's table, read kLoadSlice rows per dispatcher call before
    // the queued messages load: a large folder read at once held the UI thread
    // for seconds. Rows the condition refuses are dropped, the others loaded.
    void QueueRows(std::unique_ptr<platform::pim::ContentsTable> table, bool inReceiveFolder);
    // The message a table's row names (kRowColumns), or null without an identifier.
    static std::shared_ptr<MailMessage> FromRow(const platform::pim::PropRow &row, const std::shared_ptr<MailStore> &store);

    // An identifier's bytes, as a key of a hashed set or map.
    static std::string IdKey(const MessageID &id);

    // Filled by the database while it reads the folders.
    void AppendDirect(std::shared_ptr<MailMessage> message) { m_items.push_back(std::move(message)); }
    void SetCondition(std::shared_ptr<MailWhereCondition> condition) { m_condition = std::move(condition); }
    void SetSortOrder(std::shared_ptr<MailSortBy> sort) { m_sort = std::move(sort); }
    // The items are in the sort order's own order (one folder read sorted by the
    // store on a key it compares the same way): placement may halve the list.
    void SetOrdered(bool ordered) { m_ordered = ordered; }

    // Messages queued (QueueMessages, QueueRows, or new ones in its folders) are
    // still loading.
    bool IsLoading() const noexcept { return m_loading > 0; }
    // After the last queued message was placed.
    lodrin::event<void()> Loaded;
    lodrin::event<void(const MessageID &)> MessageCreated;
    lodrin::event<void(const MessageID &)> MessageDeleted;
    lodrin::event<void(const MessageID &)> MessageChanged;
    lodrin::event<void(const MessageID &)> MessageMoved;

    // The placement timer's interval, 0.5 seconds.
    static constexpr std::int32_t kPlacementIntervalRaw = 0x8000;
    // Messages loaded in one dispatcher call: a few tens of milliseconds.
    static constexpr std::size_t kLoadSlice = 256;
    // Changed messages are reloaded for at most this long in one dispatcher call.
    static constexpr std::chrono::milliseconds kReloadTime{10};

    static void *s_pvSwigType;

private:
    struct RowSource {
        std::unique_ptr<platform::pim::ContentsTable> table;
        bool inReceiveFolder = false;
    };
    struct Batch {
        std::vector<RowSource> sources; // read first, in order
        std::vector<std::shared_ptr<MailMessage>> messages;
        std::size_t loaded = 0;
    };
    // False once the batch's sources are all read.
    bool ReadRowSlice(Batch &batch);

    void PostLoad(const std::shared_ptr<Batch> &batch);
    void LoadSlice(const std::shared_ptr<Batch> &batch);
    // A notification for the message while batches load: it may be in one.
    void NoteWhileLoading(const MessageID &id);
    void InsertMessage(const std::shared_ptr<MailMessage> &message);
    // Places loaded messages where one at a time would have, announcing each run
    // of them in the new order as one change.
    // `matched`: the condition was already checked on each.
    void InsertMessages(const std::vector<std::shared_ptr<MailMessage>> &messages, bool matched);
    // Those that match (or all when `matched`) and are not listed yet, each once.
    std::vector<std::shared_ptr<MailMessage>> NewMatches(const std::vector<std::shared_ptr<MailMessage>> &messages,
                                                         bool matched) const;
    void ProcessPending(lodrin::timer *, lodrin::LuaObjectRef);
    void OnObjectCreated(const MessageID &id, const MessageID &parent);
    void OnObjectDeleted(const MessageID &id);
    void OnObjectModified(const MessageID &id);
    // Reloads up to kLoadSlice of the changed messages, then posts itself again.
    void PostReload();
    void ReloadSlice();
    // The position of the listed message with that key, or -1; the index behind it
    // is made again (at most once per `rebuilt`) when it misses.
    int IndexOf(const std::string &key, bool &rebuilt);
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
    std::shared_ptr<MailStore> m_store;
    boost::intrusive_ptr<MailAdviseSink> m_sink;
    std::vector<MessageID> m_folders;
    std::uint32_t m_dispatchId = 0;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    // Batches queued and not placed yet, and the messages notified meanwhile.
    int m_loading = 0;
    std::unordered_set<std::string> m_touched;
    // Left by QueueRows for the next batch.
    std::vector<RowSource> m_rowSources;
    // Changed messages waiting to be reloaded, each once, in the order told.
    std::deque<MessageID> m_modified;
    std::unordered_set<std::string> m_modifiedKeys;
    std::unordered_map<std::string, std::size_t> m_index;
};

} // namespace Trelin::database
