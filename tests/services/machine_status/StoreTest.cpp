// The settings store: typed memory values with change events, persistent values
// in the registry whose changes reach the UI thread through the dispatcher.
#include "services/machine_status/Store.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryApi.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

using Bstrlib::BString;
using Trelin::Services::Store;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/trelin-store-XXXXXX";
        m_root = mkdtemp(pattern);
        platform::fs::SetDeviceRoot(m_root);
        CThreadDispatcher::Register(&dispatcher);
    }
    void TearDown() override
    {
        store.reset();
        CThreadDispatcher::Unregister();
        platform::fs::SetDeviceRoot({});
        std::filesystem::remove_all(m_root);
    }

    CThreadDispatcher dispatcher;
    boost::intrusive_ptr<Store> store{new Store};
    std::string m_root;
};

TEST_F(StoreTest, MemoryValuesKeepOneTypePerName)
{
    store->SetStringValue(Store::kMemoryProvider, BString(u"mode"), BString(u"fast"));
    store->SetIntValue(Store::kMemoryProvider, BString(u"mode"), 5);
    EXPECT_EQ(store->GetStringValue(Store::kMemoryProvider, BString(u"mode")), BString(u"fast"));
    EXPECT_EQ(store->GetIntValue(Store::kMemoryProvider, BString(u"mode")), 0);

    auto *memory = store->GetProvider(Store::kMemoryProvider);
    EXPECT_FALSE(memory->SetIntValue(BString(u"mode"), 5));
    EXPECT_FALSE(memory->SetBinaryValue(BString(u"mode"), BinaryRegistryData("ab", 2)));
    EXPECT_TRUE(memory->SetIntValue(BString(u"count"), 7));
    EXPECT_FALSE(memory->SetStringValue(BString(u"count"), BString(u"x")));
    EXPECT_EQ(store->GetIntValue(Store::kMemoryProvider, BString(u"count")), 7);
    EXPECT_EQ(store->GetStringValue(Store::kMemoryProvider, BString(u"absent")), BString());
}

TEST_F(StoreTest, MemoryEventsFireOnlyOnceAskedFor)
{
    store->SetStringValue(Store::kMemoryProvider, BString(u"a"), BString(u"1"));
    int fired = 0;
    auto *event = store->GetValueChangedEvent(Store::kMemoryProvider, BString(u"a"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event, store->GetValueChangedEvent(Store::kMemoryProvider, BString(u"a")));
    auto count = [&fired] { ++fired; };
    lodrin::event<void()> &e = *event;
    e.Connect(&count, &decltype(count)::operator());
    store->SetStringValue(Store::kMemoryProvider, BString(u"a"), BString(u"1"));
    store->SetStringValue(Store::kMemoryProvider, BString(u"a"), BString(u"1"));
    EXPECT_EQ(fired, 2);
    // A refused set fires nothing.
    store->SetIntValue(Store::kMemoryProvider, BString(u"a"), 3);
    EXPECT_EQ(fired, 2);
}

TEST_F(StoreTest, BinaryValuesLiveInMemoryWhateverTheId)
{
    const char bytes[] = {1, 2, 3};
    ASSERT_TRUE(store->GetProvider(Store::kMemoryProvider)->SetBinaryValue(BString(u"blob"), BinaryRegistryData(bytes, 3)));
    EXPECT_EQ(store->GetBinaryValue(Store::kPersistentProvider, BString(u"blob")), BinaryRegistryData(bytes, 3));
    EXPECT_EQ(store->GetBinaryValue(Store::kMemoryProvider, BString(u"none")).GetSize(), 0u);
}

TEST_F(StoreTest, KeysCountUpFromZero)
{
    EXPECT_EQ(store->GenerateKey(), BString(u"store_0"));
    EXPECT_EQ(store->GenerateKey(), BString(u"store_1"));
    EXPECT_EQ(store->GenerateKey(), BString(u"store_2"));
}

TEST_F(StoreTest, PersistentValuesAreRegistryValues)
{
    EXPECT_EQ(store->GetIntValue(Store::kPersistentProvider, BString(u"DisableLogging")), 0);
    EXPECT_EQ(store->GetStringValue(Store::kPersistentProvider, BString(u"EnableLandscape")), BString());
    store->SetStringValue(Store::kPersistentProvider, BString(u"EnableLandscape"), BString(u"true"));
    store->SetIntValue(Store::kPersistentProvider, BString(u"EnableCrashDumps"), 4);

    std::uint32_t dword = 0;
    ASSERT_EQ(platform::registry::GetDWORD(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin",
                                           u"EnableCrashDumps", dword),
              platform::registry::ERROR_SUCCESS);
    EXPECT_EQ(dword, 4u);
    // Another store (another process, later) reads what this one wrote.
    boost::intrusive_ptr<Store> other(new Store);
    EXPECT_EQ(other->GetStringValue(Store::kPersistentProvider, BString(u"EnableLandscape")), BString(u"true"));
}

TEST_F(StoreTest, PersistentChangesFireOnTheDispatchingThread)
{
    int fired = 0;
    std::thread::id firedOn;
    auto handler = [&] {
        ++fired;
        firedOn = std::this_thread::get_id();
    };
    auto *event = store->GetValueChangedEvent(Store::kPersistentProvider, BString(u"Wallpaper"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event, store->GetValueChangedEvent(Store::kPersistentProvider, BString(u"Wallpaper")));
    event->Connect(&handler, &decltype(handler)::operator());

    std::mutex mutex;
    std::condition_variable posted;
    int wakes = 0;
    dispatcher.GetWakeSignal().connect([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        posted.notify_all();
    });
    std::thread writer([] {
        platform::registry::SetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Wallpaper",
                                      u"stars.png");
    });
    writer.join();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }));
    }
    EXPECT_EQ(fired, 0); // nothing fires on the notification thread
    dispatcher.ProcessAll();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedOn, std::this_thread::get_id());
}

TEST_F(StoreTest, DestroyedProviderDropsQueuedFirings)
{
    auto *event = store->GetValueChangedEvent(Store::kPersistentProvider, BString(u"Theme"));
    int fired = 0;
    auto handler = [&] { ++fired; };
    event->Connect(&handler, &decltype(handler)::operator());
    std::mutex mutex;
    std::condition_variable posted;
    bool wake = false;
    dispatcher.GetWakeSignal().connect([&] {
        std::lock_guard lock(mutex);
        wake = true;
        posted.notify_all();
    });
    platform::registry::SetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"Theme", u"dark");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return wake; }));
    }
    store.reset();
    dispatcher.ProcessAll();
    EXPECT_EQ(fired, 0);
}

} // namespace
