/*
 * Drives the phone's radio switches, its list of wireless devices, the radio interface,
 * provisioning documents, the line calls and the clock, each test against a device root of its
 * own. What one call sets is mostly read back through another, such as a radio switched by its
 * record and then asked for by IsWifiOn. Substitute state is reset before and after each test,
 * which lets the recorded radio calls be compared as a complete list. The clock test alone waits
 * for a callback, so it shares its results under a mutex.
 */
#include <gtest/gtest.h>

#include "platform/clock/DeviceClock.h"
#include "platform/clock/LocalTime.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/RegistryApi.h"
#include "platform/phone/Provisioning.h"
#include "platform/phone/RadioInterface.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"
#include "platform/phone/Telephony.h"
#include "platform/phone/WirelessDevices.h"
#include "tests/support/DeviceTestEnvironment.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace phone = platform::phone;

namespace registry = platform::registry;

namespace {

class PhoneTest : public ::testing::Test {
protected:
    // The root is a member, so it already exists when this body runs and still exists when the
    // destructor's body does; both resets happen with the device root in place.
    PhoneTest() { phone::ResetSubstitutes(); }
    ~PhoneTest() override { phone::ResetSubstitutes(); }
    ContentDeviceRoot root;
};

TEST_F(PhoneTest, FlightModeRemembersWhichRadiosWereOn)
{
    // Mode 2 rather than 1, so that coming back merely as "on" would not pass for coming back as
    // it was.
    ASSERT_TRUE(phone::SwitchBluetooth(2));
    ASSERT_FALSE(phone::IsWifiOn());
    ASSERT_TRUE(phone::SwitchFlightMode(true));
    EXPECT_FALSE(phone::IsWirelessOn());
    EXPECT_FALSE(phone::IsPhoneRadioOn());
    EXPECT_EQ(phone::BluetoothMode(), 0u);
    ASSERT_TRUE(phone::SwitchFlightMode(true)); // already there: nothing forgotten
    ASSERT_TRUE(phone::SwitchFlightMode(false));
    // If the second switch into flight mode had saved the radios again, it would have saved them
    // as off, and they would stay off here.
    EXPECT_TRUE(phone::IsWirelessOn());
    EXPECT_TRUE(phone::IsPhoneRadioOn());
    EXPECT_EQ(phone::BluetoothMode(), 2u);
    // Wi-Fi was off before flight mode, so leaving it must not turn on every radio.
    EXPECT_FALSE(phone::IsWifiOn());
    // Bluetooth stays present through it all.
    EXPECT_NE(registry::ReadDword(registry::Key::LocalMachine, phone::kHardwareStateKey, u"Bluetooth") & phone::kBluetoothPresent,
              0u);
}

TEST_F(PhoneTest, TheDeviceListSwitchesRadiosByRecord)
{
    phone::RadioDevice *list = nullptr;
    // The list belongs to the caller until FreeDeviceList, so the records are read and switched
    // before that call.
    ASSERT_EQ(phone::GetWirelessDevices(&list, 0), phone::S_OK);
    int seen = 0;
    for (phone::RadioDevice *device = list; device; device = device->next, ++seen) {
        // The managed record is the Wi-Fi adapter, with state 0 because Wi-Fi starts off. Its
        // second argument below, 1, is the state asked for.
        if (device->type == phone::RADIODEVICES_MANAGED) {
            EXPECT_EQ(device->deviceName, phone::kDefaultWifiAdapterName);
            EXPECT_EQ(device->state, 0u);
            EXPECT_EQ(phone::ChangeRadioState(device, 1, 1), phone::S_OK);
        }
    }
    // Without this count an empty list would pass, since the checks in the loop would never run.
    EXPECT_EQ(seen, 3);
    phone::FreeDeviceList(list);
    EXPECT_TRUE(phone::IsWifiOn());
    EXPECT_EQ(phone::ChangeRadioState(nullptr, 1, 1), phone::E_INVALIDARG);
    // A record of an adapter the phone does not have switches nothing.
    phone::RadioDevice stranger{u"NOPE1", u"", 1, 1, phone::RADIODEVICES_MANAGED, nullptr};
    // Asks for state 0 while Wi-Fi is on, so a switch that ignored the adapter's name would show
    // as Wi-Fi going off.
    EXPECT_EQ(phone::ChangeRadioState(&stranger, 0, 1), phone::E_FAIL);
    EXPECT_TRUE(phone::IsWifiOn());
}

TEST_F(PhoneTest, TheRadioLayerTurnsDataOffOnItsOneRequest)
{
    phone::HRIL ril = nullptr;
    ASSERT_EQ(phone::RIL_Initialize(1, &ril, 0x80FF0000u), phone::S_OK);
    // The first word is not 1337, so the request is refused and data stays on, yet the call is
    // still recorded.
    const std::uint32_t other[2] = {1, 2};
    EXPECT_EQ(phone::RIL_DevSpecific(ril, other, sizeof other), phone::E_NOTIMPL);
    EXPECT_TRUE(phone::IsDataEnabled());
    const std::uint32_t off[2] = {1337, 1};
    EXPECT_EQ(phone::RIL_DevSpecific(ril, off, sizeof off), phone::S_OK);
    EXPECT_FALSE(phone::IsDataEnabled());
    // A call with no handle is refused and leaves no trace: the list below holds two
    // ril-devspecific entries, not three.
    EXPECT_EQ(phone::RIL_DevSpecific(nullptr, off, sizeof off), phone::E_INVALIDARG);
    EXPECT_EQ(phone::RIL_Deinitialize(ril), phone::S_OK);
    EXPECT_EQ(phone::RecordedCalls(),
              (std::vector<std::string>{"ril-open 1", "ril-devspecific 1 2", "ril-devspecific 1337 1", "ril-close"}));
}

TEST_F(PhoneTest, ProvisioningSetsAndAnswersTheSyncParameters)
{
    std::u16string answer;
    // Server is set one level down, inside Connection, but the next document asks for it directly
    // under Sync. The escaped ampersand checks that a value is neither left bare nor escaped twice
    // on its way back.
    ASSERT_EQ(phone::ProcessConfigXML(u"<wap-provisioningdoc><characteristic type=\"Sync\">"
                                      u"<characteristic type=\"Connection\"><parm name=\"Server\" value=\"a&amp;b\"/>"
                                      u"</characteristic></characteristic></wap-provisioningdoc>",
                                      phone::CFGFLAG_PROCESS, answer),
              phone::S_OK);
    ASSERT_EQ(phone::ProcessConfigXML(u"<wap-provisioningdoc><characteristic type=\"Sync\">"
                                      u"<parm-query name=\"Server\"/><parm-query name=\"PeakFrequency\"/>"
                                      u"</characteristic></wap-provisioningdoc>",
                                      phone::CFGFLAG_PROCESS, answer),
              phone::S_OK);
    EXPECT_NE(answer.find(u"<parm name=\"Server\" value=\"a&amp;b\" />"), std::u16string::npos);
    // Nothing here has set PeakFrequency, and the query is answered with 0 rather than left open.
    EXPECT_NE(answer.find(u"<parm name=\"PeakFrequency\" value=\"0\" />"), std::u16string::npos);
    // A query outside "Sync" is left as it is.
    ASSERT_EQ(phone::ProcessConfigXML(u"<wap-provisioningdoc><characteristic type=\"Other\">"
                                      u"<parm-query name=\"Server\"/></characteristic></wap-provisioningdoc>",
                                      phone::CFGFLAG_PROCESS, answer),
              phone::S_OK);
    EXPECT_NE(answer.find(u"<parm-query name=\"Server\" />"), std::u16string::npos);
}

TEST_F(PhoneTest, ProvisioningRefusesWhatItCannotRead)
{
    // Filled beforehand, so that finding it empty shows the failed call cleared it.
    std::u16string answer = u"left over";
    EXPECT_EQ(phone::ProcessConfigXML(u"<wap-provisioningdoc><unclosed>", phone::CFGFLAG_PROCESS, answer), phone::E_FAIL);
    EXPECT_TRUE(answer.empty());
    // Well formed, unlike the one before, but its root element is not wap-provisioningdoc.
    EXPECT_EQ(phone::ProcessConfigXML(u"<other/>", phone::CFGFLAG_PROCESS, answer), phone::E_FAIL);
    EXPECT_EQ(phone::ProcessConfigXML(std::u16string(8193, u' '), phone::CFGFLAG_PROCESS, answer), phone::E_FAIL);
}

TEST_F(PhoneTest, TheCellularLineAnswersTheOwnNumber)
{
    phone::HLINEAPP app = nullptr;
    std::uint32_t devices = 0, version = 0;
    ASSERT_EQ(phone::lineInitializeEx(&app, u"ExTapi_Lib", &devices, &version), 0);
    // Two devices, numbered from 0: 1 is the cellular line used below, and 5 is out of range.
    ASSERT_EQ(devices, 2u);
    std::uint32_t negotiated = 0;
    // The lowest and highest version offered are both 0x30000, which leaves nothing to agree on.
    // The next call offers 0x20000, which is accepted later, so its error comes from the device
    // number.
    EXPECT_EQ(phone::lineNegotiateAPIVersion(app, 0, 0x30000, 0x30000, &negotiated), phone::LINEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(phone::lineNegotiateAPIVersion(app, 5, 0x20000, 0x20000, &negotiated), phone::LINEERR_BADDEVICEID);
    ASSERT_EQ(phone::lineNegotiateAPIVersion(app, 1, 0x20000, 0x20000, &negotiated), 0);
    std::u16string name, number;
    ASSERT_EQ(phone::lineGetLineName(app, 1, negotiated, name), 0);
    EXPECT_EQ(name, u"Cellular Line");
    // The line has its number at address 0; address 1 is refused.
    EXPECT_EQ(phone::lineGetAddress(app, 1, 1, negotiated, number), phone::LINEERR_INVALADDRESSID);
    ASSERT_EQ(phone::lineGetAddress(app, 1, 0, negotiated, number), 0);
    EXPECT_EQ(number, u"+15550100");
    EXPECT_EQ(phone::lineShutdown(app), 0);
}

// Setting the phone's clock rewrites the value the system watches for the time,
// with the new local time in it, so every watcher hears of it at once.
TEST_F(PhoneTest, SettingTheClockTellsItsWatchers)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::uint8_t>> heard;
    registry::Notification watch = 0;
    ASSERT_EQ(registry::NotifyCallback(
                  registry::Key::LocalMachine, u"System\\State\\DateTime", u"Time",
                  [&](registry::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
                      std::lock_guard lock(mutex);
                      // When data is null the range is empty whatever size says, so nothing is
                      // read through the null pointer.
                      heard.emplace_back(data, data + (data ? size : 0));
                      changed.notify_all();
                  },
                  0, watch),
              registry::ERROR_SUCCESS);
    struct Case {
        // 400 days is longer than any year, so the first row always changes the year. The second
        // goes an hour back, and the last returns the offset to 0.
        std::int64_t offset;
    } const cases[] = {{400LL * 24 * 3600}, {-3600}, {0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        {
            // Emptied before the clock is set, so that the wait below is for this row's change and
            // not satisfied by the last one.
            std::lock_guard lock(mutex);
            heard.clear();
        }
        ASSERT_TRUE(phone::SetClockOffset(c.offset));
        EXPECT_EQ(platform::clock::DeviceClockOffset(), c.offset);
        const platform::clock::SystemTime now = platform::clock::GetLocalTime();
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping, so a callback that ran before this point is
        // not missed.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !heard.empty(); }));
        ASSERT_EQ(heard[0].size(), 16u);
        // Year, month and day of the phone's new time, sixteen bits each.
        EXPECT_EQ(heard[0][0] | heard[0][1] << 8, int(now.year));
        // The low byte comes first: a year of 2025, 0x07E9, arrives as E9 then 07.
        EXPECT_EQ(heard[0][2] | heard[0][3] << 8, int(now.month));
        // Bytes 4 and 5 are passed over; in the SYSTEMTIME layout the day of the week stands
        // between month and day.
        EXPECT_EQ(heard[0][6] | heard[0][7] << 8, int(now.day));
    }
    // The callback holds references to the mutex, the condition and the list above, so the watch
    // is closed before they go out of scope.
    EXPECT_EQ(registry::CloseNotification(watch), registry::ERROR_SUCCESS);
}

} // namespace
