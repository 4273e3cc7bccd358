#pragma once
// The phone's message store: stores by name (the SMS store, the ActiveSync store,
// mail accounts), their folders and messages in the SQLite file "messages.db" of
// the device root (mode 0600), seeded from "messages.txt" there when first made.
// A session is one connection; every value is a bound parameter.
//
// Changes made by any session of any process reach the advise callbacks of a
// session on its own notification thread, in commit order. Sending is emulated:
// a submitted message waits in the outgoing folder and moves to sent items a
// moment later. Sync, display and the closing of the inbox window are recorded
// as store events for tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/MessageTypes.h"

namespace platform::pim {

class ContentsTable;

class MessageSession {
    struct Impl;

public:
    using AdviseCallback = std::function<void(const std::vector<StoreNotification> &)>;

    // A new session on the current device root's store; null with a message when
    // the store cannot be opened.
    static std::unique_ptr<MessageSession> Logon(std::string &error);
    ~MessageSession();
    MessageSession(const MessageSession &) = delete;
    MessageSession &operator=(const MessageSession &) = delete;

    // One row per store with the asked columns (display name, entry id, transport
    // provider); a missing value carries PT_ERROR.
    std::int32_t GetStoresTable(const std::vector<std::uint32_t> &columns, std::vector<PropRow> &rows);
    // Byte equality of two identifiers that name the same kind of object.
    std::int32_t CompareEntryIDs(const EntryId &first, const EntryId &second, std::uint32_t &result);

    std::int32_t OpenStore(const EntryId &store);
    std::int32_t GetReceiveFolder(const EntryId &store, EntryId &folder);
    // PR_IPM_SENTMAIL_ENTRYID, PR_OUTGOING_FOLDER_ENTRYID, PR_DISPLAY_NAME_W.
    std::int32_t GetStoreProps(const EntryId &store, const std::vector<std::uint32_t> &tags, PropRow &out);
    std::int32_t OpenFolder(const EntryId &folder);
    // PR_CONTENT_UNREAD, PR_ENTRYID.
    std::int32_t GetFolderProps(const EntryId &folder, const std::vector<std::uint32_t> &tags, PropRow &out);
    // The folder's messages now, in table order (oldest first).
    std::int32_t GetContentsTable(const EntryId &folder, std::unique_ptr<ContentsTable> &table);
    // The same in the order SortTable(tag, descending) gives, listed once: made in
    // table order and sorted after, a long folder was read twice over.
    std::int32_t GetContentsTable(const EntryId &folder, std::uint32_t sortTag, bool descending,
                                  std::unique_ptr<ContentsTable> &table);
    // The folder's unread messages that did not come from this phone, a row of
    // PR_ENTRYID and PR_SENDER_EMAIL_ADDRESS_W each: one read, for counting a long
    // folder's unread messages by their sender before the messages themselves load.
    std::int32_t GetUnreadSenders(const EntryId &folder, std::vector<PropRow> &rows);

    std::int32_t OpenMessage(const EntryId &message);
    std::int32_t GetMessageProps(const EntryId &message, const std::vector<std::uint32_t> &tags, PropRow &out);
    // Rows of PR_RECIPIENT_TYPE, PR_DISPLAY_NAME_W, PR_ADDRTYPE_W, PR_EMAIL_ADDRESS_W;
    // MAPI_E_NO_RECIPIENTS when the message has none.
    std::int32_t GetRecipients(const EntryId &message, std::vector<PropRow> &rows);
    // PR_MIME_TEXT, PR_BODY_A, PR_BODY_HTML_A; MAPI_E_NOT_FOUND when absent.
    std::int32_t ReadBody(const EntryId &message, std::uint32_t tag, std::string &bytes);
    // The same body in blocks, for a reader that takes it piece by piece: a body of
    // megabytes is never copied whole (each fresh copy of that size costs its pages'
    // faults). `block` hears each block in order with the body's whole size; it runs
    // under the session's lock and must not call the session. An empty body gives no
    // block.
    using BodyBlock = std::function<void(std::string_view block, std::size_t total)>;
    std::int32_t ReadBodyInBlocks(const EntryId &message, std::uint32_t tag, const BodyBlock &block);
    // PR_MESSAGE_FLAGS, PR_SUBJECT_W, PR_MSG_STATUS, PR_BODY_A (a plain body, kept as UTF-8).
    std::int32_t SetMessageProps(const EntryId &message, const PropRow &values);
    // Marks the messages read in one write: one commit, a change note for each
    // message it changed, the unread counts published once. `marked` is how many
    // were unread; identifiers of no message are passed over. A stop asked while it
    // runs, also while it waits for another writer's lock, ends it with nothing
    // written (MAPI_E_USER_CANCEL).
    std::int32_t MarkRead(const std::vector<EntryId> &messages, std::uint32_t &marked, std::stop_token stop = {});
    // MAPI_W_PARTIAL_COMPLETION when the message is not in that folder.
    std::int32_t DeleteMessage(const EntryId &folder, const EntryId &message);

    std::int32_t CreateMessage(const EntryId &folder, EntryId &message);
    // Recipient rows as GetRecipients gives them.
    std::int32_t AddRecipients(const EntryId &message, const std::vector<PropRow> &rows);
    std::int32_t SubmitMessage(const EntryId &message);

    std::int32_t DeleteStore(const EntryId &store);

    // While one lives, the session's calls on this thread read one snapshot of the
    // store under one hold of its read lock, instead of taking and dropping the
    // lock (a lock of the file) for every statement: a list loads its messages by
    // the hundred. Other threads' calls on the session wait meanwhile, so it is
    // kept to a slice of work, and nothing is written under it (a write cannot
    // begin inside the read). They nest.
    class Reads {
    public:
        explicit Reads(MessageSession &session);
        ~Reads();
        Reads(const Reads &) = delete;
        Reads &operator=(const Reads &) = delete;

    private:
        Impl &m_impl;
        bool m_began = false;
    };

    // Returns a connection number (never 0); 0 when refused.
    std::uint32_t Advise(const EntryId &store, std::uint32_t eventMask, AdviseCallback callback);
    // After it returns, the callback is never called again.
    void Unadvise(std::uint32_t connection);

private:
    explicit MessageSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// A snapshot of a folder's messages, read at most ten rows at a time.
class ContentsTable {
public:
    virtual ~ContentsTable() = default;
    // Tag 0 or a tag without a column keeps table order.
    virtual std::int32_t SortTable(std::uint32_t tag, bool descending) = 0;
    virtual std::int32_t SetColumns(const std::vector<std::uint32_t> &tags) = 0;
    virtual std::int32_t GetRowCount(std::uint32_t &count) = 0;
    // At most kMaxRowsPerQuery rows; none at the end.
    virtual std::int32_t QueryRows(std::uint32_t count, std::vector<PropRow> &rows) = 0;
};

// The platform's messaging calls that have no store object.
std::int32_t MailSyncMessages(std::u16string_view account, std::uint32_t flags);
std::int32_t MailDisplayMessage(const EntryId &message, std::u16string_view account);

} // namespace platform::pim
