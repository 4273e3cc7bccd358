// The device's state as a running shell's pages see it: battery, signal, radios
// and unread counts changed from outside with trelin-device reach a page script's
// machine status through the registry's cross-process watches.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::ShellProcess;

// Traces every new value of the watched values, read back through the page's
// machine status when its change event arrives.
const std::u16string kStatusScript = uR"(
require "machine_status_svc"
status = MachineStatus()
local function watch(name)
    local value = status[name]
    value.OnValueChanged:connect(function() trace("status: " .. name .. " " .. tostring(value.Value)) end)
end
watch("BatteryLife")
watch("BatteryCharging")
watch("SignalStrength")
watch("MobileOperator")
watch("WifiOn")
watch("BluetoothStatus")
watch("SMSUnread")
watch("EmailUnread")
trace("home page loaded")
)";

struct Change {
    std::vector<std::string> command;
    std::vector<std::string> seen;
};

TEST(MachineStatusProcessTest, ChangesFromTrelinDeviceReachThePageScriptsMachineStatus)
{
    ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", kStatusScript);
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();

    // The bundled device starts at battery 75 discharging, signal 75 from "Trelin
    // Mobile", Wi-Fi off, Bluetooth off and nothing unread: every change is a new value.
    const std::vector<Change> changes = {
        {{"battery", "37", "charging"}, {"status: BatteryLife 37", "status: BatteryCharging true"}},
        {{"signal", "63", "Other Net"}, {"status: SignalStrength 63", "status: MobileOperator Other Net"}},
        {{"radio", "wifi", "on"}, {"status: WifiOn true"}},
        {{"radio", "bluetooth", "discoverable"}, {"status: BluetoothStatus 3"}},
        {{"unread", "sms", "7"}, {"status: SMSUnread 7"}},
        {{"unread", "email", "12"}, {"status: EmailUnread 12"}},
    };
    for (const Change &change : changes) {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice(change.command), 0) << change.command[0];
        for (const std::string &text : change.seen)
            EXPECT_TRUE(shell.WaitForLog(text, std::chrono::seconds(30), from)) << text << "\n" << shell.Log();
    }
    EXPECT_TRUE(shell.Running());
}

} // namespace
