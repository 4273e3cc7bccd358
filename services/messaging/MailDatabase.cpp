/*
 * Lists, counts, sends and deletes the messages of one named message store. The constructor finds
 * the store through a shared session and attaches a notification sink; the other operations use
 * that store until DeleteStore drops it. A select reads only the first slice of each folder's
 * table at once: rows that match go into the result, undecided ones are loaded later, and the rest
 * of the table is queued on the result. Most failures of the store are thrown as exceptions that
 * carry the place and a line, while Insert and Delete return a result code for their last step.
 */
#include "services/messaging/MailDatabase.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/window/Window.h"
#include "services/database/Exception.h"
#include "services/messaging/MailComparer.h"

namespace Trelin::database {

namespace pim = platform::pim;

void *MailDatabase::s_pvSwigType = nullptr;

namespace {

constexpr const char *kConstructor = "Trelin::database::MailDatabase::MailDatabase";
constexpr const char *kSelect = "Trelin::database::MailDatabase::Select";
constexpr const char *kRead = "Trelin::database::MailDatabase::ReadMessagesFromFolder";
constexpr const char *kInsert = "Trelin::database::MailDatabase::Insert";
constexpr const char *kDelete = "Trelin::database::MailDatabase::Delete";
constexpr const char *kUnread = "Trelin::database::MailDatabase::GetUnreadMessageCount";
constexpr const char *kCompare = "Trelin::database::MailDatabase::CompareIDs";
const Bstrlib::BString kNotOpen(u"MailDatabase failed to initialize properly");

// The store's created, deleted, modified, moved and copied notifications.
constexpr std::uint32_t kAdviseMask = 124;

// The order must be that of MailRowColumn, because rows are read by those indexes; a column added
// or moved here has to be changed there too.
const std::uint32_t kRowColumns[] = {pim::PR_ENTRYID,          pim::PR_SENDER_NAME_W,   pim::PR_SENDER_EMAIL_ADDRESS_W,
                                     pim::PR_SUBJECT_W,        pim::PR_MESSAGE_DELIVERY_TIME, pim::PR_CONTENT_LENGTH,
                                     pim::PR_MESSAGE_CLASS_W,  pim::PR_MESSAGE_FLAGS,   pim::PR_MSG_STATUS};

// An unknown field gives 0, the same tag that ReadMessagesFromFolder passes when no order is asked
// for.
std::uint32_t SortTag(const Bstrlib::BString &field)
{
    if (field.caselessEqual(Bstrlib::BString(u"DeliveryTime")))
        return pim::PR_MESSAGE_DELIVERY_TIME;
    if (field.caselessEqual(Bstrlib::BString(u"Sender")))
        return pim::PR_SENDER_NAME_W;
    if (field.caselessEqual(Bstrlib::BString(u"SenderAddress")))
        return pim::PR_EMAIL_ADDRESS_W;
    if (field.caselessEqual(Bstrlib::BString(u"Subject")))
        return pim::PR_SUBJECT_W;
    if (field.caselessEqual(Bstrlib::BString(u"Size")))
        return pim::PR_CONTENT_LENGTH;
    return 0;
}

// Anything but S_OK_ throws, warnings too, so calls whose warnings mean something, such as
// DeleteMessage, must not go through here.
void Check(std::int32_t rc, const char *where, int line)
{
    if (rc != pim::S_OK_)
        throw Exception(rc, where, line);
}

// The session every store opened meanwhile shares, logged on when none is open:
// a page that opens a store, lists it and counts it logs on once (a connection,
// and a thread that watches for changes), not once for each.
std::shared_ptr<pim::MessageSession> SharedSession()
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<pim::MessageSession>> sessions; // by device root
    const std::string root = platform::fs::DeviceRoot();
    // Held through the logon as well, so that two threads opening stores at once do not both log
    // on.
    std::lock_guard lock(mutex);
    // The map holds weak pointers only: the session lives as long as some store or sink holds it,
    // and the next caller after that logs on again. A failed logon leaves an expired entry, so it
    // is retried too.
    std::weak_ptr<pim::MessageSession> &shared = sessions[root];
    std::shared_ptr<pim::MessageSession> session = shared.lock();
    if (!session) {
        std::string error;
        session = pim::MessageSession::Logon(error);
        shared = session;
    }
    return session;
}

} // namespace

MailDatabase::MailDatabase(const Bstrlib::BString &storeName, const boost::intrusive_ptr<Log::IScopedLog> &log)
    : m_storeName(storeName), m_log(log)
{
    std::shared_ptr<pim::MessageSession> session = SharedSession();
    if (!session)
        throw Exception(pim::MAPI_E_CALL_FAILED, kConstructor, 30);
    std::vector<pim::PropRow> stores;
    Check(session->GetStoresTable({pim::PR_DISPLAY_NAME_W, pim::PR_ENTRYID}, stores), kConstructor, 34);
    // The first store whose name matches, ignoring case, is taken. Rows lacking a name or an id
    // are skipped, but a matching store that cannot be opened throws and the search does not go
    // on.
    for (const pim::PropRow &row : stores) {
        if (row.size() != 2 || pim::PropType(row[0].tag) == pim::PT_ERROR || pim::PropType(row[1].tag) == pim::PT_ERROR)
            continue;
        if (!Bstrlib::BString(row[0].value.text).caselessEqual(storeName))
            continue;
        Check(session->OpenStore(row[1].value.bytes), kConstructor, 69);
        m_store = std::make_shared<MailStore>();
        m_store->session = session;
        m_store->id = row[1].value.bytes;
        m_store->name = storeName;
        break;
    }
    if (!m_store)
        throw Exception(Bstrlib::BString(u"Couldn't find the Mail message store."), kConstructor, 80);
    // Without a sink the database still works; its results then never change.
    boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
    if (sink->Advise(session, m_store->id, kAdviseMask))
        m_sink = sink;
}

MailDatabase::~MailDatabase() = default;

// Guards the methods that use m_store, which is null once DeleteStore has run; without it they
// would dereference null.
void MailDatabase::RequireOpen(const char *where, int line) const
{
    if (!m_store)
        throw Exception(kNotOpen, where, line);
}

// Opens the folder only to prove that it can be opened and hands back its id. The two line
// arguments let the exception tell which of the two steps failed.
MessageID MailDatabase::OpenReceiveFolder(const char *where, int getLine, int openLine)
{
    pim::EntryId folder;
    Check(m_store->session->GetReceiveFolder(m_store->id, folder), where, getLine);
    Check(m_store->session->OpenFolder(folder), where, openLine);
    return MessageID(folder);
}

// The store keeps the folder's id as a property under the given tag. A store without that property
// throws MAPI_E_NOT_FOUND.
MessageID MailDatabase::OpenStoreFolder(std::uint32_t tag, const char *where, int getLine, int openLine)
{
    pim::PropRow props;
    Check(m_store->session->GetStoreProps(m_store->id, {tag}, props), where, getLine);
    if (props.empty() || pim::PropType(props[0].tag) == pim::PT_ERROR)
        throw Exception(pim::MAPI_E_NOT_FOUND, where, getLine);
    Check(m_store->session->OpenFolder(props[0].value.bytes), where, openLine);
    return MessageID(props[0].value.bytes);
}

boost::intrusive_ptr<IQueryResult<MailMessage>> MailDatabase::Select(IWhereCondition *where, ISortBy *sort)
{
    auto *mailWhere = dynamic_cast<MailWhereCondition *>(where);
    auto *mailSort = dynamic_cast<MailSortBy *>(sort);
    // A null argument means no condition or no order, but one of a foreign type would also come
    // out of the cast as null, so it is refused instead of being silently ignored.
    if ((where && !mailWhere) || (sort && !mailSort))
        throw Exception(Bstrlib::BString(u"Only mail conditions and sort orders select mail"), kSelect, 119);
    return SelectMail(mailWhere, mailSort);
}

boost::intrusive_ptr<MailQueryResult> MailDatabase::SelectMail(MailWhereCondition *where, MailSortBy *sort)
{
    RequireOpen(kSelect, 119);
    boost::intrusive_ptr<MailQueryResult> result(new MailQueryResult(m_log));
    result->AttachStore(m_store, m_sink);
    const MessageID inbox = OpenReceiveFolder(kSelect, 138, 141);
    result->AddFolder(inbox);
    // Messages the rows cannot decide are loaded later, a slice per call, and placed together.
    std::vector<std::shared_ptr<MailMessage>> deferred;
    ReadMessagesFromFolder(inbox, where, sort, true, *result, deferred);
    // Taken before the sent folder is read, to tell below whether both folders gave rows. With 5
    // from the inbox and 3 sent, 5 is neither 0 nor 8, so the result is not marked ordered; with 5
    // and 0, or 0 and 3, it can be.
    const int fromInbox = result->GetCount();
    if (where && where->GetIncludeSentItems()) {
        const MessageID sent = OpenStoreFolder(pim::PR_IPM_SENTMAIL_ENTRYID, kSelect, 155, 158);
        result->AddFolder(sent);
        ReadMessagesFromFolder(sent, where, sort, false, *result, deferred);
    }
    // The result gets its own copies of condition and order, since the caller keeps its objects,
    // and has them before the undecided messages are queued.
    if (where)
        result->SetCondition(where->Clone());
    if (sort) {
        result->SetSortOrder(sort->Clone());
        // Two folders listed one after the other are not in one order.
        result->SetOrdered(sort->IsOrderedByStore() && (fromInbox == 0 || fromInbox == result->GetCount()));
    }
    result->QueueMessages(std::move(deferred));
    return result;
}

boost::intrusive_ptr<MailQueryResult> MailDatabase::SelectSentMail(MailSortBy *sort)
{
    RequireOpen(kSelect, 119);
    boost::intrusive_ptr<MailQueryResult> result(new MailQueryResult(m_log));
    result->AttachStore(m_store, m_sink);
    const MessageID sent = OpenStoreFolder(pim::PR_IPM_SENTMAIL_ENTRYID, kSelect, 155, 158);
    result->AddFolder(sent);
    std::vector<std::shared_ptr<MailMessage>> deferred;
    // With no condition each row counts as a match, so nothing is added to deferred here.
    ReadMessagesFromFolder(sent, nullptr, sort, false, *result, deferred);
    if (sort) {
        result->SetSortOrder(sort->Clone());
        result->SetOrdered(sort->IsOrderedByStore());
    }
    result->QueueMessages(std::move(deferred));
    return result;
}

// Reads one slice of each folder, newest first, and appends at once only messages that no unread
// row can be newer than. For example, if the inbox slice ends at time 50 with more to come and the
// sent folder is fully read with 80 and 40, the cut is 50: 80 is appended and 40 is queued. The
// inbox's messages are appended before the sent ones, not merged by time.
boost::intrusive_ptr<MailQueryResult> MailDatabase::SelectNewestFirst(const MailWhereCondition &where)
{
    RequireOpen(kSelect, 119);
    const pim::MessageSession::Reads together(*m_store->session);
    boost::intrusive_ptr<MailQueryResult> result(new MailQueryResult(m_log));
    result->AttachStore(m_store, m_sink);
    std::vector<std::shared_ptr<MailMessage>> deferred;
    NewestRead reads[2];
    const MessageID inbox = OpenReceiveFolder(kSelect, 138, 141);
    result->AddFolder(inbox);
    ReadMessagesFromFolder(inbox, &where, nullptr, true, *result, deferred, &reads[0]);
    if (where.GetIncludeSentItems()) {
        const MessageID sent = OpenStoreFolder(pim::PR_IPM_SENTMAIL_ENTRYID, kSelect, 155, 158);
        result->AddFolder(sent);
        ReadMessagesFromFolder(sent, &where, nullptr, false, *result, deferred, &reads[1]);
    }
    // A folder's rows past its slice are no newer than its slice's last: what the
    // other folder's slice holds below that waits for the rest.
    std::uint64_t cut = 0;
    // The larger of the two ends counts, as either folder may still hold rows up to its own. A
    // folder read to its end sets no limit; if both are, the cut stays 0 and everything listed is
    // appended.
    for (const NewestRead &read : reads)
        if (read.more)
            cut = std::max(cut, read.last);
    std::vector<std::shared_ptr<MailMessage>> later;
    for (NewestRead &read : reads)
        for (auto &[message, time] : read.listed) {
            if (time >= cut)
                result->AppendDirect(std::move(message));
            else
                later.push_back(std::move(message));
        }
    // Messages that already matched go ahead of those still undecided.
    later.insert(later.end(), std::make_move_iterator(deferred.begin()), std::make_move_iterator(deferred.end()));
    result->SetCondition(where.Clone());
    result->QueueMessages(std::move(later));
    return result;
}

// Reads the folder's first slice and sorts its rows three ways: matches are appended, or with
// newest collected in its list; undecided ones go to deferred; the others are dropped. With
// newest, the table is ordered by delivery time and sort is ignored.
void MailDatabase::ReadMessagesFromFolder(const MessageID &folder, const MailWhereCondition *where,
                                          const MailSortBy *sort, bool inReceiveFolder, MailQueryResult &result,
                                          std::vector<std::shared_ptr<MailMessage>> &deferred, NewestRead *newest)
{
    std::unique_ptr<pim::ContentsTable> table;
    // Listed once, in the order asked for.
    std::uint32_t sortTag = 0;
    bool descending = false;
    if (newest) {
        sortTag = pim::PR_MESSAGE_DELIVERY_TIME;
        descending = true;
    } else if (sort) {
        sortTag = SortTag(sort->GetSortText());
        descending = sort->GetDirection() == Descending;
    }
    Check(m_store->session->GetContentsTable(folder.Bytes(), sortTag, descending, table), kRead, 174);
    Check(table->SetColumns(std::vector<std::uint32_t>(std::begin(kRowColumns), std::end(kRowColumns))), kRead, 229);
    std::uint32_t remaining = 0;
    Check(table->GetRowCount(remaining), kRead, 234);
    bool carryOn = false;
    std::vector<pim::PropRow> rows;
    // The rows past the first slice are read a slice per UI-thread call.
    if (remaining > MailQueryResult::kLoadSlice) {
        remaining = MailQueryResult::kLoadSlice;
        carryOn = true;
    }
    while (remaining > 0) {
        const std::uint32_t ask = remaining > pim::kMaxRowsPerQuery ? pim::kMaxRowsPerQuery : remaining;
        // Lowered by the number asked for, not the number returned, so the loop ends even if the
        // table yields fewer rows. A slice of 100 with a query limit of 40 would be asked for as
        // 40, 40 and 20.
        remaining -= ask;
        if (table->QueryRows(ask, rows) != pim::S_OK_)
            throw Exception(Bstrlib::BString(u"Couldn't find the Mail store"), kRead, 255);
        for (const pim::PropRow &row : rows) {
            std::uint64_t time = 0;
            if (newest && std::size_t(RowDeliveryTime) < row.size() &&
                pim::PropType(row[RowDeliveryTime].tag) != pim::PT_ERROR)
                time = std::uint64_t(row[RowDeliveryTime].value.integer);
            // Noted before the condition is tested: the cut depends on how far the table was read,
            // even when the last row does not match.
            if (newest)
                newest->last = time;
            MatchResult answer = Match;
            if (where)
                answer = where->IsMatch(row, inReceiveFolder);
            if (answer == NoMatch)
                continue;
            auto message = MailQueryResult::FromRow(row, m_store);
            if (!message)
                continue;
            // Not appended yet, because the cut is known only after both folders have been read.
            if (answer == Match && newest)
                newest->listed.emplace_back(std::move(message), time);
            else if (answer == Match)
                result.AppendDirect(std::move(message));
            else
                deferred.push_back(std::move(message));
        }
    }
    if (newest)
        newest->more = carryOn;
    // The table goes along with its columns set and its first slice already read. The flag goes
    // too, since Receiver conditions on later rows depend on it.
    if (carryOn)
        result.QueueRows(std::move(table), inReceiveFolder);
}

// Creates the message in the outgoing folder, then adds its one recipient and its properties, and
// submits it last, when it is complete. The body is stored as the subject, which is where row
// conditions look for the text. A failure before the submit throws; a failed submit returns
// Unknown.
DatabaseOperationResult MailDatabase::Insert(MailMessage *message)
{
    RequireOpen(kInsert, 289);
    if (!message)
        return Unknown;
    pim::MessageSession &session = *m_store->session;
    const MessageID outgoing = OpenStoreFolder(pim::PR_OUTGOING_FOLDER_ENTRYID, kInsert, 301, 304);
    pim::EntryId created;
    Check(session.CreateMessage(outgoing.Bytes(), created), kInsert, 307);
    const bool sms = m_storeName == u"SMS";
    pim::PropRow recipient{{pim::PR_RECIPIENT_TYPE, pim::PropertyValue::Integer(pim::MAPI_TO)},
                           {pim::PR_ADDRTYPE_W, pim::PropertyValue::Text(sms ? u"SMS" : u"Mail")},
                           {pim::PR_EMAIL_ADDRESS_W, pim::PropertyValue::Text(std::u16string(message->GetReceiver().view()))}};
    Check(session.AddRecipients(created, {recipient}), kInsert, 336);
    pim::PropRow values{{pim::PR_SUBJECT_W, pim::PropertyValue::Text(std::u16string(message->GetBody().view()))},
                        {pim::PR_MESSAGE_FLAGS, pim::PropertyValue::Integer(pim::MSGFLAG_UNSENT | pim::MSGFLAG_FROMME)},
                        {pim::PR_MSG_STATUS, pim::PropertyValue::Integer(sms ? 0x40000 : 0x20000)}};
    Check(session.SetMessageProps(created, values), kInsert, 360);
    return session.SubmitMessage(created) == pim::S_OK_ ? Success : Unknown;
}

// Tries the receive folder first. Partial completion is taken to mean that the message is not in
// that folder, so the sent folder is opened and tried next; the same answer there gives
// DoesNotExist. Any other failure gives Unknown, without a second try.
DatabaseOperationResult MailDatabase::Delete(MailMessage *message)
{
    RequireOpen(kDelete, 377);
    if (!message)
        return DoesNotExist;
    pim::MessageSession &session = *m_store->session;
    const MessageID inbox = OpenReceiveFolder(kDelete, 389, 392);
    std::int32_t rc = session.DeleteMessage(inbox.Bytes(), message->GetID().Bytes());
    if (rc == pim::MAPI_W_PARTIAL_COMPLETION) {
        const MessageID sent = OpenStoreFolder(pim::PR_IPM_SENTMAIL_ENTRYID, kDelete, 410, 413);
        rc = session.DeleteMessage(sent.Bytes(), message->GetID().Bytes());
        if (rc == pim::MAPI_W_PARTIAL_COMPLETION)
            return DoesNotExist;
    }
    return rc == pim::S_OK_ ? Success : Unknown;
}

DatabaseOperationResult MailDatabase::Update(MailMessage *) { return InvalidOperation; }

// Counts the receive folder only, from the folder's own unread property, so no messages are
// listed.
std::int32_t MailDatabase::GetUnreadMessageCount()
{
    RequireOpen(kUnread, 491);
    const MessageID inbox = OpenReceiveFolder(kUnread, 506, 509);
    pim::PropRow props;
    Check(m_store->session->GetFolderProps(inbox.Bytes(), {pim::PR_CONTENT_UNREAD}, props), kUnread, 523);
    if (props.empty() || pim::PropType(props[0].tag) == pim::PT_ERROR)
        throw Exception(pim::MAPI_E_NOT_FOUND, kUnread, 523);
    return std::int32_t(props[0].value.integer);
}

// The caller owns the returned object, so its scope decides how long the reads are held together.
pim::MessageSession::Reads MailDatabase::ReadTogether()
{
    RequireOpen(kSelect, 119);
    return pim::MessageSession::Reads(*m_store->session);
}

// Rows without a sender address are left out, so the list can be shorter than the unread count.
std::vector<std::pair<MessageID, Bstrlib::BString>> MailDatabase::GetUnreadSenders()
{
    RequireOpen(kUnread, 491);
    const MessageID inbox = OpenReceiveFolder(kUnread, 506, 509);
    std::vector<pim::PropRow> rows;
    Check(m_store->session->GetUnreadSenders(inbox.Bytes(), rows), kUnread, 523);
    std::vector<std::pair<MessageID, Bstrlib::BString>> senders;
    senders.reserve(rows.size());
    for (const pim::PropRow &row : rows)
        if (row.size() == 2 && pim::PropType(row[1].tag) != pim::PT_ERROR)
            senders.emplace_back(MessageID(row[0].value.bytes), MailMessage::SenderAddressOf(row[1].value.text));
    return senders;
}

// In MAPI, different entry id bytes can name the same object, so the session compares them. A
// comparison that fails counts as not equal.
bool MailDatabase::CompareIDs(const MessageID &first, const MessageID &second)
{
    RequireOpen(kCompare, 534);
    std::uint32_t result = 0;
    return m_store->session->CompareEntryIDs(second.Bytes(), first.Bytes(), result) == pim::S_OK_ && result == 1;
}

// Works by store name alone and so does not need the store to be open.
void MailDatabase::Synchronize() { pim::MailSyncMessages(m_storeName.view(), 9); }

// A second call does nothing. After the first, methods guarded by RequireOpen throw.
void MailDatabase::DeleteStore()
{
    if (!m_store)
        return;
    // The phone's own inbox must not keep the store open.
    if (const platform::window::HWND inbox = platform::window::FindWindow(u"Inbox.MainWnd"))
        platform::window::SendMessage(inbox, platform::window::WM_CLOSE, 0, 0);
    // Stops the notifications before the store goes. Unadvise acts on the sink itself, so anyone
    // else still holding it gets no more events either.
    if (m_sink) {
        m_sink->Unadvise();
        m_sink.reset();
    }
    m_store->session->DeleteStore(m_store->id);
    m_store.reset();
}

} // namespace Trelin::database
