/*
 * Holds the live result of a query: a list filled a slice at a time on the UI thread and then kept
 * current by the store's notifications. QueueRows and QueueMessages gather a batch, LoadSlice
 * reads and judges it over repeated posted calls, and InsertMessages places it. New arrivals wait
 * for the timer in m_pending and then take the same way, while changes wait in m_modified for
 * ReloadSlice. m_loading counts the batches under way, and m_touched remembers what changed
 * meanwhile, so that LoadSlice can read it again before placing it.
 */
#include "services/messaging/MailQueryResult.h"

#include "foundation/CThreadDispatcher.h"

#include <algorithm>
#include <optional>
#include <chrono>
#include <string>
#include <unordered_set>
#include "services/database/Exception.h"
#include "services/messaging/MailLog.h"

namespace Trelin::database {

void *MailQueryResult::s_pvSwigType = nullptr;

MailQueryResult::MailQueryResult(const boost::intrusive_ptr<Log::IScopedLog> &log)
    : m_timer(lodrin::fixed::FromRaw(kPlacementIntervalRaw)), m_log(log)
{
    m_timer.Stop();
    m_dispatchId = CThreadDispatcher::Current()->NewDispatchId();
    m_timer.Connect(this, &MailQueryResult::ProcessPending);
}

MailQueryResult::~MailQueryResult()
{
    m_timer.Stop();
    if (CThreadDispatcher *ui = CThreadDispatcher::Find())
        ui->CancelAll(m_dispatchId);
    // The database holds the sink too, so it may outlive this result; the handlers have to come
    // off while this object still exists.
    Disconnect();
    m_timer.Disconnect(this, &MailQueryResult::ProcessPending);
}

void MailQueryResult::Disconnect()
{
    if (!m_sink)
        return;
    m_sink->ObjectCreated.Disconnect(this, &MailQueryResult::OnObjectCreated);
    m_sink->ObjectDeleted.Disconnect(this, &MailQueryResult::OnObjectDeleted);
    m_sink->ObjectModified.Disconnect(this, &MailQueryResult::OnObjectModified);
    m_sink->ObjectMoved.Disconnect(this, &MailQueryResult::OnObjectMoved);
}

MailMessage *MailQueryResult::GetMessage(int index)
{
    if (index < 0 || std::size_t(index) >= m_items.size())
        return nullptr;
    MailMessage *message = m_items[std::size_t(index)].get();
    // A failed load is not reported: the message is returned with what it has. The pointer belongs
    // to the list; GetShared gives one that survives removal.
    message->Load(false);
    return message;
}

std::shared_ptr<MailMessage> MailQueryResult::GetShared(int index)
{
    if (!GetMessage(index))
        return nullptr;
    return m_items[std::size_t(index)];
}

void MailQueryResult::AttachStore(std::shared_ptr<MailStore> store, const boost::intrusive_ptr<MailAdviseSink> &sink)
{
    // Comes first, while m_sink is still the old one, or its handlers would stay connected. With a
    // null sink the list is no longer updated by the store.
    Disconnect();
    m_store = std::move(store);
    m_sink = sink;
    if (!m_sink)
        return;
    m_sink->ObjectCreated.Connect(this, &MailQueryResult::OnObjectCreated);
    m_sink->ObjectDeleted.Connect(this, &MailQueryResult::OnObjectDeleted);
    m_sink->ObjectModified.Connect(this, &MailQueryResult::OnObjectModified);
    m_sink->ObjectMoved.Connect(this, &MailQueryResult::OnObjectMoved);
}

void MailQueryResult::AddFolder(const MessageID &folder) { m_folders.push_back(folder); }

void MailQueryResult::QueueMessages(std::vector<std::shared_ptr<MailMessage>> messages)
{
    // With nothing to read no batch starts, and Loaded is not raised.
    if (messages.empty() && m_rowSources.empty())
        return;
    auto batch = std::make_shared<Batch>();
    batch->messages = std::move(messages);
    batch->sources = std::move(m_rowSources);
    m_rowSources.clear();
    ++m_loading;
    PostLoad(batch);
}

void MailQueryResult::QueueRows(std::unique_ptr<platform::pim::ContentsTable> table, bool inReceiveFolder)
{
    if (table)
        m_rowSources.push_back({std::move(table), inReceiveFolder});
}

std::shared_ptr<MailMessage> MailQueryResult::FromRow(const platform::pim::PropRow &row,
                                                      const std::shared_ptr<MailStore> &store)
{
    if (row.empty() || platform::pim::PropType(row[RowEntryId].tag) == platform::pim::PT_ERROR)
        return nullptr;
    auto message = std::make_shared<MailMessage>();
    message->AttachRow(row, store);
    return message;
}

bool MailQueryResult::ReadRowSlice(Batch &batch)
{
    std::vector<platform::pim::PropRow> rows;
    std::size_t read = 0;
    // Rows are counted whether they match or not, so a strict condition cannot stretch a slice.
    // The count is tested before each query, so a slice may overshoot by less than one query's
    // rows.
    while (!batch.sources.empty() && read < kLoadSlice) {
        RowSource &source = batch.sources.front();
        // A failed query ends its table just as an empty one does; the rows already taken stay.
        if (source.table->QueryRows(platform::pim::kMaxRowsPerQuery, rows) != platform::pim::S_OK_ || rows.empty()) {
            batch.sources.erase(batch.sources.begin());
            continue;
        }
        read += rows.size();
        for (const platform::pim::PropRow &row : rows) {
            // Undecided rows are kept, as LoadSlice judges each message again once it is loaded.
            if (m_condition && m_condition->IsMatch(row, source.inReceiveFolder) == NoMatch)
                continue;
            if (auto message = FromRow(row, m_store))
                batch.messages.push_back(std::move(message));
        }
    }
    return !batch.sources.empty();
}

void MailQueryResult::PostLoad(const std::shared_ptr<Batch> &batch)
{
    boost::intrusive_ptr<MailQueryResult> self(this);
    CThreadDispatcher::Current()->Post(m_dispatchId, [self, batch] { self->LoadSlice(batch); });
}

void MailQueryResult::LoadSlice(const std::shared_ptr<Batch> &batch)
{
    // The slice in one read of the store.
    std::optional<platform::pim::MessageSession::Reads> reads;
    if (m_store && m_store->session)
        reads.emplace(*m_store->session);
    // A slice per call, so what the UI thread has to do goes on between them.
    if (ReadRowSlice(*batch)) {
        PostLoad(batch);
        return;
    }
    // With a slice of 50, 120 messages take three calls, ending at 50, 100 and 120. The call that
    // empties the last table goes straight on to the first slice of loading.
    const std::size_t end = std::min(batch->messages.size(), batch->loaded + kLoadSlice);
    for (; batch->loaded < end; ++batch->loaded) {
        auto &message = batch->messages[batch->loaded];
        message->Load(false);
        // Judged here, a slice at a time, not all at once when placed.
        if (m_condition && m_condition->IsMatch(*message) != Match)
            message.reset();
    }
    if (batch->loaded < batch->messages.size()) {
        PostLoad(batch);
        return;
    }
    --m_loading;
    // Loaded before the store said it changed: read again, and left out when gone.
    std::vector<std::shared_ptr<MailMessage>> messages;
    messages.reserve(batch->messages.size());
    // Messages that did not match were reset to empty slots, not erased, which kept batch->loaded
    // a valid position while loading went on.
    for (auto &message : batch->messages) {
        if (!message)
            continue;
        if (!m_touched.empty() && m_touched.count(IdKey(message->GetID())) &&
            (!message->Load(true) || (m_condition && m_condition->IsMatch(*message) != Match)))
            continue;
        messages.push_back(std::move(message));
    }
    // Kept while another batch is loading, as that one may hold messages touched earlier.
    if (m_loading == 0)
        m_touched.clear();
    reads.reset(); // the listeners may write
    InsertMessages(messages, true);
    // Tested again after placing: a listener that queued another batch puts Loaded off until that
    // one is done.
    if (m_loading == 0)
        Loaded.invoke();
}

void MailQueryResult::NoteWhileLoading(const MessageID &id)
{
    if (m_loading > 0)
        m_touched.insert(IdKey(id));
}

std::string MailQueryResult::IdKey(const MessageID &id)
{
    const auto &bytes = id.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::shared_ptr<MailMessage>> MailQueryResult::NewMatches(
    const std::vector<std::shared_ptr<MailMessage>> &messages, bool matched) const
{
    // Identifiers are equal when their bytes are (the session's comparison); an
    // empty one equals none.
    std::unordered_set<std::string> listed;
    for (const auto &item : m_items)
        listed.insert(IdKey(item->GetID()));
    std::vector<std::shared_ptr<MailMessage>> matches;
    for (const auto &message : messages) {
        if (!matched && m_condition && m_condition->IsMatch(*message) != Match)
            continue;
        // Adding the key as it is tested also drops a message that comes twice in the same batch.
        if (!message->GetID().IsEmpty() && !listed.insert(IdKey(message->GetID())).second)
            continue;
        matches.push_back(message);
    }
    return matches;
}

// matched tells that the condition already held, which spares a second test; messages placed one
// at a time are tested again all the same.
void MailQueryResult::InsertMessages(const std::vector<std::shared_ptr<MailMessage>> &messages, bool matched)
{
    // A list in no order of its own (two folders read one after the other) is
    // placed into one message at a time, as it always was.
    if (messages.size() == 1 || (m_sort && !m_ordered && !m_items.empty())) {
        for (const auto &message : messages)
            InsertMessage(message);
        return;
    }
    std::vector<std::shared_ptr<MailMessage>> added = NewMatches(messages, matched);
    if (added.empty())
        return;
    const std::size_t before = m_items.size();
    if (!m_sort) {
        m_items.insert(m_items.end(), added.begin(), added.end());
        ItemsAdded.invoke(int(before), int(added.size()));
        return;
    }
    // Placed as one at a time would place them, by one sort and one merge: a sort
    // order compares keys either strictly (a new message goes after equal ones)
    // or not (it goes before them, so later ones come first).
    const MailSortBy::Pass pass(*m_sort);
    const auto compare = [this](const std::shared_ptr<MailMessage> &a, const std::shared_ptr<MailMessage> &b) {
        return m_sort->Compare(*a, *b);
    };
    // An item that compares before itself shows a non-strict order. Two equal new ones A, B placed
    // singly would then end as B, A, and reversing before a stable sort gives that same result.
    if (compare(added.front(), added.front()))
        std::reverse(added.begin(), added.end());
    // stable_sort needs a strict order; testing both directions makes equal keys equal even when
    // the comparison is non-strict.
    std::stable_sort(added.begin(), added.end(), [&](const auto &a, const auto &b) {
        return compare(a, b) && !compare(b, a);
    });
    std::vector<std::shared_ptr<MailMessage>> merged;
    merged.reserve(before + added.size());
    std::vector<std::pair<std::size_t, std::size_t>> runs; // (start, count) in the merged list
    // Listed 10, 30 and new 5, 20, 25: 5 opens run (0, 1); 20 goes after 10 and opens a run at 2,
    // which 25 joins, giving (2, 2) and the list 5, 10, 20, 25, 30. As the new ones are sorted,
    // each search can start where the last one ended.
    auto listed = m_items.begin();
    for (const auto &message : added) {
        // The listed ones the new message goes after, found by halving what is left.
        const auto at = std::partition_point(listed, m_items.end(), [&](const auto &item) { return !compare(message, item); });
        if (at != listed || runs.empty())
            runs.emplace_back(merged.size() + std::size_t(at - listed), 0);
        merged.insert(merged.end(), listed, at);
        listed = at;
        merged.push_back(message);
        ++runs.back().second;
    }
    merged.insert(merged.end(), listed, m_items.end());
    m_items = std::move(merged);
    // The starts are places in the finished list and rise, so a listener that applies the runs in
    // turn ends with the same list.
    for (const auto &[start, count] : runs)
        ItemsAdded.invoke(int(start), int(count));
}

void MailQueryResult::InsertMessage(const std::shared_ptr<MailMessage> &message)
{
    if (m_condition && m_condition->IsMatch(*message) != Match)
        return;
    // A message that arrived while the query read its folders is both in what it
    // read and in a notification queued meanwhile: it is placed once.
    if (Find(message->GetID()) >= 0)
        return;
    std::size_t position = m_items.size();
    if (m_sort && !m_items.empty()) {
        const MailSortBy::Pass pass(*m_sort);
        const auto before = [&](const std::shared_ptr<MailMessage> &item) { return !m_sort->Compare(*message, *item); };
        if (m_ordered) {
            // The list is in the order the comparison follows: the first item the
            // new message goes before is found by halving.
            position = std::size_t(std::partition_point(m_items.begin(), m_items.end(), before) - m_items.begin());
        } else {
            // In a list without that order halving could miss the place, so the first item the
            // message goes before is searched from the start.
            position = std::size_t(std::find_if_not(m_items.begin(), m_items.end(), before) - m_items.begin());
        }
    }
    m_items.insert(m_items.begin() + std::ptrdiff_t(position), message);
    ItemsAdded.invoke(int(position), 1);
}

void MailQueryResult::ProcessPending(lodrin::timer *, lodrin::LuaObjectRef)
{
    // What arrived together is placed together.
    std::vector<std::shared_ptr<MailMessage>> ready;
    while (!m_pending.empty()) {
        std::shared_ptr<MailMessage> message = m_pending.front();
        if (message->Load(false)) {
            ready.push_back(message);
            m_pending.pop_front();
            m_retries = 0;
            continue;
        }
        // Failures 1 to 4 try the same message again at once; the fifth hands it on unloaded, and
        // LoadSlice tries it once more.
        if (++m_retries <= 4)
            continue;
        ready.push_back(message);
        m_pending.pop_front();
        m_retries = 0;
    }
    m_timer.Stop();
    QueueMessages(std::move(ready));
}

bool MailQueryResult::Same(const MessageID &a, const MessageID &b) const
{
    std::uint32_t result = 0;
    return m_store && m_store->session &&
           m_store->session->CompareEntryIDs(a.Bytes(), b.Bytes(), result) == platform::pim::S_OK_ && result == 1;
}

int MailQueryResult::Find(const MessageID &id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (Same(m_items[i]->GetID(), id))
            return int(i);
    return -1;
}

void MailQueryResult::AddPending(const MessageID &id)
{
    auto message = std::make_shared<MailMessage>();
    message->Attach(id, m_store);
    m_pending.push_back(std::move(message));
    m_timer.Start();
}

void MailQueryResult::OnObjectCreated(const MessageID &id, const MessageID &parent)
{
    WriteLog(m_log, 1, u"Notification received: message created on the backend.");
    for (const MessageID &folder : m_folders) {
        if (Same(folder, parent)) {
            // The condition is judged only later, in LoadSlice, so MessageCreated is raised before
            // the message is listed and also for one the condition then refuses.
            AddPending(id);
            MessageCreated.invoke(id);
        }
    }
}

void MailQueryResult::OnObjectDeleted(const MessageID &id)
{
    WriteLog(m_log, 1, u"Notification received: message deleted on the backend.");
    // Done before the search, because a message still in a loading batch is not listed yet.
    NoteWhileLoading(id);
    const int index = Find(id);
    if (index < 0)
        return;
    WriteLog(m_log, 1, u"Found deleted message.");
    // Raised while the message is still listed, with the index already taken: a listener here must
    // not change the list, or the wrong item is erased.
    MessageDeleted.invoke(id);
    m_items.erase(m_items.begin() + index);
    ItemsRemoved.invoke(index, 1);
}

void MailQueryResult::OnObjectModified(const MessageID &id)
{
    WriteLog(m_log, 1, u"Notification received: message changed on the backend.");
    NoteWhileLoading(id);
    // Reloaded a slice at a time: one write may change thousands of messages (a
    // conversation marked read), each a read of the store.
    if (!m_modifiedKeys.insert(IdKey(id)).second)
        return;
    m_modified.push_back(id);
    // A longer queue already has a slice posted that will reach this message.
    if (m_modified.size() == 1)
        PostReload();
}

void MailQueryResult::PostReload()
{
    boost::intrusive_ptr<MailQueryResult> self(this);
    CThreadDispatcher::Current()->Post(m_dispatchId, [self] { self->ReloadSlice(); });
}

// Finds a listed message by its key, or gives -1. The index is not kept up as the list changes, so
// a hit is checked against the item at that place, and a stale or missing entry has the index
// rebuilt. The caller resets rebuilt for each slice, so a run of unlisted messages costs one
// rebuild a slice and not one each.
int MailQueryResult::IndexOf(const std::string &key, bool &rebuilt)
{
    for (;;) {
        const auto found = m_index.find(key);
        if (found != m_index.end() && found->second < m_items.size() && IdKey(m_items[found->second]->GetID()) == key)
            return int(found->second);
        // The list changed since the index was made, or the message is not listed:
        // made again at most once a slice.
        if (rebuilt)
            return -1;
        rebuilt = true;
        m_index.clear();
        m_index.reserve(m_items.size());
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_index.emplace(IdKey(m_items[i]->GetID()), i);
    }
}

void MailQueryResult::ReloadSlice()
{
    // Bounded by time as well as by count: each reload is a read of the store, and
    // a busy machine makes a slice of them outlast a frame.
    const auto until = std::chrono::steady_clock::now() + kReloadTime;
    bool rebuilt = false;
    std::size_t reloaded = 0;
    // The clock is read at every sixteenth reload: time that runs out during the 20th lets the
    // slice go on to 32, unless kLoadSlice or an empty queue ends it sooner.
    while (!m_modified.empty() && reloaded < kLoadSlice &&
           (reloaded % 16 != 0 || std::chrono::steady_clock::now() < until)) {
        const MessageID id = m_modified.front();
        m_modified.pop_front();
        const std::string key = IdKey(id);
        // Removed before the reload, so a change notified from here on is queued again.
        m_modifiedKeys.erase(key);
        const int index = IndexOf(key, rebuilt);
        if (index < 0)
            continue;
        ++reloaded;
        WriteLog(m_log, 0, u"Notifying listview of change.");
        // The item keeps its place whatever the new values are, and is reported as replaced even
        // when the read fails.
        m_items[std::size_t(index)]->Load(true);
        WriteLog(m_log, 0, u"Fetched data.");
        ItemsReplaced.invoke(index, 1);
        WriteLog(m_log, 0, u"Made items replaced call.");
        MessageChanged.invoke(id);
    }
    if (!m_modified.empty())
        PostReload();
    else
        m_index.clear();
}

// Treats a move by which of its ends are folders of this query: if only the new one is, the
// message is added as if created; if only the old one is, it is removed; otherwise a listed
// message just takes its new identifier.
void MailQueryResult::OnObjectMoved(const MessageID &id, const MessageID &parent, const MessageID &oldId,
                                    const MessageID &oldParent)
{
    WriteLog(m_log, 1, u"Notification received: message moved on the backend.");
    // A batch still loading holds the message under its old identifier.
    NoteWhileLoading(oldId);
    if (!m_folders.empty()) {
        bool oldFound = false;
        bool newFound = false;
        for (const MessageID &folder : m_folders) {
            if (!oldFound && !oldParent.IsEmpty() && Same(folder, oldParent)) {
                oldFound = true;
                WriteLog(m_log, 0, u"Previous folder is part of selected query.");
            }
            if (!newFound && !parent.IsEmpty() && Same(folder, parent)) {
                newFound = true;
                WriteLog(m_log, 0, u"New folder is part of selected query.");
            }
            if (oldFound && newFound)
                break;
        }
        if (newFound && !oldFound) {
            WriteLog(m_log, 0, u"Adding moved message to the query.");
            AddPending(id);
            MessageMoved.invoke(id);
            return;
        }
        if (oldFound && !newFound) {
            const int index = Find(oldId);
            if (index < 0)
                return;
            WriteLog(m_log, 1, u"Found moved message. Removing message from the query");
            MessageMoved.invoke(id);
            m_items.erase(m_items.begin() + index);
            ItemsRemoved.invoke(index, 1);
            return;
        }
    }
    if (Same(id, oldId))
        return;
    const int index = Find(oldId);
    if (index < 0)
        return;
    WriteLog(m_log, 1, u"Found moved message. Updating ID to new ID");
    // Attach clears the loaded mark, so the next getter reads the message under the new
    // identifier.
    m_items[std::size_t(index)]->Attach(id, m_store);
    ItemsReplaced.invoke(index, 1);
    WriteLog(m_log, 0, u"Made items replaced call.");
    MessageMoved.invoke(id);
}

} // namespace Trelin::database
