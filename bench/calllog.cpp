// The call history: reading the phone's log alone, and the store's query that
// also finds each entry's contact (500 entries against 5,000 contacts, and the
// same entries against an empty contact store as the reference).
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/CallLog.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "services/calllog/CallLogDatabase.h"
#include "services/contacts/PoomDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace pim = platform::pim;

std::u16string Number(int i)
{
    std::u16string digits = u"+49 170 ";
    for (char c : std::to_string(1000000 + i))
        digits += char16_t(c);
    return digits;
}

// A device root of its own with `contacts` contacts and 500 calls, every other
// one from a contact's number written without separators.
class Device {
public:
    explicit Device(int contacts)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        platform::fs::SetDeviceRoot(m_path);
        Trelin::services::contacts::PoomDatabase::DestroyInstance();
        std::string error;
        auto store = pim::ContactStore::Open(error);
        const int mobile = pim::FieldIndex(u"MobileTelephoneNumber");
        const int last = pim::FieldIndex(u"LastName");
        for (int i = 0; i < contacts; ++i) {
            std::int32_t oid = 0;
            store->Save(oid, {{mobile, pim::PropertyValue::Text(Number(i))},
                              {last, pim::PropertyValue::Text(u"Contact " + Number(i))}});
        }
        pim::DeleteAllCallLogRecords();
        for (int i = 0; i < 500; ++i) {
            pim::CallLogRecord r;
            r.startTime = 130000000000000000ull + std::uint64_t(i) * 10000000ull;
            r.endTime = r.startTime + 10000000ull;
            r.direction = std::uint32_t(i % 3);
            std::u16string number = i % 2 ? Number(i * 9) : Number(9000000 + i);
            std::erase(number, u' ');
            r.number = number;
            pim::AddCallLogRecord(r);
        }
    }
    ~Device()
    {
        Trelin::services::contacts::PoomDatabase::DestroyInstance();
        platform::fs::SetDeviceRoot({});
        std::filesystem::remove_all(m_path);
    }

private:
    std::string m_path;
};

// Reference: the platform's log read by position, no contact lookups.
void BM_ReadCallLogRecords(benchmark::State &state)
{
    Device device(0);
    for (auto _ : state) {
        pim::HCALLLOG log = nullptr;
        pim::PhoneOpenCallLog(&log);
        pim::CallLogRecord r;
        for (std::uint32_t i = 0; pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, i, nullptr) == pim::S_OK; ++i)
            pim::PhoneGetCallLogEntry(log, &r);
        pim::PhoneCloseCallLog(log);
        benchmark::DoNotOptimize(r.startTime);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ReadCallLogRecords)->Unit(benchmark::kMillisecond);

// The store's query with a lookup per entry, against `range(0)` contacts.
void BM_SelectCallHistory(benchmark::State &state)
{
    Device device(int(state.range(0)));
    Trelin::database::CallLogDatabase db;
    int matched = 0;
    for (auto _ : state) {
        auto result = db.Select(nullptr, nullptr);
        matched = 0;
        for (int i = 0; i < result->GetCount(); ++i)
            matched += result->GetItem(i)->GetPoomContact().has_value();
    }
    state.counters["matched"] = matched;
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_SelectCallHistory)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
