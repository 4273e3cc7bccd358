#include "platform/pim/MessageStore.h"

#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/pim/MessageNetwork.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace platform::pim {

using namespace messagedb;

namespace {

// In file-time units, for the sessions that deliver a send its process left behind.
constexpr std::int64_t kSendDelay = MessageNetwork::kSendDelayNanoseconds / 100;

PropValue Missing(std::uint32_t tag) { return {ErrorTag(tag), {}}; }
PropValue Text(std::uint32_t tag, std::u16string_view text) { return {tag, PropertyValue::Text(std::u16string(text))}; }
PropValue Integer(std::uint32_t tag, std::int64_t v) { return {tag, PropertyValue::Integer(v)}; }
PropValue Bytes(std::uint32_t tag, const EntryId &id) { return {tag, PropertyValue::Bytes(id)}; }

// The column a contents table sorts by for a tag, or null.
const char *SortColumn(std::uint32_t tag)
{
    switch (tag) {
    case PR_MESSAGE_DELIVERY_TIME: return "delivery";
    case PR_SENDER_NAME_W: return "sender";
    case PR_SUBJECT_W: return "subject";
    case PR_CONTENT_LENGTH: return "size";
    default: return nullptr;
    }
}

// The columns FillMessageProps reads, in its order.
constexpr const char *kMessageColumns = "class, sender, sender_address, subject, delivery, size, flags, status";

// The asked values of a message from a statement's row of kMessageColumns.
void FillMessageProps(const Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    out.clear();
    out.reserve(tags.size());
    for (const std::uint32_t tag : tags) {
        auto text = [&](int c) { return s.IsNull(c) ? Missing(tag) : Text(tag, s.Text(c)); };
        auto number = [&](int c) { return s.IsNull(c) ? Missing(tag) : Integer(tag, s.Int(c)); };
        switch (tag) {
        case PR_ENTRYID: out.push_back(Bytes(tag, MakeId(Kind::Message, row))); break;
        case PR_MESSAGE_CLASS_W: out.push_back(text(0)); break;
        case PR_SENDER_NAME_W: out.push_back(text(1)); break;
        case PR_SENDER_EMAIL_ADDRESS_W: out.push_back(text(2)); break;
        case PR_SUBJECT_W: out.push_back(text(3)); break;
        case PR_MESSAGE_DELIVERY_TIME: out.push_back(number(4)); break;
        case PR_CONTENT_LENGTH: out.push_back(number(5)); break;
        case PR_MESSAGE_FLAGS: out.push_back(number(6)); break;
        case PR_MSG_STATUS: out.push_back(number(7)); break;
        default: out.push_back(Missing(tag)); break;
        }
    }
}

// `s` selects kMessageColumns of the message `?`; it is reset after.
bool ReadMessageProps(Statement &s, std::int64_t row, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    s.Bind(1, row);
    const bool found = s.Step();
    if (found)
        FillMessageProps(s, row, tags, out);
    s.Reset();
    return found;
}

// For one call: the connection waits for another writer's lock as long as the
// store's busy time-out (the store opens with 5 s), but no longer than a stop asks.
// The connection's own time-out is back afterwards.
class StoppableBusyWait {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    StoppableBusyWait(sqlite3 *db, std::stop_token stop)
        : m_db(db), m_stop(std::move(stop)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs))
    {
        if (m_stop.stop_possible())
            sqlite3_busy_handler(m_db, &StoppableBusyWait::OnBusy, this);
    }
    ~StoppableBusyWait()
    {
        if (m_stop.stop_possible())
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    StoppableBusyWait(const StoppableBusyWait &) = delete;
    StoppableBusyWait &operator=(const StoppableBusyWait &) = delete;

private:
    static int OnBusy(void *self, int)
    {
        const auto *wait = static_cast<const StoppableBusyWait *>(self);
        if (wait->m_stop.stop_requested() || std::chrono::steady_clock::now() >= wait->m_deadline)
            return 0;
        // Short: the stop is seen within this.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }

    sqlite3 *m_db;
    std::stop_token m_stop;
    std::chrono::steady_clock::time_point m_deadline;
};

class FolderContents final : public ContentsTable {
public:
    FolderContents(sqlite3 *db, std::mutex &mutex, std::int64_t folder) : m_db(db), m_mutex(mutex), m_folder(folder)
    {
        Load(nullptr, false);
    }

    std::int32_t SortTable(std::uint32_t tag, bool descending) override
    {
        Load(SortColumn(tag), descending);
        return S_OK_;
    }
    std::int32_t SetColumns(const std::vector<std::uint32_t> &tags) override
    {
        m_columns = tags;
        DropPage();
        return S_OK_;
    }
    std::int32_t GetRowCount(std::uint32_t &count) override
    {
        count = std::uint32_t(m_rows.size() - m_next);
        return S_OK_;
    }
    std::int32_t QueryRows(std::uint32_t count, std::vector<PropRow> &rows) override
    {
        rows.clear();
        if (count > kMaxRowsPerQuery)
            count = kMaxRowsPerQuery;
        while (rows.size() < count && m_next < m_rows.size()) {
            if (m_pageNext == m_page.size())
                ReadPage();
            rows.push_back(std::move(m_page[m_pageNext++]));
            ++m_next;
        }
        return S_OK_;
    }

private:
    void Load(const char *column, bool descending)
    {
        std::string sql = "SELECT id FROM messages WHERE folder = ? AND queued = 0 ORDER BY ";
        if (column) {
            sql += column;
            // Equal keys stay in table order.
            sql += descending ? " DESC, id ASC" : " ASC, id ASC";
        } else {
            sql += "id";
        }
        std::lock_guard lock(m_mutex);
        Statement s(m_db, sql);
        s.Bind(1, m_folder);
        m_rows.clear();
        while (s.Step())
            m_rows.push_back(s.Int(0));
        m_next = 0;
        DropPage();
    }

    void DropPage()
    {
        m_page.clear();
        m_pageNext = 0;
    }

    // The values of the next rows of the snapshot, read by one statement: a row per
    // query took a lock of the file per row, seconds for a large folder.
    void ReadPage()
    {
        const std::size_t first = m_next;
        const std::size_t count = std::min(kPageRows, m_rows.size() - first);
        std::lock_guard lock(m_mutex);
        std::string sql = std::string("SELECT ") + kMessageColumns + ", id FROM messages WHERE id IN (?";
        for (std::size_t i = 1; i < count; ++i)
            sql += ", ?";
        sql += ")";
        Statement s(m_db, sql);
        for (std::size_t i = 0; i < count; ++i)
            s.Bind(int(i) + 1, m_rows[first + i]);
        std::unordered_map<std::int64_t, std::size_t> at;
        at.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            at.emplace(m_rows[first + i], i);
        m_page.assign(count, PropRow());
        std::vector<bool> found(count, false);
        while (s.Step()) {
            const auto where = at.find(s.Int(8));
            if (where == at.end())
                continue;
            FillMessageProps(s, where->first, m_columns, m_page[where->second]);
            found[where->second] = true;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (found[i])
                continue;
            // Deleted since the snapshot: the identifier alone.
            for (const std::uint32_t tag : m_columns)
                m_page[i].push_back(tag == PR_ENTRYID ? Bytes(tag, MakeId(Kind::Message, m_rows[first + i])) : Missing(tag));
        }
        m_pageNext = 0;
    }

    static constexpr std::size_t kPageRows = 256;

    sqlite3 *m_db;
    std::mutex &m_mutex;
    std::int64_t m_folder;
    std::vector<std::int64_t> m_rows;
    std::size_t m_next = 0;
    std::vector<std::uint32_t> m_columns{PR_ENTRYID};
    // Rows from m_next on, read ahead; taken from m_pageNext.
    std::vector<PropRow> m_page;
    std::size_t m_pageNext = 0;
};

} // namespace

struct MessageSession::Impl {
    struct Watch {
        std::int64_t store;
        std::uint32_t mask;
        AdviseCallback callback;
    };

    ~Impl()
    {
        // The watch's thread is gone before the connection it may be reading with.
        watch.reset();
        // A connection closes only once its statements are finalised.
        messageExists.reset();
        messageProps.reset();
        recipients.reset();
        sqlite3_close(db);
    }

    // The kept statement, prepared on first use (and again while preparing fails).
    Statement &Kept(std::optional<Statement> &kept, std::string_view sql)
    {
        if (!kept || !*kept)
            kept.emplace(db, sql);
        return *kept;
    }

    // On the watch's thread, after another connection committed.
    void ReadChanges(sqlite3 *own);

    std::string root; // the device root the session's store is in
    sqlite3 *db = nullptr;
    std::mutex dbMutex;
    std::recursive_mutex watchMutex;
    std::map<std::uint32_t, Watch> watches;
    std::uint32_t nextConnection = 1;
    std::unique_ptr<ChangeWatch> watch;
    std::int64_t last = 0; // the last change read; the watch's thread only, once started
    // What loading a message runs, prepared once for the session: a long list loads
    // its messages by the thousand, and preparing each statement again cost more
    // than running it. Each use resets it (one left on a row would hold a read
    // open). Under dbMutex.
    std::optional<Statement> messageExists;
    std::optional<Statement> messageProps;
    std::optional<Statement> recipients;
};

void MessageSession::Impl::ReadChanges(sqlite3 *own)
{
    DeliverDueSends(own);
    for (;;) {
        std::vector<std::pair<std::int64_t, StoreNotification>> changes;
        {
            Statement s(own, "SELECT seq, type, store, entry, parent, old_entry, old_parent FROM changes WHERE seq > ?"
                             " ORDER BY seq LIMIT 1000");
            s.Bind(1, last);
            while (s.Step()) {
                last = s.Int(0);
                StoreNotification n;
                n.type = std::uint32_t(s.Int(1));
                n.entry = MakeId(Kind::Message, s.Int(3));
                if (s.Int(4))
                    n.parent = MakeId(Kind::Folder, s.Int(4));
                if (s.Int(5))
                    n.oldEntry = MakeId(Kind::Message, s.Int(5));
                if (s.Int(6))
                    n.oldParent = MakeId(Kind::Folder, s.Int(6));
                changes.emplace_back(s.Int(2), std::move(n));
            }
        }
        if (changes.empty())
            return;
        {
            std::lock_guard lock(watchMutex);
            for (auto &[id, w] : watches) {
                std::vector<StoreNotification> batch;
                for (const auto &[store, n] : changes)
                    if (store == w.store && (n.type & w.mask))
                        batch.push_back(n);
                if (!batch.empty())
                    w.callback(batch);
            }
        }
        if (changes.size() < 1000)
            return;
    }
}

MessageSession::MessageSession(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

MessageSession::~MessageSession() = default;

std::unique_ptr<MessageSession> MessageSession::Logon(std::string &error)
{
    std::string root = fs::DeviceRoot();
    sqlite3 *db = Open(root, error);
    if (!db)
        return nullptr;
    // Sends whose process ended before they arrived.
    DeliverDueSends(db);
    auto impl = std::make_unique<Impl>();
    impl->root = std::move(root);
    impl->db = db;
    return std::unique_ptr<MessageSession>(new MessageSession(std::move(impl)));
}

std::int32_t MessageSession::GetStoresTable(const std::vector<std::uint32_t> &columns, std::vector<PropRow> &rows)
{
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db, "SELECT id, name, provider FROM stores ORDER BY id");
    if (!s)
        return MAPI_E_CALL_FAILED;
    rows.clear();
    while (s.Step()) {
        PropRow row;
        for (const std::uint32_t tag : columns) {
            if (tag == PR_DISPLAY_NAME_W)
                row.push_back(Text(tag, s.Text(1)));
            else if (tag == PR_ENTRYID)
                row.push_back(Bytes(tag, MakeId(Kind::Store, s.Int(0))));
            else if (tag == PR_TRANSPORT_PROVIDER_W && !s.IsNull(2))
                row.push_back(Text(tag, s.Text(2)));
            else
                row.push_back(Missing(tag));
        }
        rows.push_back(std::move(row));
    }
    return S_OK_;
}

std::int32_t MessageSession::CompareEntryIDs(const EntryId &first, const EntryId &second, std::uint32_t &result)
{
    if (first.empty() || second.empty())
        return MAPI_E_INVALID_ENTRYID;
    result = first == second ? 1 : 0;
    return S_OK_;
}

namespace {

bool RowExists(sqlite3 *db, const char *sql, std::int64_t row)
{
    Statement s(db, sql);
    s.Bind(1, row);
    return s.Step();
}

// `s` selects the row `?`; it is reset after.
bool RowExists(Statement &s, std::int64_t row)
{
    s.Bind(1, row);
    const bool found = s.Step();
    s.Reset();
    return found;
}

constexpr char kMessageExists[] = "SELECT 1 FROM messages WHERE id = ?";

} // namespace

std::int32_t MessageSession::OpenStore(const EntryId &store)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    return RowExists(m_impl->db, "SELECT 1 FROM stores WHERE id = ?", row) ? S_OK_ : MAPI_E_NOT_FOUND;
}

std::int32_t MessageSession::GetReceiveFolder(const EntryId &store, EntryId &folder)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    std::lock_guard lock(m_impl->dbMutex);
    const std::int64_t inbox = row ? FolderOf(m_impl->db, row, FolderRole::Inbox) : 0;
    if (!inbox)
        return MAPI_E_NOT_FOUND;
    folder = MakeId(Kind::Folder, inbox);
    return S_OK_;
}

std::int32_t MessageSession::GetStoreProps(const EntryId &store, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db, "SELECT name FROM stores WHERE id = ?");
    s.Bind(1, row);
    if (!row || !s.Step())
        return MAPI_E_NOT_FOUND;
    out.clear();
    for (const std::uint32_t tag : tags) {
        std::int64_t folder = 0;
        if (tag == PR_DISPLAY_NAME_W) {
            out.push_back(Text(tag, s.Text(0)));
            continue;
        }
        if (tag == PR_IPM_SENTMAIL_ENTRYID)
            folder = FolderOf(m_impl->db, row, FolderRole::Sent);
        else if (tag == PR_OUTGOING_FOLDER_ENTRYID)
            folder = FolderOf(m_impl->db, row, FolderRole::Outgoing);
        out.push_back(folder ? Bytes(tag, MakeId(Kind::Folder, folder)) : Missing(tag));
    }
    return S_OK_;
}

std::int32_t MessageSession::OpenFolder(const EntryId &folder)
{
    const std::int64_t row = ParseId(folder, Kind::Folder);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    return RowExists(m_impl->db, "SELECT 1 FROM folders WHERE id = ?", row) ? S_OK_ : MAPI_E_NOT_FOUND;
}

std::int32_t MessageSession::GetFolderProps(const EntryId &folder, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    const std::int64_t row = ParseId(folder, Kind::Folder);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row || !RowExists(m_impl->db, "SELECT 1 FROM folders WHERE id = ?", row))
        return MAPI_E_NOT_FOUND;
    out.clear();
    for (const std::uint32_t tag : tags) {
        if (tag == PR_ENTRYID) {
            out.push_back(Bytes(tag, folder));
        } else if (tag == PR_CONTENT_UNREAD) {
            Statement s(m_impl->db, "SELECT count(*) FROM messages WHERE folder = ? AND (flags & 1) = 0 AND queued = 0");
            s.Bind(1, row);
            out.push_back(s.Step() ? Integer(tag, s.Int(0)) : Missing(tag));
        } else {
            out.push_back(Missing(tag));
        }
    }
    return S_OK_;
}

std::int32_t MessageSession::GetContentsTable(const EntryId &folder, std::unique_ptr<ContentsTable> &table)
{
    const std::int64_t row = ParseId(folder, Kind::Folder);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    table = std::make_unique<FolderContents>(m_impl->db, m_impl->dbMutex, row);
    return S_OK_;
}

std::int32_t MessageSession::OpenMessage(const EntryId &message)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    return RowExists(m_impl->Kept(m_impl->messageExists, kMessageExists), row) ? S_OK_ : MAPI_E_NOT_FOUND;
}

std::int32_t MessageSession::GetMessageProps(const EntryId &message, const std::vector<std::uint32_t> &tags, PropRow &out)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    Statement &s =
        m_impl->Kept(m_impl->messageProps, std::string("SELECT ") + kMessageColumns + " FROM messages WHERE id = ?");
    return ReadMessageProps(s, row, tags, out) ? S_OK_ : MAPI_E_NOT_FOUND;
}

std::int32_t MessageSession::GetRecipients(const EntryId &message, std::vector<PropRow> &rows)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row || !RowExists(m_impl->Kept(m_impl->messageExists, kMessageExists), row))
        return MAPI_E_NOT_FOUND;
    Statement &s = m_impl->Kept(
        m_impl->recipients, "SELECT type, name, addrtype, address FROM recipients WHERE message = ? ORDER BY rowid");
    s.Bind(1, row);
    rows.clear();
    while (s.Step()) {
        PropRow r;
        r.push_back(s.IsNull(0) ? Missing(PR_RECIPIENT_TYPE) : Integer(PR_RECIPIENT_TYPE, s.Int(0)));
        r.push_back(s.IsNull(1) ? Missing(PR_DISPLAY_NAME_W) : Text(PR_DISPLAY_NAME_W, s.Text(1)));
        r.push_back(s.IsNull(2) ? Missing(PR_ADDRTYPE_W) : Text(PR_ADDRTYPE_W, s.Text(2)));
        r.push_back(s.IsNull(3) ? Missing(PR_EMAIL_ADDRESS_W) : Text(PR_EMAIL_ADDRESS_W, s.Text(3)));
        rows.push_back(std::move(r));
    }
    s.Reset();
    return rows.empty() ? MAPI_E_NO_RECIPIENTS : S_OK_;
}

std::int32_t MessageSession::ReadBody(const EntryId &message, std::uint32_t tag, std::string &bytes)
{
    const char *column = tag == PR_MIME_TEXT ? "mime" : tag == PR_BODY_A ? "body" : tag == PR_BODY_HTML_A ? "html" : nullptr;
    const std::int64_t row = ParseId(message, Kind::Message);
    if (!column || !row)
        return E_INVALIDARG_;
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db, std::string("SELECT ") + column + " FROM messages WHERE id = ?");
    s.Bind(1, row);
    if (!s.Step() || s.IsNull(0))
        return MAPI_E_NOT_FOUND;
    bytes = s.Blob(0);
    return S_OK_;
}

std::int32_t MessageSession::ReadBodyInBlocks(const EntryId &message, std::uint32_t tag, const BodyBlock &block)
{
    const char *column = tag == PR_MIME_TEXT     ? "mime"
                         : tag == PR_BODY_A      ? "body"
                         : tag == PR_BODY_HTML_A ? "html"
                                                 : nullptr;
    const std::int64_t row = ParseId(message, Kind::Message);
    if (!column || !row)
        return E_INVALIDARG_;
    std::lock_guard lock(m_impl->dbMutex);
    // Refused for a missing row or value (a null one), as ReadBody answers.
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(m_impl->db, "main", "messages", column, row, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return MAPI_E_NOT_FOUND;
    }
    // Small enough to stay in the cache while the reader takes it.
    constexpr int kBlock = 64 * 1024;
    const int total = sqlite3_blob_bytes(blob);
    std::unique_ptr<char[]> buffer(new char[std::size_t(std::min(total, kBlock))]);
    std::int32_t rc = S_OK_;
    for (int at = 0; at < total;) {
        const int n = std::min(kBlock, total - at);
        if (sqlite3_blob_read(blob, buffer.get(), n, at) != SQLITE_OK) {
            rc = MAPI_E_NOT_FOUND;
            break;
        }
        block(std::string_view(buffer.get(), std::size_t(n)), std::size_t(total));
        at += n;
    }
    sqlite3_blob_close(blob);
    return rc;
}

std::int32_t MessageSession::SetMessageProps(const EntryId &message, const PropRow &values)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    Write write(db);
    Statement where(db, "SELECT store, folder FROM messages WHERE id = ?");
    where.Bind(1, row);
    if (!write.Begun() || !where.Step())
        return MAPI_E_NOT_FOUND;
    bool ok = true;
    for (const PropValue &v : values) {
        const char *column = v.tag == PR_MESSAGE_FLAGS ? "flags"
                             : v.tag == PR_MSG_STATUS  ? "status"
                             : v.tag == PR_SUBJECT_W   ? "subject"
                             : v.tag == PR_BODY_A      ? "body"
                                                       : nullptr;
        if (!column)
            return E_INVALIDARG_;
        Statement update(db, std::string("UPDATE messages SET ") + column + " = ? WHERE id = ?");
        if (v.tag == PR_BODY_A) {
            // Bodies are kept as the bytes a reader takes them in (UTF-8 for a plain one).
            const std::string bytes = text::ToUtf8(v.value.text);
            update.BindBlob(1, bytes.data(), bytes.size());
        } else if (v.value.kind == PropertyValue::Kind::Text)
            update.Bind(1, std::u16string_view(v.value.text));
        else
            update.Bind(1, v.value.integer);
        ok = ok && update.Bind(2, row).Run();
    }
    write.LogChange(fnevObjectModified, where.Int(0), row, where.Int(1));
    return write.Commit(ok) ? S_OK_ : MAPI_E_CALL_FAILED;
}

std::int32_t MessageSession::MarkRead(const std::vector<EntryId> &messages, std::uint32_t &marked, std::stop_token stop)
{
    marked = 0;
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    const StoppableBusyWait busy(db, stop);
    Write write(db);
    if (!write.Begun())
        return stop.stop_requested() ? MAPI_E_USER_CANCEL : MAPI_E_CALL_FAILED;
    Statement unread(db, "SELECT store, folder FROM messages WHERE id = ? AND (flags & 1) = 0");
    Statement mark(db, "UPDATE messages SET flags = flags | 1 WHERE id = ?");
    bool ok = true;
    std::uint32_t changed = 0;
    for (const EntryId &message : messages) {
        if (stop.stop_requested())
            return MAPI_E_USER_CANCEL; // rolled back as the write goes
        const std::int64_t row = ParseId(message, Kind::Message);
        if (!row)
            continue;
        unread.Reset();
        if (!unread.Bind(1, row).Step()) {
            ok = ok && !unread.Failed();
            continue;
        }
        const std::int64_t store = unread.Int(0);
        const std::int64_t folder = unread.Int(1);
        mark.Reset();
        ok = ok && mark.Bind(1, row).Run();
        write.LogChange(fnevObjectModified, store, row, folder);
        ++changed;
    }
    if (changed == 0)
        return ok ? S_OK_ : MAPI_E_CALL_FAILED; // nothing to commit or publish
    if (!write.Commit(ok))
        return MAPI_E_CALL_FAILED;
    marked = changed;
    return S_OK_;
}

std::int32_t MessageSession::DeleteMessage(const EntryId &folder, const EntryId &message)
{
    const std::int64_t folderRow = ParseId(folder, Kind::Folder);
    const std::int64_t row = ParseId(message, Kind::Message);
    if (!folderRow)
        return MAPI_E_INVALID_ENTRYID;
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    Write write(db);
    Statement where(db, "SELECT store FROM messages WHERE id = ? AND folder = ? AND queued = 0");
    where.Bind(1, row).Bind(2, folderRow);
    if (!write.Begun())
        return MAPI_E_CALL_FAILED;
    if (!row || !where.Step())
        return MAPI_W_PARTIAL_COMPLETION;
    const bool ok = Statement(db, "DELETE FROM messages WHERE id = ?").Bind(1, row).Run() &&
                    Statement(db, "DELETE FROM recipients WHERE message = ?").Bind(1, row).Run();
    write.LogChange(fnevObjectDeleted, where.Int(0), row, folderRow);
    return write.Commit(ok) ? S_OK_ : MAPI_E_CALL_FAILED;
}

std::int32_t MessageSession::CreateMessage(const EntryId &folder, EntryId &message)
{
    const std::int64_t folderRow = ParseId(folder, Kind::Folder);
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    Statement where(db, "SELECT store FROM folders WHERE id = ?");
    where.Bind(1, folderRow);
    if (!folderRow || !where.Step())
        return MAPI_E_NOT_FOUND;
    Write write(db);
    // Not yet a message anyone lists: it joins the folder when submitted.
    Statement insert(db, "INSERT INTO messages (store, folder, class, sender, sender_address, subject, delivery, size,"
                         " flags, status, queued) VALUES (?, ?, 'IPM.Note', '', '', '', ?, 0, 0, 0, 2)");
    insert.Bind(1, where.Int(0)).Bind(2, folderRow).Bind(3, std::int64_t(clock::GetSystemTimeAsFileTime()));
    const bool ok = write.Begun() && insert.Run();
    const std::int64_t row = ok ? sqlite3_last_insert_rowid(db) : 0;
    if (!write.Commit(ok))
        return MAPI_E_CALL_FAILED;
    message = MakeId(Kind::Message, row);
    return S_OK_;
}

std::int32_t MessageSession::AddRecipients(const EntryId &message, const std::vector<PropRow> &rows)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    if (!row || !RowExists(db, "SELECT 1 FROM messages WHERE id = ?", row))
        return MAPI_E_NOT_FOUND;
    Write write(db);
    bool ok = write.Begun();
    for (const PropRow &r : rows) {
        Statement insert(db, "INSERT INTO recipients (message, type, name, addrtype, address) VALUES (?, ?, ?, ?, ?)");
        insert.Bind(1, row);
        for (int i = 2; i <= 5; ++i)
            insert.BindNull(i);
        for (const PropValue &v : r) {
            if (v.tag == PR_RECIPIENT_TYPE)
                insert.Bind(2, v.value.integer);
            else if (v.tag == PR_DISPLAY_NAME_W)
                insert.Bind(3, std::u16string_view(v.value.text));
            else if (v.tag == PR_ADDRTYPE_W)
                insert.Bind(4, std::u16string_view(v.value.text));
            else if (v.tag == PR_EMAIL_ADDRESS_W)
                insert.Bind(5, std::u16string_view(v.value.text));
        }
        ok = ok && insert.Run();
    }
    // A recipient without a display name is shown by its address.
    ok = ok && Statement(db, "UPDATE recipients SET name = address WHERE message = ? AND name IS NULL").Bind(1, row).Run();
    return write.Commit(ok) ? S_OK_ : MAPI_E_CALL_FAILED;
}

std::int32_t MessageSession::SubmitMessage(const EntryId &message)
{
    const std::int64_t row = ParseId(message, Kind::Message);
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    Statement where(db, "SELECT store FROM messages WHERE id = ? AND queued = 2");
    where.Bind(1, row);
    if (!row || !where.Step())
        return MAPI_E_NOT_FOUND;
    const std::int64_t store = where.Int(0);
    const std::int64_t outgoing = FolderOf(db, store, FolderRole::Outgoing);
    const std::int64_t now = std::int64_t(clock::GetSystemTimeAsFileTime());
    Write write(db);
    Statement update(db, "UPDATE messages SET folder = ?, queued = 0, due = ?, delivery = ?,"
                         " size = length(CAST(subject AS BLOB)), flags = flags | 8 WHERE id = ?");
    const bool ok = write.Begun() && update.Bind(1, outgoing).Bind(2, now + kSendDelay).Bind(3, now).Bind(4, row).Run();
    write.LogChange(fnevObjectCreated, store, row, outgoing);
    write.LogEvent("submitted", std::to_string(row));
    if (!write.Commit(ok))
        return MAPI_E_CALL_FAILED;
    MessageNetwork::Instance().Carry(m_impl->root, row);
    return S_OK_;
}

std::int32_t MessageSession::DeleteStore(const EntryId &store)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    if (!row || !RowExists(db, "SELECT 1 FROM stores WHERE id = ?", row))
        return MAPI_E_NOT_FOUND;
    Write write(db);
    const bool ok = write.Begun() &&
                    Statement(db, "DELETE FROM recipients WHERE message IN (SELECT id FROM messages WHERE store = ?)")
                        .Bind(1, row)
                        .Run() &&
                    Statement(db, "DELETE FROM messages WHERE store = ?").Bind(1, row).Run() &&
                    Statement(db, "DELETE FROM folders WHERE store = ?").Bind(1, row).Run() &&
                    Statement(db, "DELETE FROM stores WHERE id = ?").Bind(1, row).Run();
    write.LogEvent("delete-store", std::to_string(row));
    return write.Commit(ok) ? S_OK_ : MAPI_E_CALL_FAILED;
}

std::uint32_t MessageSession::Advise(const EntryId &store, std::uint32_t eventMask, AdviseCallback callback)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    if (!row || !callback)
        return 0;
    std::lock_guard lock(m_impl->watchMutex);
    const std::uint32_t connection = m_impl->nextConnection++;
    m_impl->watches[connection] = {row, eventMask, std::move(callback)};
    if (!m_impl->watch) {
        Impl *impl = m_impl.get();
        auto watch = std::make_unique<ChangeWatch>(impl->root + "/messages.db", "message-watch",
                                                   [impl](sqlite3 *own) { impl->ReadChanges(own); });
        // A store that cannot be watched calls nobody back, as before.
        if (!watch->IsReady())
            return connection;
        // Changes logged from here on are reported: the watch sees every commit after
        // its constructor, and the ones before it are at or below this.
        {
            std::lock_guard dbLock(impl->dbMutex);
            Statement s(impl->db, "SELECT coalesce(max(seq), 0) FROM changes");
            if (s.Step())
                impl->last = s.Int(0);
        }
        watch->Start();
        impl->watch = std::move(watch);
        // Sends whose process ended before they arrived; the move wakes the watch.
        std::lock_guard dbLock(impl->dbMutex);
        DeliverDueSends(impl->db);
    }
    return connection;
}

void MessageSession::Unadvise(std::uint32_t connection)
{
    std::lock_guard lock(m_impl->watchMutex);
    m_impl->watches.erase(connection);
}

std::int32_t MailSyncMessages(std::u16string_view account, std::uint32_t flags)
{
    std::string error;
    sqlite3 *db = Open(error);
    if (!db)
        return MAPI_E_CALL_FAILED;
    bool ok;
    {
        Write write(db);
        write.LogEvent("sync", text::ToUtf8(account) + " " + std::to_string(flags));
        const std::int64_t store = StoreByName(db, account);
        std::vector<std::pair<std::int64_t, std::int64_t>> queued;
        Statement s(db, "SELECT id, folder FROM messages WHERE store = ? AND queued = 1 ORDER BY id");
        s.Bind(1, store);
        while (s.Step())
            queued.emplace_back(s.Int(0), s.Int(1));
        ok = write.Begun();
        for (const auto &[message, folder] : queued) {
            ok = ok && Statement(db, "UPDATE messages SET queued = 0 WHERE id = ?").Bind(1, message).Run();
            write.LogChange(fnevObjectCreated, store, message, folder);
        }
        ok = write.Commit(ok);
    }
    sqlite3_close(db);
    return ok ? S_OK_ : MAPI_E_CALL_FAILED;
}

std::int32_t MailDisplayMessage(const EntryId &message, std::u16string_view account)
{
    std::string error;
    sqlite3 *db = Open(error);
    if (!db)
        return MAPI_E_CALL_FAILED;
    bool ok;
    {
        Write write(db);
        const std::int64_t row = ParseId(message, Kind::Message);
        write.LogEvent("display", std::to_string(row) + " " + text::ToUtf8(account));
        ok = write.Commit(row != 0);
    }
    sqlite3_close(db);
    return ok ? S_OK_ : E_INVALIDARG_;
}

} // namespace platform::pim
