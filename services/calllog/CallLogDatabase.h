#pragma once
// The phone's call log as a store: the most recent calls filtered by direction,
// each with its matching contact; deletes in the log's record store. Holds no
// platform handle between calls. UI thread.
#include <cstdint>

#include "services/calllog/CallLogContact.h"
#include "services/database/IDatabase.h"

namespace Trelin::database {

class CallLogDatabase : public IDatabase<CallLogContact> {
public:
    CallLogDatabase() = default;
    virtual ~CallLogDatabase() = default;

    // where: a CallLogWhereCondition or null; the sort order is ignored. Reads the
    // first LastNumberOfCalls entries (all for 0), then filters. Each entry's name
    // is its number's: the newest name a call of that number (SameNumber) came
    // with, so that one number has one name on a page. Throws
    // Trelin::Exception with the platform's result code when the log fails.
    boost::intrusive_ptr<IQueryResult<CallLogContact>> Select(IWhereCondition *where, ISortBy *sort) override;
    // The log is written by the phone alone.
    DatabaseOperationResult Insert(CallLogContact *record) override;
    DatabaseOperationResult Update(CallLogContact *record) override;
    // The first record with the entry's start and end times; Unknown for any failure.
    DatabaseOperationResult Delete(CallLogContact *record) override;
    void DeleteAll();

    std::uint32_t GetLastNumberOfCalls() const noexcept { return m_lastNumberOfCalls; }
    void SetLastNumberOfCalls(std::uint32_t count) noexcept { m_lastNumberOfCalls = count; }

private:
    std::uint32_t m_lastNumberOfCalls = 0;
};

} // namespace Trelin::database
