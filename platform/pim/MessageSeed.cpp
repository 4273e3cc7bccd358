/*
 * Fills a new message store from tab-separated seed lines, or with three default stores when the
 * lines create none. SeedMessageStore adds stores as it reads and holds message lines back until
 * the end, then AddMessage resolves each one's store and folder and inserts it. Malformed message
 * lines are skipped without stopping the rest. CountSeededMessages runs the same path against an
 * in-memory database to tell how many messages a seed yields.
 */
#include "platform/pim/MessageSeed.h"

#include "platform/clock/LocalTime.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/pim/SeedLines.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace platform::pim {

namespace {

using namespace messagedb;

// Keeps empty fields, so positions stay fixed: "a", tab, tab, "b" gives three fields. Even an
// empty line yields one field, which is why f[0] can be read unchecked later.
std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

std::int64_t AddStore(sqlite3 *db, const std::u16string &name, const std::string &provider)
{
    Statement s(db, "INSERT INTO stores (name, provider) VALUES (?, ?)");
    s.Bind(1, name);
    // Both "-" and an empty field mean no provider and are stored as null.
    if (provider == "-" || provider.empty())
        s.BindNull(2);
    else
        s.Bind(2, text::FromUtf8(provider));
    if (!s.Run())
        return 0;
    const std::int64_t store = sqlite3_last_insert_rowid(db);
    // The numbers 1 to 4 are the FolderRole values, so each new store gets its inbox, sent,
    // outgoing and drafts folders; a new role needs this bound raised.
    for (int role = 1; role <= 4; ++role)
        Statement(db, "INSERT INTO folders (store, role) VALUES (?, ?)").Bind(1, store).Bind(2, role).Run();
    return store;
}

bool ParseTime(const std::string &text, std::uint64_t &fileTime)
{
    clock::SystemTime t;
    unsigned y, mo, d, h, mi;
    char tail;
    // The extra %c catches trailing text: "2010-03-04 05:06" converts exactly five items, while
    // the same text followed by "x" converts six and is refused.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u%c", &y, &mo, &d, &h, &mi, &tail) != 5)
        return false;
    t.year = std::uint16_t(y);
    t.month = std::uint16_t(mo);
    t.day = std::uint16_t(d);
    t.hour = std::uint16_t(h);
    t.minute = std::uint16_t(mi);
    return clock::SystemTimeToFileTime(t, fileTime);
}

bool ReadBodyFile(const std::string &root, const std::string &relative, std::string &bytes)
{
    // Body paths must stay below the root, so absolute paths and anything containing ".." are
    // refused, even a file name such as "a..b". An empty root refuses every file.
    if (root.empty() || relative.empty() || relative.find("..") != std::string::npos || relative[0] == '/')
        return false;
    return platform::fs::ReadWholeFile(root + "/" + relative, kMaxMessageBodyBytes, bytes) ==
           platform::fs::FileRefusal::None;
}

std::string Unescape(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by n is replaced, by one newline; other backslashes are kept
        // as they are.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AddMessage(sqlite3 *db, const std::vector<std::string> &f, const std::string &root)
{
    // Fields in order: "message", store, folder, class, sender, sender address, subject, time,
    // read, recipient, body. The exact count makes the fixed indexes below valid.
    if (f.size() != 11)
        return;
    IncomingMessage m;
    m.store = text::FromUtf8(f[1]);
    const std::int64_t store = StoreByName(db, m.store);
    if (!store)
        return;
    FolderRole role;
    if (f[2] == "inbox")
        role = FolderRole::Inbox;
    else if (f[2] == "sent")
        role = FolderRole::Sent;
    else if (f[2] == "outgoing")
        role = FolderRole::Outgoing;
    else if (f[2] == "drafts")
        role = FolderRole::Drafts;
    else
        return;
    m.messageClass = text::FromUtf8(f[3]);
    m.sender = text::FromUtf8(f[4]);
    m.senderAddress = text::FromUtf8(f[5]);
    m.subject = text::FromUtf8(Unescape(f[6]));
    if (!ParseTime(f[7], m.deliveryTime))
        return;
    m.read = f[8] == "1";
    m.to = text::FromUtf8(f[9]);
    // The body field is a prefix and its value: plain text is given inline, while mime and html
    // name a file below the root. An empty field gives a message without a body, and an unknown
    // prefix drops the line.
    const std::string &spec = f[10];
    if (spec.rfind("plain:", 0) == 0) {
        m.bodyKind = MSGSTATUS_HAS_PLAIN;
        m.body = Unescape(spec.substr(6));
    } else if (spec.rfind("mime:", 0) == 0) {
        m.bodyKind = MSGSTATUS_HAS_MIME;
        if (!ReadBodyFile(root, spec.substr(5), m.body))
            return;
    } else if (spec.rfind("html:", 0) == 0) {
        m.bodyKind = MSGSTATUS_HAS_HTML;
        if (!ReadBodyFile(root, spec.substr(5), m.body))
            return;
    } else if (!spec.empty()) {
        return;
    }
    const std::int64_t folder = FolderOf(db, store, role);
    const std::int64_t row = InsertMessage(db, m, store, folder, false);
    // InsertMessage sets at most the read flag, so messages in the phone's own folders get their
    // flags here, whatever the read field says. Sent ones become read and from me; outgoing ones
    // and drafts are also marked unsent.
    if (row && (role == FolderRole::Sent || role == FolderRole::Outgoing || role == FolderRole::Drafts)) {
        const std::uint32_t flags = MSGFLAG_READ | MSGFLAG_FROMME | (role == FolderRole::Sent ? 0 : MSGFLAG_UNSENT);
        Statement(db, "UPDATE messages SET flags = ? WHERE id = ?").Bind(1, std::int64_t(flags)).Bind(2, row).Run();
    }
}

} // namespace

void SeedMessageStore(sqlite3 *db, std::istream &in, const std::string &root)
{
    // A savepoint: whole on its own, and a part of the write that makes a store.
    Exec(db, "SAVEPOINT seed;");
    // Collected first, so a message line may come before the line of its store.
    std::vector<std::vector<std::string>> messages;
    bool anyStore = false;
    if (in) {
        SeedLines lines(in, 1 << 16);
        std::string line;
        while (lines.Next(line)) {
            auto f = Fields(line);
            if (f[0] == "store" && f.size() == 3 && !f[1].empty()) {
                // AddStore stands on the left so that it runs for each store line; with anyStore
                // first, the short circuit would skip every store after the first success.
                anyStore = AddStore(db, text::FromUtf8(f[1]), f[2]) != 0 || anyStore;
            } else if (f[0] == "message") {
                messages.push_back(std::move(f));
            }
        }
    }
    // Also reached when the stream could not be read. Message lines are still applied afterwards
    // and can name these default stores.
    if (!anyStore) {
        AddStore(db, u"SMS", "-");
        AddStore(db, u"ActiveSync", "ActiveSync");
        AddStore(db, u"Mail", "SMTP");
    }
    for (const auto &f : messages)
        AddMessage(db, f, root);
    Exec(db, "RELEASE seed;");
}

int CountSeededMessages(std::istream &in)
{
    sqlite3 *db = platform::sql::OpenMemoryStore();
    if (!db || !CreateSchema(db)) {
        // Also reached with a null connection, which sqlite3_close accepts as a no-op.
        sqlite3_close(db);
        return -1;
    }
    // With no root given, messages whose body is in a file are refused and so not counted.
    SeedMessageStore(db, in, {});
    int count = -1;
    {
        Statement s(db, "SELECT count(*) FROM messages");
        if (s.Step())
            count = int(s.Int(0));
    }
    sqlite3_close(db);
    return count;
}

} // namespace platform::pim
