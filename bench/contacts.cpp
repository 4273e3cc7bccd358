// Contact queries and store notifications. A query over 5,000 contacts read in
// order should cost the same per item as one over 500; one notification with
// 5,000 live contacts should cost no more per contact than with 500.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "services/contacts/PoomDatabase.h"
#include "services/contacts/PoomSortBy.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::services::contacts;

namespace {

// A device root holding `count` contacts, made once per size.
struct Filled {
    explicit Filled(int count)
    {
        std::filesystem::remove(root.Path() + "/contacts.txt");
        std::string error;
        store = platform::pim::ContactStore::Open(error);
        const int fileAs = platform::pim::FieldIndex(u"FileAs");
        const int mobile = platform::pim::FieldIndex(u"MobileTelephoneNumber");
        for (int i = 0; i < count; ++i) {
            std::int32_t oid = 0;
            const std::u16string n(1, char16_t(u'A' + i % 26));
            store->Save(oid, {{fileAs, platform::pim::PropertyValue::Text(n + u" " + std::u16string(4, char16_t(u'a' + i % 23)))},
                              {mobile, platform::pim::PropertyValue::Text(u"+44 20 " + std::u16string(1, char16_t(u'0' + i % 10)))}});
        }
    }
    ~Filled() { PoomDatabase::DestroyInstance(); }
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    std::shared_ptr<platform::pim::ContactStore> store;
};

Filled &Root(int count)
{
    static std::unique_ptr<Filled> filled;
    static int size = -1;
    if (size != count) {
        filled.reset();
        filled = std::make_unique<Filled>(count);
        size = count;
    }
    return *filled;
}

// Every contact of the store through the platform query, in sort order: per item.
void BM_StoreQueryInOrder(benchmark::State &state)
{
    Filled &filled = Root(int(state.range(0)));
    std::string error;
    for (auto _ : state) {
        auto query = filled.store->Query(u"", u"[FileAs]", false, error);
        const int count = query->Count();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(query->ItemAt(i));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreQueryInOrder)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A contact query as a page makes it: Select, then every shown contact's name.
void BM_SelectAndReadShownContacts(benchmark::State &state)
{
    Root(int(state.range(0)));
    PoomSortBy sort;
    sort.SORTBY(Bstrlib::BString(u"FileAs"), Trelin::database::Ascending);
    for (auto _ : state) {
        auto result = PoomDatabase::Instance().Select(nullptr, &sort);
        for (int i = 0; i < result->GetCount(); ++i)
            benchmark::DoNotOptimize(const_cast<PoomContact *>(result->GetItem(i))->GetFileAs());
    }
}
BENCHMARK(BM_SelectAndReadShownContacts)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One change notification while `range` contacts are alive, with one live result.
void BM_NotificationWithLiveContacts(benchmark::State &state)
{
    Root(500);
    std::vector<boost::intrusive_ptr<PoomContact>> live;
    const PoomItem item{1};
    for (int i = 0; i < state.range(0); ++i)
        live.emplace_back(new PoomContact(&item));
    auto result = PoomDatabase::Instance().Select(nullptr, nullptr);
    for (auto _ : state)
        PoomDatabase::Instance().OnContactChanged.invoke(live.front().get());
    state.counters["live"] = double(state.range(0));
}
BENCHMARK(BM_NotificationWithLiveContacts)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Making the live contacts themselves: linear in their number.
void BM_MakeLiveContacts(benchmark::State &state)
{
    Root(500);
    const PoomItem item{1};
    for (auto _ : state) {
        std::vector<boost::intrusive_ptr<PoomContact>> live;
        live.reserve(size_t(state.range(0)));
        for (int i = 0; i < state.range(0); ++i)
            live.emplace_back(new PoomContact(&item));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeLiveContacts)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
