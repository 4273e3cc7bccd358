#include <gtest/gtest.h>

#include <thread>

#include "platform/registry/RegistryApi.h"
#include "services/machine_status/Store.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace reg = platform::registry;

namespace {

struct Fired {
    int count = 0;
    std::thread::id thread;
    void Run()
    {
        ++count;
        thread = std::this_thread::get_id();
    }
};

class StoreTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    Store store;
};

TEST_F(StoreTest, MemoryNamesKeepTheirFirstType)
{
    store.SetStringValue(0, u"name", u"text");
    store.SetIntValue(0, u"name", 5);
    EXPECT_EQ(store.GetStringValue(0, u"name"), u"text");
    EXPECT_EQ(store.GetIntValue(0, u"name"), 0);

    IStorageProvider *memory = store.GetProvider(0);
    ASSERT_NE(memory, nullptr);
    const std::uint8_t bytes[3] = {1, 2, 3};
    EXPECT_FALSE(memory->SetBinaryValue(u"name", BinaryRegistryData(bytes, 3)));
    EXPECT_TRUE(memory->SetIntValue(u"number", -7));
    EXPECT_FALSE(memory->SetStringValue(u"number", u"x"));
    EXPECT_EQ(store.GetIntValue(0, u"number"), -7);
    EXPECT_TRUE(memory->SetBinaryValue(u"blob", BinaryRegistryData(bytes, 3)));
    EXPECT_EQ(store.GetBinaryValue(1, u"blob"), BinaryRegistryData(bytes, 3)); // always from memory
    EXPECT_EQ(store.GetBinaryValue(0, u"missing").GetSize(), 0u);
    EXPECT_EQ(store.GetStringValue(0, u"missing"), u"");
}

TEST_F(StoreTest, MemoryEventsFireOnEverySetOnceAsked)
{
    store.SetStringValue(0, u"quiet", u"a"); // no event yet: nothing to fire
    Fired fired;
    store.GetValueChangedEvent(0, u"quiet")->Connect(&fired, &Fired::Run);
    EXPECT_EQ(store.GetValueChangedEvent(0, u"quiet"), store.GetValueChangedEvent(0, u"quiet"));
    store.SetStringValue(0, u"quiet", u"b");
    store.SetStringValue(0, u"quiet", u"b");
    EXPECT_EQ(fired.count, 2);
    store.SetIntValue(0, u"quiet", 1); // refused: fires nothing
    EXPECT_EQ(fired.count, 2);
}

TEST_F(StoreTest, MemoryIntegerAccessIsTraced)
{
    testsupport::DebugCapture out;
    store.SetIntValue(0, u"count", 12);
    store.GetIntValue(0, u"count");
    EXPECT_TRUE(out.Contains(u"MemoryStorageProvider::SetIntValue: count 12\r\n"));
    EXPECT_TRUE(out.Contains(u"MemoryStorageProvider::GetIntValue: count\r\n"));
}

TEST_F(StoreTest, PersistentValuesLiveUnderTheProductKey)
{
    EXPECT_EQ(store.GetIntValue(1, u"Missing"), 0);
    EXPECT_EQ(store.GetStringValue(1, u"Missing"), u"");
    store.SetIntValue(1, u"Count", 3);
    store.SetStringValue(1, u"Title", u"Home");
    std::uint32_t stored = 0;
    ASSERT_EQ(reg::GetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Count", stored), reg::ERROR_SUCCESS);
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(store.GetStringValue(1, u"Title"), u"Home");
    // A binary value is only rewritten, never made.
    const std::uint8_t bytes[2] = {9, 8};
    EXPECT_FALSE(store.GetProvider(1)->SetBinaryValue(u"Blob", BinaryRegistryData(bytes, 2)));
}

// A deleted name is not there at all, of any type, in either provider; deleting
// one that is not there is no error.
TEST_F(StoreTest, ADeletedNameIsGoneFromEitherProvider)
{
    for (const std::int32_t provider : {Store::kMemoryProvider, Store::kPersistentProvider}) {
        SCOPED_TRACE(provider);
        store.SetStringValue(provider, u"Words", u"kept");
        store.SetIntValue(provider, u"Number", 12);
        store.DeleteValue(provider, u"Words");
        store.DeleteValue(provider, u"Number");
        store.DeleteValue(provider, u"Never");
        EXPECT_EQ(store.GetStringValue(provider, u"Words"), u"");
        EXPECT_EQ(store.GetIntValue(provider, u"Number"), 0);
        // Gone, not emptied: the name takes another type now.
        EXPECT_TRUE(store.GetProvider(provider)->SetIntValue(u"Words", 3));
        EXPECT_EQ(store.GetIntValue(provider, u"Words"), 3);
    }
    std::uint32_t type = 0;
    for (const char16_t *name : {u"Number", u"Never"}) {
        reg::Key key = reg::Key::Null;
        ASSERT_EQ(reg::OpenKey(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", reg::KEY_READ, key),
                  reg::ERROR_SUCCESS);
        EXPECT_EQ(reg::QueryValue(key, name, &type, nullptr, nullptr), reg::ERROR_FILE_NOT_FOUND);
        reg::CloseKey(key);
    }
}

TEST_F(StoreTest, PersistentEventsArriveOnTheUiThreadForAnyWriter)
{
    IStorageProvider::ChangedEvent *event = store.GetValueChangedEvent(1, u"Shared");
    EXPECT_EQ(event, store.GetValueChangedEvent(1, u"Shared"));
    Fired fired;
    event->Connect(&fired, &Fired::Run);

    store.SetIntValue(1, u"Shared", 1);
    EXPECT_EQ(fired.count, 0); // the setter fires nothing itself
    ASSERT_TRUE(ui.RunUntil([&] { return fired.count == 1; }));

    std::thread([] {
        reg::SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Shared", 2);
    }).join();
    ASSERT_TRUE(ui.RunUntil([&] { return fired.count == 2; }));
    EXPECT_EQ(fired.thread, std::this_thread::get_id());
}

TEST_F(StoreTest, ADestroyedProviderRunsNothingItPosted)
{
    Fired fired;
    {
        Store doomed;
        doomed.GetValueChangedEvent(1, u"Gone")->Connect(&fired, &Fired::Run);
        const std::size_t before = ui.Wakes();
        doomed.SetIntValue(1, u"Gone", 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ui.Wakes() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GT(ui.Wakes(), before);
    }
    ui.Get().ProcessAll();
    EXPECT_EQ(fired.count, 0);
}

TEST_F(StoreTest, GeneratedKeysCountUp)
{
    EXPECT_EQ(store.GenerateKey(), u"store_0");
    EXPECT_EQ(store.GenerateKey(), u"store_1");
    EXPECT_EQ(store.GenerateKey(), u"store_2");
    Store other;
    EXPECT_EQ(other.GenerateKey(), u"store_0");
}

TEST_F(StoreTest, AnUnknownProviderIsAClearError)
{
    EXPECT_EQ(store.GetProvider(2), nullptr);
    EXPECT_EQ(store.GetProvider(-1), nullptr);
    try {
        store.SetIntValue(5, u"x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Store::SetIntValue has no storage provider 5.");
    }
    EXPECT_THROW(store.GetStringValue(2, u"x"), std::invalid_argument);
    EXPECT_THROW(store.GetValueChangedEvent(-1, u"x"), std::invalid_argument);
}

} // namespace
