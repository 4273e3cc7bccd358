#include "services/calllog/CallLogDatabase.h"

#include "platform/pim/ContactSchema.h"
#include "services/calllog/CallLogQueryResult.h"
#include "services/calllog/CallLogWhereCondition.h"
#include "services/database/Exception.h"

#include <string>
#include <unordered_map>
#include <vector>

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
    std::vector<pim::CallLogRecord> records;
    records.reserve(std::size_t(count));
    // Every call of a number reads (GetName) the newest name any call of it came
    // with, also one that came with none (a call back); the log keeps each call's
    // own. No page shows this name for a call with a number: the pages name a
    // number by its contact, else by itself (tools/pages/shared/person_name.lua),
    // and show a call's name only for a call without a number, which this leaves
    // as it came. Scripts that read GetName see one name for a number.
    std::unordered_map<std::string, std::u16string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (const pim::HRESULT hr = pim::PhoneSeekCallLog(log.Get(), pim::CALLLOGSEEK_BEGINNING, i, &index);
            hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
        pim::CallLogRecord record;
        if (const pim::HRESULT hr = pim::PhoneGetCallLogEntry(log.Get(), &record); hr != pim::S_OK)
            throw Exception(hr, kSelect, __LINE__);
        if (record.name && !record.name->empty() && record.number && !record.number->empty())
            names.try_emplace(pim::NumberIdentity(*record.number), *record.name);
        if (!filter || filter->Keeps(record.direction))
            records.push_back(std::move(record));
    }
    log.Close();
    for (pim::CallLogRecord &record : records) {
        if (record.number && !record.number->empty())
            if (const auto named = names.find(pim::NumberIdentity(*record.number)); named != names.end())
                record.name = named->second;
        result->Append(std::make_unique<CallLogContact>(record));
    }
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
