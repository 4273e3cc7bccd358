/*
 * Follows phone status readings from the registry to the UI thread: where a value is stored, when
 * its watch starts, which writes take effect and how a change reaches its handlers. The in-process
 * tests write through the status values, the registry API or the phone API. The cross-process ones
 * run a separate tool against the same device root and then pump the UI dispatcher until the event
 * arrives. The order matters: a handler has to be connected before the write, because connecting
 * is what starts the watch, and events are delivered only while this thread pumps the dispatcher.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/phone/DeviceStatus.h"
#include "platform/phone/RadioState.h"
#include "platform/registry/RegistryApi.h"
#include "services/machine_status/MachineStatus.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace reg = platform::registry;

namespace {

// Records how often it ran and on which thread. It needs no lock, because the handler is expected
// on the very thread that later reads the fields.
struct Fired {
    int count = 0;
    std::thread::id thread;
    void Run()
    {
        ++count;
        thread = std::this_thread::get_id();
    }
};

class MachineStatusTest : public ::testing::Test {
protected:
    // Built from top to bottom and destroyed in reverse. A status value cannot be constructed
    // without a registered dispatcher, so the root and the dispatcher come first and outlast the
    // status.
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    MachineStatus status;
};

TEST_F(MachineStatusTest, NothingIsWatchedUntilAHandlerConnects)
{
    EXPECT_FALSE(status.SignalStrength.IsWatching());
    EXPECT_FALSE(status.BatteryLife.IsWatching());
    Fired fired;
    // The first handler starts the watch, and for this value alone: MobileOperator, which has no
    // handler, is still unwatched at the end.
    status.SignalStrength.OnValueChanged.Connect(&fired, &Fired::Run);
    EXPECT_TRUE(status.SignalStrength.IsWatching());
    EXPECT_EQ(status.SignalStrength.GetKey()->GetRootKey(), reg::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(status.SignalStrength.GetKey()->GetSubKey(), u"System\\State\\Phone");
    EXPECT_EQ(status.SignalStrength.GetName(), u"Signal Strength Raw");
    EXPECT_FALSE(status.MobileOperator.IsWatching());
}

TEST_F(MachineStatusTest, OneStatusChangeFiresEachValueThatReadsIt)
{
    Fired radio, incoming, outgoing;
    status.PhoneRadioOn.OnValueChanged.Connect(&radio, &Fired::Run);
    status.IncomingCallRequest.OnValueChanged.Connect(&incoming, &Fired::Run);
    status.OutgoingCallRequest.OnValueChanged.Connect(&outgoing, &Fired::Run);
    // One stored number feeds three readings. With 0x10000 in Status the radio reads on, the
    // incoming call reads true and the outgoing call reads false, yet the handler of the outgoing
    // call has to fire as well: it belongs to the registry value that was written, not to the
    // reading turning true.
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x10000), reg::ERROR_SUCCESS);
    ASSERT_TRUE(ui.RunUntil([&] { return radio.count && incoming.count && outgoing.count; }));
    EXPECT_TRUE(status.PhoneRadioOn.GetValue());
    EXPECT_TRUE(status.IncomingCallRequest.GetValue());
    EXPECT_FALSE(status.OutgoingCallRequest.GetValue());
}

TEST_F(MachineStatusTest, ValuesReadTheSeededPhone)
{
    EXPECT_EQ(status.MobileOperator.GetValue(), u"Larkspur Mobile");
    EXPECT_EQ(status.SignalStrength.GetValue(), 75u);
    EXPECT_EQ(status.BatteryLife.GetValue(), 75u);
    EXPECT_FALSE(status.BatteryCharging.GetValue());
    EXPECT_EQ(status.AvailableNetwork.GetValue(), NetworkType::UMTS);
    EXPECT_EQ(status.SystemVolume.GetValue(), 80u);
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Normal);
    EXPECT_EQ(status.RingMode.GetValue(), RingModeType::Ring);
    EXPECT_EQ(status.CurrentRingtonePath.GetValue(), u"\\Windows\\Rings\\Chime.wav");
    EXPECT_TRUE(status.FlightModeOff.GetValue());
    EXPECT_TRUE(status.BluetoothPresent.GetValue());
    // No stored colour: the default 255.
    EXPECT_EQ(status.FadeColor.GetValue(), tavra::Color(0, 0, 255, 0));
    // A time that is not there still comes back as an object, one whose IsValid is false, so no
    // exception is needed to tell the two cases apart.
    EXPECT_TRUE(status.CurrentTime.GetValue().IsValid());
    EXPECT_FALSE(status.NextAppointmentStartTime.GetValue().IsValid());
}

TEST_F(MachineStatusTest, PlainNumbersAreWritableAndStatusReadingsAreNot)
{
    status.MissedCalls.SetValue(3);
    status.SMSUnread.SetValue(4);
    status.SignalStrength.SetValue(9);
    std::uint32_t stored = 0;
    // Reads the number back past the status classes. SetValue and GetValue could agree with each
    // other on a wrong place, so this pins the root, the path and the name under which missed
    // calls are stored.
    ASSERT_EQ(reg::GetDWORD(reg::HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", stored),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(status.SMSUnread.GetValue(), 4u);
    EXPECT_EQ(status.SignalStrength.GetValue(), 9u);

    EXPECT_FALSE(status.BatteryLife.IsWritable());
    EXPECT_FALSE(status.BatteryCharging.IsWritable());
    // Writing a value that is not writable neither throws nor changes anything: the reading below
    // is still false.
    status.BatteryCharging.SetValue(true);
    EXPECT_FALSE(status.BatteryCharging.GetValue());
    EXPECT_FALSE(status.AlarmOn_0.IsWritable());
    EXPECT_TRUE(status.FadeColor.IsWritable());
    // Four different components, so that two of them swapped on the way into or out of the
    // registry would show.
    status.FadeColor.SetValue(tavra::Color(1, 2, 3, 4));
    EXPECT_EQ(status.FadeColor.GetValue(), tavra::Color(1, 2, 3, 4));
}

TEST_F(MachineStatusTest, AlarmSlotsReadTheirOwnClockKeys)
{
    // Alarm times are minutes after midnight: 6 * 60 + 30 = 390 has to come back as hour 6 and
    // minute 30, and 21 * 60 + 5 = 1265 as hour 21. Slot 1 is left alone to show that a
    // neighbour's alarm does not leak into it.
    ASSERT_TRUE(platform::phone::SetAlarm(0, 6 * 60 + 30, 0x1F, true));
    ASSERT_TRUE(platform::phone::SetAlarm(2, 21 * 60 + 5, 0x40, true));
    EXPECT_TRUE(status.AlarmOn_0.GetValue());
    EXPECT_FALSE(status.AlarmOn_1.GetValue());
    EXPECT_TRUE(status.AlarmOn_2.GetValue());
    EXPECT_EQ(status.AlarmTime_0.GetValue().Get().hour, 6);
    EXPECT_EQ(status.AlarmTime_0.GetValue().Get().minute, 30);
    EXPECT_EQ(status.AlarmTime_2.GetValue().Get().hour, 21);
    EXPECT_EQ(status.AlarmDays_0.GetValue(), 0x1F);
    EXPECT_EQ(status.AlarmDays_2.GetValue(), 0x40);
    EXPECT_EQ(status.AlarmTime_2.GetKey()->GetSubKey(), u"SOFTWARE\\Microsoft\\Clock\\2");
}

// Another process writes through trelin-device; the write fires the value's
// event once, on the UI thread, and the new value reads back here. One writer
// process per test: each test has a device root of its own.
class CrossProcessTest : public MachineStatusTest {
protected:
    // Follows one command of the tool from its write to the event and the new reading. A failed
    // ASSERT leaves only this helper, not the test that called it, so a test should do nothing
    // after the call that relies on its success.
    template <class Value>
    void ExpectChange(Value &value, const std::vector<std::string> &args, const std::function<void()> &check)
    {
        Fired fired;
        // Connected before the tool starts: without a handler there is no watch, and the write
        // would pass unnoticed.
        value.OnValueChanged.Connect(&fired, &Fired::Run);
        ASSERT_EQ(RunDeviceTool(root.Path(), args), 0) << args[0];
        ASSERT_TRUE(ui.RunUntil([&] { return fired.count > 0; })) << args[0];
        // The write came from another process, but the handler must run on the thread that pumps
        // the dispatcher, which is this one.
        EXPECT_EQ(fired.thread, std::this_thread::get_id());
        // The tool has exited by now, so everything it wrote is stored. That is why a check may
        // also read other values set by the same command, although only this one's event was
        // awaited.
        check();
        // A later write elsewhere, once seen, proves no second firing was on its way.
        Fired sentinel;
        status.UpdateState.OnValueChanged.Connect(&sentinel, &Fired::Run);
        // One more than the current reading, so the stored number really changes.
        status.UpdateState.SetValue(status.UpdateState.GetValue() + 1);
        ASSERT_TRUE(ui.RunUntil([&] { return sentinel.count > 0; }));
        // A command that stored the value twice would leave 2 here.
        EXPECT_EQ(fired.count, 1) << args[0];
    }
};

TEST_F(CrossProcessTest, Battery)
{
    // One command sets two values. The event awaited is that of the battery level; the charging
    // flag is simply read afterwards.
    ExpectChange(status.BatteryLife, {"battery", "42", "charging"}, [&] {
        EXPECT_EQ(status.BatteryLife.GetValue(), 42u);
        EXPECT_TRUE(status.BatteryCharging.GetValue());
    });
}

TEST_F(CrossProcessTest, SignalAndOperator)
{
    ExpectChange(status.SignalStrength, {"signal", "12", "Other Net"}, [&] {
        EXPECT_EQ(status.SignalStrength.GetValue(), 12u);
        EXPECT_EQ(status.MobileOperator.GetValue(), u"Other Net");
    });
}

TEST_F(CrossProcessTest, Wifi)
{
    ExpectChange(status.WifiOn, {"radio", "wifi", "on"}, [&] { EXPECT_TRUE(status.WifiOn.GetValue()); });
}

TEST_F(CrossProcessTest, Bluetooth)
{
    ExpectChange(status.BluetoothStatus, {"radio", "bluetooth", "discoverable"},
                 [&] { EXPECT_EQ(status.BluetoothStatus.GetValue(), BluetoothConnectionStatus::Discoverable); });
}

TEST_F(CrossProcessTest, FlightMode)
{
    // The value is the inverse of the command: flight mode on makes FlightModeOff read false. The
    // same command has to take the phone radio and the wifi down with it.
    ExpectChange(status.FlightModeOff, {"flightmode", "on"}, [&] {
        EXPECT_FALSE(status.FlightModeOff.GetValue());
        EXPECT_FALSE(status.PhoneRadioOn.GetValue());
        EXPECT_FALSE(status.WifiOn.GetValue());
    });
}

TEST_F(CrossProcessTest, UnreadMessages)
{
    ExpectChange(status.SMSUnread, {"unread", "sms", "5"}, [&] { EXPECT_EQ(status.SMSUnread.GetValue(), 5u); });
}

TEST_F(CrossProcessTest, MissedCalls)
{
    ExpectChange(status.MissedCalls, {"missed", "3"}, [&] { EXPECT_EQ(status.MissedCalls.GetValue(), 3u); });
}

TEST_F(CrossProcessTest, Alarm)
{
    // The word "weekdays" becomes 0x1F, the five lowest day bits: 1 + 2 + 4 + 8 + 16 = 31.
    ExpectChange(status.AlarmOn_1, {"alarm", "1", "on", "06:45", "weekdays"}, [&] {
        EXPECT_TRUE(status.AlarmOn_1.GetValue());
        EXPECT_EQ(status.AlarmDays_1.GetValue(), 0x1F);
        EXPECT_EQ(status.AlarmTime_1.GetValue().Get().minute, 45);
    });
}

TEST_F(CrossProcessTest, Appointment)
{
    // Subject, location and busy state are separate values; the event of the busy state is the one
    // awaited, and the two texts are read after it.
    ExpectChange(status.CurrentAppointmentBusyStatus, {"appointment", "current", "Review", "Room 4", "tentative"}, [&] {
        EXPECT_EQ(status.CurrentAppointmentBusyStatus.GetValue(), BusyStatus::Tentative);
        EXPECT_EQ(status.CurrentAppointmentSubject.GetValue(), u"Review");
        EXPECT_EQ(status.CurrentAppointmentLocation.GetValue(), u"Room 4");
    });
}

TEST_F(CrossProcessTest, Profile)
{
    // The profile also decides the ring mode, so both readings must move with the one command.
    ExpectChange(status.ActiveProfile, {"profile", "Vibrate"}, [&] {
        EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Vibrate);
        EXPECT_EQ(status.RingMode.GetValue(), RingModeType::Vibrate);
    });
}

TEST_F(CrossProcessTest, BadArgumentsChangeNothing)
{
    // Each command fails on a different argument: 101 is one above a full battery, 3 is one past
    // the last alarm slot (0 to 2), and "Loud" and "fax" are names the tool does not accept. The
    // exit code has to be non-zero, and the seeded battery level and profile must survive.
    EXPECT_NE(RunDeviceTool(root.Path(), {"battery", "101"}), 0);
    EXPECT_NE(RunDeviceTool(root.Path(), {"alarm", "3", "on"}), 0);
    EXPECT_NE(RunDeviceTool(root.Path(), {"profile", "Loud"}), 0);
    EXPECT_NE(RunDeviceTool(root.Path(), {"unread", "fax", "1"}), 0);
    EXPECT_EQ(status.BatteryLife.GetValue(), 75u);
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Normal);
}

TEST_F(CrossProcessTest, LeavingFlightModeSwitchesPhoneBluetoothAndWifiInThatOrder)
{
    // Wifi and Bluetooth are switched on before flight mode is entered, so that leaving it has
    // something to bring back. The 1 given to Bluetooth is what reads as Connectable at the end.
    ASSERT_TRUE(platform::phone::SwitchWifi(true));
    ASSERT_TRUE(platform::phone::SwitchBluetooth(1));
    ASSERT_TRUE(platform::phone::SwitchFlightMode(true));

    // Guards order, which the registry callbacks append to while this thread looks at it.
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<reg::Notification> watches;
    // Watches the raw registry values instead of connecting handlers, so that the names are
    // recorded as the notifications arrive.
    for (const char *name : {"Status", "Bluetooth", "WiFi"}) {
        // Widens character by character, which is enough because the three names are plain ASCII.
        const std::u16string wide(name, name + std::char_traits<char>::length(name));
        // Status is stored under the Phone key, the other two under Hardware.
        const char16_t *path = wide == u"Status" ? u"System\\State\\Phone" : u"System\\State\\Hardware";
        reg::Notification watch = 0;
        ASSERT_EQ(reg::NotifyCallback(reg::HKEY_LOCAL_MACHINE, path, wide,
                                      [&, name](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                          std::lock_guard lock(mutex);
                                          order.push_back(name);
                                      },
                                      0, watch),
                  reg::ERROR_SUCCESS);
        watches.push_back(watch);
    }
    ASSERT_EQ(RunDeviceTool(root.Path(), {"flightmode", "off"}), 0);
    ASSERT_TRUE(ui.RunUntil([&] {
        std::lock_guard lock(mutex);
        // Waits for at least three entries rather than exactly three: a surplus one then fails the
        // comparison below instead of making this wait time out.
        return order.size() >= 3;
    }));
    // Closed before the comparison, and before the mutex and the list that the callbacks refer to
    // go out of scope.
    for (reg::Notification watch : watches)
        reg::CloseNotification(watch);
    EXPECT_EQ(order, (std::vector<std::string>{"Status", "Bluetooth", "WiFi"}));
    EXPECT_TRUE(status.PhoneRadioOn.GetValue());
    EXPECT_TRUE(status.WifiOn.GetValue());
    EXPECT_EQ(status.BluetoothStatus.GetValue(), BluetoothConnectionStatus::Connectable);
}

} // namespace
