/*
 * Checks when each communications setting can be switched, as the settings manager works it out
 * from flight mode, the phone radio and the registry. A test puts the device into a state, creates
 * a manager and asks it, or connects a recorder to its change signal and alters the state
 * afterwards. Such changes reach the manager through the UI dispatcher, so a test has to pump the
 * queue before it can see them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/phone/RadioState.h"
#include "platform/registry/RegistryApi.h"
#include "services/machine_status/SettingsItemManager.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services::CommunicationsSettings;
namespace phone = platform::phone;
namespace reg = platform::registry;

namespace {

// Keeps the reported types in the order of arrival, so a test can check the sequence as well as
// the set.
struct Changes {
    std::vector<SettingType::Value> types;
    void Run(SettingType::Value type) { types.push_back(type); }
};

struct Sentinel {
    int count = 0;
    void Run() { ++count; }
};

class CommunicationsSettingsTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(CommunicationsSettingsTest, FlightModeDisablesEverythingButItself)
{
    // Set before the manager exists, so the answers come from its initial evaluation and no queue
    // has to run.
    ASSERT_TRUE(phone::SwitchFlightMode(true));
    SettingsItemManager manager;
    EXPECT_TRUE(manager.GetEnabled(SettingType::AirplaneMode));
    EXPECT_FALSE(manager.GetEnabled(SettingType::Phone));
    EXPECT_FALSE(manager.GetEnabled(SettingType::Bluetooth));
    EXPECT_FALSE(manager.GetEnabled(SettingType::WiFi));
    EXPECT_FALSE(manager.GetEnabled(SettingType::MicrosoftPush));
    EXPECT_FALSE(manager.GetEnabled(SettingType::DataConnections));
    EXPECT_FALSE(manager.GetEnabled(SettingType::NONE));
}

TEST_F(CommunicationsSettingsTest, PushMailNeedsInternetAndAPartner)
{
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"ActiveSyncConfigured", 1),
              reg::ERROR_SUCCESS);
    // Wi-Fi must be off, or it could supply the internet access that the test credits to the phone
    // radio.
    ASSERT_FALSE(phone::IsWifiOn());
    {
        // The phone radio alone gives internet access.
        SettingsItemManager manager;
        EXPECT_TRUE(manager.GetEnabled(SettingType::MicrosoftPush));
    }
    ASSERT_TRUE(phone::SwitchPhoneRadio(false));
    {
        SettingsItemManager manager;
        EXPECT_FALSE(manager.GetEnabled(SettingType::MicrosoftPush));
        // Enabled means that the setting may be switched, not that it is on: the phone radio is
        // off here and still enabled.
        EXPECT_TRUE(manager.GetEnabled(SettingType::Phone));
    }
}

TEST_F(CommunicationsSettingsTest, LeavingFlightModeEnablesPhoneBluetoothAndWifiInOrder)
{
    ASSERT_TRUE(phone::SwitchFlightMode(true));
    SettingsItemManager manager;
    Changes changes;
    manager.OnEnabledChanged.Connect(&changes, &Changes::Run);
    ASSERT_EQ(RunDeviceTool(root.Path(), {"flightmode", "off"}), 0);
    // Pumps the dispatcher until three changes have come in; the exact comparison below then rules
    // out extra or repeated ones.
    ASSERT_TRUE(ui.RunUntil([&] { return changes.types.size() >= 3; }));
    // A later change, once seen, proves that the remaining evaluations (one per
    // watched change) ran and found nothing more to change.
    Trelin::Services::MachineStatus other;
    Sentinel sentinel;
    other.UpdateState.OnValueChanged.Connect(&sentinel, &Sentinel::Run);
    other.UpdateState.SetValue(1);
    ASSERT_TRUE(ui.RunUntil([&] { return sentinel.count > 0; }));
    EXPECT_EQ(changes.types,
              (std::vector<SettingType::Value>{SettingType::Phone, SettingType::Bluetooth, SettingType::WiFi}));
    EXPECT_TRUE(manager.GetEnabled(SettingType::AirplaneMode));
}

TEST_F(CommunicationsSettingsTest, TheCollectionOutlivesItsManager)
{
    boost::intrusive_ptr<SettingsItemCollection> items;
    {
        SettingsItemManager manager;
        // Takes a reference that keeps the collection alive when the manager goes at the end of
        // the block.
        items = manager.GetAllSettingsItems();
    }
    ASSERT_EQ(items->GetCount(), 5);
    EXPECT_EQ(items->GetItem(0)->Type, SettingType::AirplaneMode);
    EXPECT_EQ(items->GetItem(4)->Type, SettingType::MicrosoftPush);
    EXPECT_EQ(items->GetItem(4)->Requirements.size(), 3u);
    EXPECT_TRUE(items->GetItem(1)->Enabled);
    // Caught by hand because EXPECT_THROW would check the type but not the message.
    try {
        items->GetItem(5);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "vector");
    }
    EXPECT_THROW(items->GetItem(-1), std::out_of_range);
}

TEST_F(CommunicationsSettingsTest, EvaluationsStillQueuedDieWithTheirManager)
{
    auto manager = std::make_unique<SettingsItemManager>();
    Changes changes;
    manager->OnEnabledChanged.Connect(&changes, &Changes::Run);
    // Read before the switch, so a wake that comes at once is not missed.
    const std::size_t before = ui.Wakes();
    ASSERT_TRUE(phone::SwitchFlightMode(true));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits without pumping, because the evaluations must still be in the queue when the manager
    // is destroyed. The deadline turns a lost notification into a failure instead of a hang.
    while (ui.Wakes() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Proves that something was posted; otherwise the empty result at the end would mean nothing.
    ASSERT_GT(ui.Wakes(), before);
    manager.reset();
    ui.Get().ProcessAll(); // would run on a destroyed manager
    EXPECT_TRUE(changes.types.empty());
}

} // namespace
