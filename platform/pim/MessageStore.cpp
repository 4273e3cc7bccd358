/*
 * Serves a MAPI-like mail session from an SQLite store: entry ids are parsed into row numbers,
 * statements run on the session's connection under dbMutex, and results go back as property rows
 * with MAPI codes. Changes are made inside a Write, which also logs them to the changes table. A
 * watch with its own connection reads that table from the last sequence number on and hands
 * batches to the Advise callbacks. Sending runs in order: CreateMessage hides a draft,
 * AddRecipients fills it, SubmitMessage lists it and passes it to the network. Where both mutexes
 * are needed, watchMutex is taken before dbMutex.
 */
#include "platform/pim/MessageStore.h"

#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/FolderContents.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/pim/MessageNetwork.h"
#include "platform/pim/MessageRows.h"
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

// For one call: the connection waits for another writer's lock as long as the
// store's busy time-out (the store opens with 5 s), but no longer than a stop asks.
// The connection's own time-out is back afterwards.
class StoppableBusyWait {
public:
    // The destructor puts this value back, so it has to stay equal to the time-out the store is
    // opened with.
    static constexpr int kBusyTimeoutMs = 5000;

    // The deadline is set once, here, and shared by the waits of the whole call. If 2 s have gone
    // by when a second wait starts, that one has 3 s left, not a fresh 5 s.
    StoppableBusyWait(sqlite3 *db, std::stop_token stop)
        : m_db(db), m_stop(std::move(stop)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs))
    {
        // A token without a stop source can never ask for a stop, so the connection keeps its own
        // time-out. SQLite holds one busy handler per connection: setting this one replaces the
        // time-out.
        if (m_stop.stop_possible())
            sqlite3_busy_handler(m_db, &StoppableBusyWait::OnBusy, this);
    }
    ~StoppableBusyWait()
    {
        // Setting the time-out also removes OnBusy, which would otherwise be called with a pointer
        // to a destroyed object.
        if (m_stop.stop_possible())
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    // SQLite holds this object's address, so a copy would not be the one it calls, and the copy's
    // end would take the handler away early.
    StoppableBusyWait(const StoppableBusyWait &) = delete;
    StoppableBusyWait &operator=(const StoppableBusyWait &) = delete;

private:
    // SQLite calls this while another connection holds the lock. Returning 0 gives up, and the
    // waiting statement fails as busy; anything else makes SQLite try the lock again.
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

} // namespace

// What a session keeps between calls. dbMutex guards the connection, the kept statements and the
// count of reads; watchMutex guards the registrations, the next connection number and the watch
// pointer.
struct MessageSession::Impl {
    // One Advise registration: the row of the store it listens to, the event bits it wants, and
    // whom to call.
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
        // The SQL is looked at only when preparing, so a slot must be used with the same text
        // throughout the session.
        if (!kept || !*kept)
            kept.emplace(db, sql);
        return *kept;
    }

    // On the watch's thread, after another connection committed.
    void ReadChanges(sqlite3 *own);

    std::string root; // the device root the session's store is in
    sqlite3 *db = nullptr;
    // Recursive because a Reads holds it across calls such as GetMessageProps, which lock it again
    // on the same thread.
    std::recursive_mutex dbMutex;
    std::recursive_mutex watchMutex;
    std::map<std::uint32_t, Watch> watches;
    // Starts at 1 because Advise answers 0 for a refused registration.
    std::uint32_t nextConnection = 1;
    // Null until an Advise has made a watch that is ready.
    std::unique_ptr<ChangeWatch> watch;
    std::int64_t last = 0; // the last change read; the watch's thread only, once started
    // What loading a message runs, prepared once for the session: a long list loads
    // its messages by the thousand, and preparing each statement again cost more
    // than running it. Each use resets it (one left on a row would hold a read
    // open). Under dbMutex.
    std::optional<Statement> messageExists;
    std::optional<Statement> messageProps;
    std::optional<Statement> recipients;
    int reads = 0; // Reads alive on the thread that holds dbMutex
};

// Reads the log in pages of 1000 and delivers each page before the next. 2500 new changes come as
// 1000, 1000 and 500, and the short page ends the loop; exactly 2000 need a third, empty query. It
// works on the watch's own connection and so takes no dbMutex.
void MessageSession::Impl::ReadChanges(sqlite3 *own)
{
    // Done before the query, so that changes logged by these deliveries can be picked up in the
    // same pass.
    DeliverDueSends(own);
    for (;;) {
        std::vector<std::pair<std::int64_t, StoreNotification>> changes;
        {
            // The inner block finalises the statement before the callbacks run, so a slow callback
            // does not hold a read open on this connection.
            Statement s(own, "SELECT seq, type, store, entry, parent, old_entry, old_parent FROM changes WHERE seq > ?"
                             " ORDER BY seq LIMIT 1000");
            s.Bind(1, last);
            while (s.Step()) {
                // Moves on with each row read, wanted by a watch or not, so the next query starts
                // behind it and no change is delivered twice.
                last = s.Int(0);
                StoreNotification n;
                n.type = std::uint32_t(s.Int(1));
                n.entry = MakeId(Kind::Message, s.Int(3));
                // SQLite reads a null column as 0, and row 0 stands for none: the parent, old
                // entry and old parent are then left unset.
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
            // Held while the callbacks run, so registrations cannot be changed by another thread
            // in the middle of a delivery. A watch gets its matches of a page in one call, in log
            // order, and is not called when nothing matches.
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

// Defined here because Impl is complete only in this file, and deleting it through the unique_ptr
// needs the complete type.
MessageSession::~MessageSession() = default;

// The device root is read once and kept, so the connection, the later watch and the network all
// work on the same store. Null is returned when the store does not open.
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

// Answers one row per store with one value per requested column, in the order asked. A column it
// does not know, or a provider that is null, becomes a missing value so that positions still line
// up.
std::int32_t MessageSession::GetStoresTable(const std::vector<std::uint32_t> &columns, std::vector<PropRow> &rows)
{
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db, "SELECT id, name, provider FROM stores ORDER BY id");
    if (!s)
        return MAPI_E_CALL_FAILED;
    // Cleared only once the statement is prepared: a failure before this leaves the caller's rows
    // as they were.
    rows.clear();
    while (s.Step()) {
        PropRow row;
        for (const std::uint32_t tag : columns) {
            if (tag == PR_DISPLAY_NAME_W)
                row.push_back(TextValue(tag, s.Text(1)));
            else if (tag == PR_ENTRYID)
                row.push_back(BytesValue(tag, MakeId(Kind::Store, s.Int(0))));
            else if (tag == PR_TRANSPORT_PROVIDER_W && !s.IsNull(2))
                row.push_back(TextValue(tag, s.Text(2)));
            else
                row.push_back(MissingValue(tag));
        }
        rows.push_back(std::move(row));
    }
    return S_OK_;
}

// Compares the ids themselves without asking the database, so ids of deleted objects can be
// compared too. result is not touched when an id is empty.
std::int32_t MessageSession::CompareEntryIDs(const EntryId &first, const EntryId &second, std::uint32_t &result)
{
    if (first.empty() || second.empty())
        return MAPI_E_INVALID_ENTRYID;
    result = first == second ? 1 : 0;
    return S_OK_;
}

namespace {

// Prepares the statement for one use. An SQL failure also gives false, so callers report it as a
// missing row.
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
    // SQLite refuses to bind a statement that was stepped and not reset, so the next lookup
    // depends on this.
    s.Reset();
    return found;
}

constexpr char kMessageExists[] = "SELECT 1 FROM messages WHERE id = ?";

} // namespace

// Opening keeps no state: it only tells an id that is not a store's (invalid) from one whose row
// is gone (not found).
std::int32_t MessageSession::OpenStore(const EntryId &store)
{
    const std::int64_t row = ParseId(store, Kind::Store);
    std::lock_guard lock(m_impl->dbMutex);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    return RowExists(m_impl->db, "SELECT 1 FROM stores WHERE id = ?", row) ? S_OK_ : MAPI_E_NOT_FOUND;
}

// Unlike OpenStore, answers not found for a malformed id as well as for a store without an inbox.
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
    // The statement stays on this row through the loop below, which may read the name from it more
    // than once.
    if (!row || !s.Step())
        return MAPI_E_NOT_FOUND;
    out.clear();
    for (const std::uint32_t tag : tags) {
        std::int64_t folder = 0;
        if (tag == PR_DISPLAY_NAME_W) {
            out.push_back(TextValue(tag, s.Text(0)));
            continue;
        }
        if (tag == PR_IPM_SENTMAIL_ENTRYID)
            folder = FolderOf(m_impl->db, row, FolderRole::Sent);
        else if (tag == PR_OUTGOING_FOLDER_ENTRYID)
            folder = FolderOf(m_impl->db, row, FolderRole::Outgoing);
        // Folder is still 0 for a tag not handled here and for a store lacking that folder; both
        // give a missing value in the tag's place.
        out.push_back(folder ? BytesValue(tag, MakeId(Kind::Folder, folder)) : MissingValue(tag));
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
            out.push_back(BytesValue(tag, folder));
        } else if (tag == PR_CONTENT_UNREAD) {
            // Bit 1 of flags marks a read message. Messages with queued 1 (waiting for a sync) or
            // 2 (an unsent draft) are not listed yet and so not counted. Own messages do count
            // here, while GetUnreadSenders leaves them out, so the two numbers can differ.
            Statement s(m_impl->db, "SELECT count(*) FROM messages WHERE folder = ? AND (flags & 1) = 0 AND queued = 0");
            s.Bind(1, row);
            out.push_back(s.Step() ? IntegerValue(tag, s.Int(0)) : MissingValue(tag));
        } else {
            out.push_back(MissingValue(tag));
        }
    }
    return S_OK_;
}

std::int32_t MessageSession::GetContentsTable(const EntryId &folder, std::unique_ptr<ContentsTable> &table)
{
    return GetContentsTable(folder, 0, false, table);
}

// The table works on the session's own connection and mutex, so the session must outlive it. The
// folder's row is not looked up here: just a malformed id is refused.
std::int32_t MessageSession::GetContentsTable(const EntryId &folder, std::uint32_t sortTag, bool descending,
                                              std::unique_ptr<ContentsTable> &table)
{
    const std::int64_t row = ParseId(folder, Kind::Folder);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    table = std::make_unique<FolderContents>(m_impl->db, m_impl->dbMutex, row, sortTag, descending);
    return S_OK_;
}

std::int32_t MessageSession::GetUnreadSenders(const EntryId &folder, std::vector<PropRow> &rows)
{
    const std::int64_t row = ParseId(folder, Kind::Folder);
    if (!row)
        return MAPI_E_INVALID_ENTRYID;
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db,
                "SELECT id, sender_address FROM messages WHERE folder = ? AND (flags & ?) = 0 AND queued = 0");
    // One mask tests both bits: a row passes when it is neither read nor sent by the user.
    s.Bind(1, row).Bind(2, std::int64_t(MSGFLAG_READ | MSGFLAG_FROMME));
    rows.clear();
    while (s.Step())
        rows.push_back(
            {BytesValue(PR_ENTRYID, MakeId(Kind::Message, s.Int(0))),
             s.IsNull(1) ? MissingValue(PR_SENDER_EMAIL_ADDRESS_W) : TextValue(PR_SENDER_EMAIL_ADDRESS_W, s.Text(1))});
    // Step gives false at the end and on an error alike; Failed tells them apart. After an error,
    // rows holds what was read so far.
    return s.Failed() ? MAPI_E_CALL_FAILED : S_OK_;
}

// Keeps the session locked and inside one read transaction, so a series of loads sees a single
// state of the store. With nested objects, the first takes reads from 0 to 1 and begins; the
// second makes it 2 and begins nothing. It must end on the thread that made it, since that thread
// owns the lock.
MessageSession::Reads::Reads(MessageSession &session) : m_impl(*session.m_impl)
{
    m_impl.dbMutex.lock();
    // The outermost begins the read, unless a transaction is open already.
    if (m_impl.reads++ == 0 && sqlite3_get_autocommit(m_impl.db))
        m_began = Exec(m_impl.db, "BEGIN");
}

MessageSession::Reads::~Reads()
{
    --m_impl.reads;
    // Commits just what this object began, and before unlocking: otherwise another thread's
    // statements could run inside this transaction.
    if (m_began)
        Exec(m_impl.db, "COMMIT");
    m_impl.dbMutex.unlock();
}

// Does not look at queued, so a draft from CreateMessage can be opened as well.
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
    // The columns selected are the same whatever tags are asked for, which is why one prepared
    // statement can serve all calls.
    Statement &s =
        m_impl->Kept(m_impl->messageProps, std::string("SELECT ") + kMessageColumns + " FROM messages WHERE id = ?");
    return ReadMessageProps(s, row, tags, out) ? S_OK_ : MAPI_E_NOT_FOUND;
}

// Rows have four fixed columns: type, name, address type, address. The existence check comes first
// so that a missing message is not taken for one without recipients, which has its own code.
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
        r.push_back(s.IsNull(0) ? MissingValue(PR_RECIPIENT_TYPE) : IntegerValue(PR_RECIPIENT_TYPE, s.Int(0)));
        r.push_back(s.IsNull(1) ? MissingValue(PR_DISPLAY_NAME_W) : TextValue(PR_DISPLAY_NAME_W, s.Text(1)));
        r.push_back(s.IsNull(2) ? MissingValue(PR_ADDRTYPE_W) : TextValue(PR_ADDRTYPE_W, s.Text(2)));
        r.push_back(s.IsNull(3) ? MissingValue(PR_EMAIL_ADDRESS_W) : TextValue(PR_EMAIL_ADDRESS_W, s.Text(3)));
        rows.push_back(std::move(r));
    }
    s.Reset();
    return rows.empty() ? MAPI_E_NO_RECIPIENTS : S_OK_;
}

std::int32_t MessageSession::ReadBody(const EntryId &message, std::uint32_t tag, std::string &bytes)
{
    // A column name cannot be bound as a parameter, so it is chosen from fixed names; another tag
    // is an invalid argument.
    const char *column = tag == PR_MIME_TEXT ? "mime" : tag == PR_BODY_A ? "body" : tag == PR_BODY_HTML_A ? "html" : nullptr;
    const std::int64_t row = ParseId(message, Kind::Message);
    if (!column || !row)
        return E_INVALIDARG_;
    std::lock_guard lock(m_impl->dbMutex);
    Statement s(m_impl->db, std::string("SELECT ") + column + " FROM messages WHERE id = ?");
    s.Bind(1, row);
    // A null body counts as not found, while an empty one succeeds with empty bytes.
    if (!s.Step() || s.IsNull(0))
        return MAPI_E_NOT_FOUND;
    bytes = s.Blob(0);
    return S_OK_;
}

// Hands a body to the callback piece by piece, each time with the total size. A body of 150,000
// bytes comes as 65,536, 65,536 and 18,928; an empty one succeeds without a call. The view is
// valid only during the call, as the buffer is reused, and dbMutex is held throughout.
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
    // Plain new[] leaves the bytes unset, sparing a fill that the reads would overwrite. A body
    // shorter than a block gets a buffer of its own size.
    std::unique_ptr<char[]> buffer(new char[std::size_t(std::min(total, kBlock))]);
    std::int32_t rc = S_OK_;
    for (int at = 0; at < total;) {
        const int n = std::min(kBlock, total - at);
        // SQLite lets an open blob expire when its row is changed. Blocks already handed over are
        // not taken back, so a caller must discard them when the result is an error.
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

// Sets all the values in one transaction. Flags and status are replaced whole, not merged with the
// stored bits.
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
        // Leaving here drops the write uncommitted, so values set earlier in the loop are undone
        // too.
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
        // After a first failure no further update runs, though the loop still checks the remaining
        // tags.
        ok = ok && update.Bind(2, row).Run();
    }
    // Logged through the same Write, so the change and its notice are committed together. The
    // store and folder are read from the row `where` still stands on.
    write.LogChange(fnevObjectModified, where.Int(0), row, where.Int(1));
    return write.Commit(ok) ? S_OK_ : MAPI_E_CALL_FAILED;
}

// Marks many messages in one transaction, all or none. Malformed ids, missing messages and ones
// already read are skipped without an error.
std::int32_t MessageSession::MarkRead(const std::vector<EntryId> &messages, std::uint32_t &marked, std::stop_token stop)
{
    marked = 0;
    std::lock_guard lock(m_impl->dbMutex);
    sqlite3 *db = m_impl->db;
    // Declared before the write so that it covers the wait for the lock at the start and is still
    // there when the write ends.
    const StoppableBusyWait busy(db, stop);
    Write write(db);
    if (!write.Begun())
        return stop.stop_requested() ? MAPI_E_USER_CANCEL : MAPI_E_CALL_FAILED;
    // Selecting just unread rows keeps the count and the notices to real changes. For the ids A,
    // A, B with B already read, the second A finds the bit set by the first, and changed ends at
    // 1.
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
            // No row means there is nothing to mark; only an SQL failure spoils the whole call.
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
    // Set after the commit, so every other way out leaves the caller with 0.
    marked = changed;
    return S_OK_;
}

// Deletes a message only from the folder named: one that has since moved elsewhere, or is not
// listed yet, gives the partial-completion warning.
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

// First step of a send. The row is made with queued 2 and no notice is logged; SubmitMessage later
// moves it to the outgoing folder and announces it.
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
    // Read under dbMutex and before anything else can insert on this connection, which would
    // replace the value.
    const std::int64_t row = ok ? sqlite3_last_insert_rowid(db) : 0;
    if (!write.Commit(ok))
        return MAPI_E_CALL_FAILED;
    message = MakeId(Kind::Message, row);
    return S_OK_;
}

// Adds to the recipients already there. All rows go in one transaction, so a failed one leaves
// none of them behind.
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
        // Starts the four fields as null, so one the caller leaves out is stored as null and
        // GetRecipients reports it as missing.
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
    // Only a draft can be submitted; a second submit finds queued already 0 and answers not found.
    Statement where(db, "SELECT store FROM messages WHERE id = ? AND queued = 2");
    where.Bind(1, row);
    if (!row || !where.Step())
        return MAPI_E_NOT_FOUND;
    const std::int64_t store = where.Int(0);
    const std::int64_t outgoing = FolderOf(db, store, FolderRole::Outgoing);
    const std::int64_t now = std::int64_t(clock::GetSystemTimeAsFileTime());
    Write write(db);
    // The cast makes length count bytes, not characters: in a UTF-8 database the subject "né" has
    // 2 characters but a size of 3.
    Statement update(db, "UPDATE messages SET folder = ?, queued = 0, due = ?, delivery = ?,"
                         " size = length(CAST(subject AS BLOB)), flags = flags | 8 WHERE id = ?");
    // File times count 100 ns, so a delay of one second would add 10,000,000. The due time is
    // stored so that another session can deliver the message if this process ends first.
    const bool ok = write.Begun() && update.Bind(1, outgoing).Bind(2, now + kSendDelay).Bind(3, now).Bind(4, row).Run();
    // Reported as created, not modified, since this is when the message first appears in a folder.
    write.LogChange(fnevObjectCreated, store, row, outgoing);
    write.LogEvent("submitted", std::to_string(row));
    if (!write.Commit(ok))
        return MAPI_E_CALL_FAILED;
    // Called after the commit, because the network gets just the root and the row number and must
    // find the submitted row in the store.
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
    // Recipients go first: their rows are found through the store's messages, which must still
    // exist then.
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
    // Registered before the watch starts, so its first pass already finds this callback.
    m_impl->watches[connection] = {row, eventMask, std::move(callback)};
    // The first registration makes the watch and later ones share it. One that was not ready is
    // not kept, so the next Advise tries again.
    if (!m_impl->watch) {
        Impl *impl = m_impl.get();
        // The raw pointer holds as long as the thread runs, because ~Impl ends the watch before
        // anything else.
        auto watch = std::make_unique<ChangeWatch>(impl->root + "/messages.db", "message-watch",
                                                   [impl](sqlite3 *own) { impl->ReadChanges(own); });
        // A store that cannot be watched calls nobody back, as before.
        if (!watch->IsReady())
            return connection;
        // Changes logged from here on are reported: the watch sees every commit after
        // its constructor, and the ones before it are at or below this.
        {
            std::lock_guard dbLock(impl->dbMutex);
            // An empty log has no maximum; coalesce makes it 0, so reading starts with the first
            // change.
            Statement s(impl->db, "SELECT coalesce(max(seq), 0) FROM changes");
            if (s.Step())
                impl->last = s.Int(0);
        }
        // Started only after last is set, since from here on the watch's thread uses it without a
        // lock.
        watch->Start();
        impl->watch = std::move(watch);
        // Sends whose process ended before they arrived; the move wakes the watch.
        std::lock_guard dbLock(impl->dbMutex);
        DeliverDueSends(impl->db);
    }
    return connection;
}

// Waits for a delivery running on the watch's thread, so once it returns there this connection is
// not called again. An unknown number does nothing, and the watch keeps running without
// registrations.
void MessageSession::Unadvise(std::uint32_t connection)
{
    std::lock_guard lock(m_impl->watchMutex);
    m_impl->watches.erase(connection);
}

// Plays the arrival of mail: messages of the account with queued 1 become listed and are logged as
// created, which sessions see through their watches. With none waiting, the sync event alone is
// committed and the answer is still success.
std::int32_t MailSyncMessages(std::u16string_view account, std::uint32_t flags)
{
    std::string error;
    sqlite3 *db = Open(error);
    if (!db)
        return MAPI_E_CALL_FAILED;
    bool ok;
    {
        // The inner block ends the write and its statements before sqlite3_close, which refuses a
        // connection with live statements.
        Write write(db);
        write.LogEvent("sync", text::ToUtf8(account) + " " + std::to_string(flags));
        const std::int64_t store = StoreByName(db, account);
        // Collected first, so the updates below do not change the rows while the query is still
        // walking them.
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

// Records a request to display a message as an event and changes no message. Whether the row
// exists is not checked; a malformed id gives row 0, which makes the commit fail.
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
