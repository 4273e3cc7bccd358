#pragma once
// The device's mail accounts: every message store but the SMS store, and the
// ActiveSync store only while an ActiveSync partnership synchronises mail. Each
// Select reads the stores afresh and returns a snapshot.
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "services/database/IDatabase.h"
#include "services/messaging/MailAccount.h"

namespace Trelin::database {

class MailAccountDatabase : public IDatabase<MailAccount> {
public:
    explicit MailAccountDatabase(const boost::intrusive_ptr<Log::IScopedLog> &log) : m_log(log) {}
    virtual ~MailAccountDatabase() = default;

    // Both arguments are ignored.
    boost::intrusive_ptr<IQueryResult<MailAccount>> Select(IWhereCondition *where, ISortBy *sort) override;
    DatabaseOperationResult Insert(MailAccount *) override { return InvalidOperation; }
    DatabaseOperationResult Delete(MailAccount *) override { return InvalidOperation; }
    DatabaseOperationResult Update(MailAccount *) override { return InvalidOperation; }

    // Throws Trelin::Exception when the stores cannot be read.
    void PopulateAccounts();
    // Whether an ActiveSync partnership synchronises mail.
    static bool ActiveSyncSyncsMail();

    static void *s_pvSwigType;

private:
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    std::vector<MailAccount> m_accounts;
};

} // namespace Trelin::database
