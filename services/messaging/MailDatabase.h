#pragma once
// One message store, picked by its display name: live queries of its received
// (and on request sent) messages, sending, deleting, unread counts and
// synchronisation. Owns the store's notification sink, which keeps every query
// result of the store current. UI thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "services/database/IDatabase.h"
#include "services/messaging/MailAdviseSink.h"
#include "services/messaging/MailMessage.h"
#include "services/messaging/MailQueryResult.h"

namespace Trelin::database {

class MailDatabase : public IDatabase<MailMessage> {
public:
    // Throws Trelin::Exception when the store cannot be opened.
    MailDatabase(const Bstrlib::BString &storeName, const boost::intrusive_ptr<Log::IScopedLog> &log);
    virtual ~MailDatabase();
    MailDatabase(const MailDatabase &) = delete;
    MailDatabase &operator=(const MailDatabase &) = delete;

    // Either argument may be null; a non-null one must be a mail condition or order.
    boost::intrusive_ptr<IQueryResult<MailMessage>> Select(IWhereCondition *where, ISortBy *sort) override;
    boost::intrusive_ptr<MailQueryResult> SelectMail(MailWhereCondition *where, MailSortBy *sort);
    // The store's sent items alone, kept current like any query; the sort may be null.
    boost::intrusive_ptr<MailQueryResult> SelectSentMail(MailSortBy *sort);
    // The inbox and, where the condition includes them, the sent items, each folder
    // read newest first by the store, the result in no order of its own (its caller
    // orders it). Its first slice is the newest messages of both folders: the rest
    // of it, loaded a slice at a time, is no newer than any of them.
    boost::intrusive_ptr<MailQueryResult> SelectNewestFirst(const MailWhereCondition &where);
    // Sends a new message to the given message's receiver with its body as text.
    DatabaseOperationResult Insert(MailMessage *message) override;
    DatabaseOperationResult Delete(MailMessage *message) override;
    DatabaseOperationResult Update(MailMessage *message) override;

    std::int32_t GetUnreadMessageCount();
    // The inbox's unread messages not from this phone, each with its sender's
    // address as the message gives it (GetSenderAddress), in one read.
    std::vector<std::pair<MessageID, Bstrlib::BString>> GetUnreadSenders();
    // The store's reads on this thread share one read while it lives (MessageSession::Reads).
    platform::pim::MessageSession::Reads ReadTogether();
    bool CompareIDs(const MessageID &first, const MessageID &second);
    void Synchronize();
    void DeleteStore();

    const Bstrlib::BString &GetStoreName() const noexcept { return m_storeName; }

    static void *s_pvSwigType;

private:
    // A folder's first slice read newest first, held back from the result.
    struct NewestRead {
        // What matched, with each one's delivery time.
        std::vector<std::pair<std::shared_ptr<MailMessage>, std::uint64_t>> listed;
        // Whether rows are left past the slice, and the delivery time of its last row.
        bool more = false;
        std::uint64_t last = 0;
    };
    // With `newest`, the folder is read newest first and what matches goes to it.
    void ReadMessagesFromFolder(const MessageID &folder, const MailWhereCondition *where, const MailSortBy *sort,
                                bool inReceiveFolder, MailQueryResult &result,
                                std::vector<std::shared_ptr<MailMessage>> &deferred, NewestRead *newest = nullptr);
    MessageID OpenReceiveFolder(const char *where, int getLine, int openLine);
    MessageID OpenStoreFolder(std::uint32_t tag, const char *where, int getLine, int openLine);
    void RequireOpen(const char *where, int line) const;

    Bstrlib::BString m_storeName;
    std::shared_ptr<MailStore> m_store;
    boost::intrusive_ptr<MailAdviseSink> m_sink;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
};

} // namespace Trelin::database
