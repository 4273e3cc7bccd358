/*
 * Puts messages into the device's store from outside the shell and reads back what the store
 * recorded. DeliverMessage opens the store, resolves the store name and the inbox, inserts through
 * InsertMessage inside one Write, and logs the change that watchers see. ParseMailFile touches no
 * database: it turns raw mail text into an IncomingMessage that can then be delivered. The public
 * functions that need the store open their own connection and close it before returning, so no
 * connection is shared between calls.
 */
#include "platform/pim/MessageDevice.h"

#include "platform/clock/LocalTime.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

namespace platform::pim {

using namespace messagedb;

namespace messagedb {

// Returns 0 when no store has the name, which InsertMessage in turn refuses. If names differ only
// by ASCII case, the lowest id wins.
std::int64_t StoreByName(sqlite3 *db, std::u16string_view name)
{
    // Store names are matched without regard to ASCII case, as the shell looks them up.
    Statement s(db, "SELECT id FROM stores WHERE name = ? COLLATE NOCASE ORDER BY id LIMIT 1");
    s.Bind(1, name);
    return s.Step() ? s.Int(0) : 0;
}

std::int64_t InsertMessage(sqlite3 *db, const IncomingMessage &m, std::int64_t store, std::int64_t folder, bool queued)
{
    // A zero store or folder means an earlier lookup failed, so it is refused here rather than
    // stored as a dangling row. A body of exactly kMaxMessageBodyBytes is still accepted.
    if (!store || !folder || m.body.size() > kMaxMessageBodyBytes)
        return 0;
    const std::int64_t delivery =
        std::int64_t(m.deliveryTime ? m.deliveryTime : clock::GetSystemTimeAsFileTime());
    // Counts body bytes plus two bytes per UTF-16 unit of the subject: a 100-byte body with a
    // 5-unit subject gives 110.
    std::uint32_t size = std::uint32_t(m.body.size() + m.subject.size() * 2);
    Statement s(db, "INSERT INTO messages (store, folder, class, sender, sender_address, subject, delivery, size,"
                    " flags, status, mime, body, html, queued) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, store).Bind(2, folder).Bind(3, m.messageClass).Bind(4, m.sender).Bind(5, m.senderAddress);
    s.Bind(6, m.subject).Bind(7, delivery).Bind(8, std::int64_t(size)).Bind(9, std::int64_t(m.read ? MSGFLAG_READ : 0));
    s.Bind(10, std::int64_t(m.bodyKind));
    // Parameters 11 to 13 are the mime, plain and html columns. They start as null and at most one
    // is then filled, chosen by bodyKind; with bodyKind 0 all three stay null and the body text is
    // not stored.
    for (int i = 11; i <= 13; ++i)
        s.BindNull(i);
    if (m.bodyKind == MSGSTATUS_HAS_MIME)
        s.BindBlob(11, m.body.data(), m.body.size());
    else if (m.bodyKind == MSGSTATUS_HAS_PLAIN)
        s.BindBlob(12, m.body.data(), m.body.size());
    else if (m.bodyKind == MSGSTATUS_HAS_HTML)
        s.BindBlob(13, m.body.data(), m.body.size());
    s.Bind(14, std::int64_t(queued ? 1 : 0));
    if (!s.Run())
        return 0;
    // Read before the recipient insert below, which would replace the connection's last row id
    // with its own.
    const std::int64_t row = sqlite3_last_insert_rowid(db);
    if (!m.to.empty())
        Statement(db, "INSERT INTO recipients (message, type, name, addrtype, address) VALUES (?, 1, ?, 'SMTP', ?)")
            .Bind(1, row)
            .Bind(2, m.to)
            .Bind(3, m.to)
            .Run();
    return row;
}

} // namespace messagedb

bool DeliverMessage(const IncomingMessage &message, bool queued, std::string &error)
{
    sqlite3 *db = Open(error);
    if (!db)
        return false;
    bool ok = false;
    {
        const std::int64_t store = StoreByName(db, message.store);
        if (!store) {
            error = "there is no message store \"" + text::ToUtf8(message.store) + "\"";
        } else {
            Write write(db);
            const std::int64_t folder = FolderOf(db, store, FolderRole::Inbox);
            const std::int64_t row = write.Begun() ? InsertMessage(db, message, store, folder, queued) : 0;
            // A queued message is stored without a logged change, so watchers hear nothing of a
            // new message that is still held back.
            if (row && !queued)
                write.LogChange(fnevObjectCreated, store, row, folder);
            // Row 0 covers a transaction that did not begin, a missing inbox and a refused insert
            // alike; the body size is checked afterwards only to pick the error text.
            ok = write.Commit(row != 0);
            if (!ok)
                error = message.body.size() > kMaxMessageBodyBytes ? "the message is too large"
                                                                    : "the message store could not be written";
        }
    }
    // Closed outside the block above, so the Write has already been destroyed and no longer uses
    // the connection.
    sqlite3_close(db);
    return ok;
}

namespace {

// Header values of a raw message, unfolded; only the first block of lines.
std::string HeaderValue(std::string_view raw, std::string_view wanted)
{
    std::string found;
    std::size_t pos = 0;
    bool matching = false;
    while (pos < raw.size()) {
        std::size_t end = raw.find('\n', pos);
        if (end == std::string_view::npos)
            end = raw.size();
        std::string_view line = raw.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first empty line ends the headers, so body text that looks like a header is not
        // matched.
        if (line.empty())
            break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (matching)
                found += line.substr(1);
            continue;
        }
        // Each unfolded line ends the previous header, so continuation lines are appended only
        // while the wanted header is the latest one seen.
        matching = false;
        const std::size_t colon = line.find(':');
        // The colon must sit right after a name of the wanted length: for "subject" it has to be
        // at index 7. The loop below then compares letters with bit 0x20 set, which ignores ASCII
        // case.
        if (colon == std::string_view::npos || colon != wanted.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < colon && same; ++i)
            same = (line[i] | 0x20) == (wanted[i] | 0x20);
        if (!same)
            continue;
        matching = true;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        found = std::string(value);
        if (found.size() > 4096)
            found.resize(4096);
    }
    return found;
}

std::u16string Text(const std::string &bytes) { return text::FromUtf8(bytes); }

} // namespace

bool ParseMailFile(std::string_view raw, std::u16string_view store, IncomingMessage &message, std::string &error)
{
    if (raw.size() > kMaxMessageBodyBytes) {
        error = "the message is larger than " + std::to_string(kMaxMessageBodyBytes) + " bytes";
        return false;
    }
    if (raw.find("\n\n") == std::string_view::npos && raw.find("\r\n\r\n") == std::string_view::npos) {
        error = "the file holds no message (no empty line after its headers)";
        return false;
    }
    // Reset only after both refusals, so a refused file leaves the caller's message untouched. The
    // delivery time stays 0, which InsertMessage replaces with the current time.
    message = IncomingMessage{};
    message.store = std::u16string(store);
    message.messageClass = u"IPM.Note";
    const std::string from = HeaderValue(raw, "from");
    // Splits at the last angle brackets: "Ann" <a> gives sender Ann, without its quotes and
    // trailing space, and address a. With no name before the bracket the address serves as both,
    // and without a bracket pair the whole header does.
    const std::size_t lt = from.rfind('<');
    const std::size_t gt = from.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && lt < gt) {
        std::string name = from.substr(0, lt);
        while (!name.empty() && (name.back() == ' ' || name.back() == '"'))
            name.pop_back();
        while (!name.empty() && name.front() == '"')
            name.erase(0, 1);
        message.senderAddress = Text(from.substr(lt + 1, gt - lt - 1));
        message.sender = name.empty() ? message.senderAddress : Text(name);
    } else {
        message.sender = message.senderAddress = Text(from);
    }
    message.subject = Text(HeaderValue(raw, "subject"));
    message.bodyKind = MSGSTATUS_HAS_MIME;
    // The body keeps the complete raw text, headers included, since it is stored as MIME.
    message.body = std::string(raw);
    return true;
}

std::vector<StoreEvent> ReadStoreEvents()
{
    std::vector<StoreEvent> events;
    std::string error;
    sqlite3 *db = Open(error);
    if (!db)
        return events;
    {
        // The block finalizes the statement before the connection is closed; SQLite refuses to
        // close a connection that still has open statements.
        Statement s(db, "SELECT kind, detail FROM events ORDER BY seq");
        while (s.Step())
            events.push_back({text::ToUtf8(s.Text(0)), text::ToUtf8(s.Text(1))});
    }
    sqlite3_close(db);
    return events;
}

bool CountUnread(std::uint32_t &sms, std::uint32_t &email)
{
    std::string error;
    sqlite3 *db = Open(error);
    if (!db)
        return false;
    const bool ok = messagedb::CountUnread(db, sms, email);
    sqlite3_close(db);
    return ok;
}

} // namespace platform::pim
