#include "services/calllog/CallLogDatabase.h"

#include "services/calllog/CallLogQueryResult.h"
#include "services/calllog/CallLogWhereCondition.h"
#include "services/database/Exception.h"

namespace Trelin::database {

namespace pim = platform::pim;

namespace {

constexpr const char *kSelect = "Trelin::database::CallLogDatabase::Select";

// Closes the log on every way out, so that no handle stays open after a throw.
class OpenLog {
public:
    OpenLog()
    {
        if (const pim::HRESULT hr = pim::PhoneOpenCallLog(&m_log); hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
    }
    ~OpenLog()
    {
        if (m_log)
            pim::PhoneCloseCallLog(m_log);
    }
    OpenLog(const OpenLog &) = delete;
    OpenLog &operator=(const OpenLog &) = delete;

    pim::HCALLLOG Get() const { return m_log; }
    void Close()
    {
        const pim::HRESULT hr = pim::PhoneCloseCallLog(m_log);
        m_log = nullptr;
        if (hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
    }

private:
    pim::HCALLLOG m_log = nullptr;
};

} // namespace

boost::intrusive_ptr<IQueryResult<CallLogContact>> CallLogDatabase::Select(IWhereCondition *where, ISortBy *)
{
    boost::intrusive_ptr<CallLogQueryResult> result(new CallLogQueryResult());
    // Only our own condition has a filter; another kind keeps every call.
    const auto *filter = dynamic_cast<const CallLogWhereCondition *>(where);
    OpenLog log;
    std::uint32_t last = 0;
    if (pim::PhoneSeekCallLog(log.Get(), pim::CALLLOGSEEK_END, 0, &last) != pim::S_OK)
        return result;
    std::uint64_t count = std::uint64_t(last) + 1;
    if (m_lastNumberOfCalls != 0 && m_lastNumberOfCalls < count)
        count = m_lastNumberOfCalls;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (const pim::HRESULT hr = pim::PhoneSeekCallLog(log.Get(), pim::CALLLOGSEEK_BEGINNING, i, &index);
            hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
        pim::CallLogRecord record;
        if (const pim::HRESULT hr = pim::PhoneGetCallLogEntry(log.Get(), &record); hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
        if (!filter || filter->Keeps(record.direction))
            result->Append(std::make_unique<CallLogContact>(record));
    }
    log.Close();
    return result;
}

DatabaseOperationResult CallLogDatabase::Insert(CallLogContact *)
{
    return InvalidOperation;
}

DatabaseOperationResult CallLogDatabase::Update(CallLogContact *)
{
    return InvalidOperation;
}

DatabaseOperationResult CallLogDatabase::Delete(CallLogContact *record)
{
    if (!record)
        return Unknown;
    const pim::CallLogRecord &r = record->GetRecord();
    return pim::DeleteCallLogRecord(r.startTime, r.endTime) ? Success : Unknown;
}

void CallLogDatabase::DeleteAll()
{
    pim::DeleteAllCallLogRecords();
}

} // namespace Trelin::database
