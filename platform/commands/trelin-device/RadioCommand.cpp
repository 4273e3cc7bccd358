/*
 * Shows and switches the emulated phone's radios from the command line. Without arguments Radio
 * prints one line for each setting; with a radio and a state it picks the matching phone call and
 * hands its result to Done, apart from the WiFi connection, whose refusal it reports itself.
 * FlightMode takes a single on or off. Both are reached through the registrations at the end, and
 * the errors they throw are printed by main.
 */
#include <cstdio>

#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/RadioState.h"

namespace {

namespace phone = platform::phone;

int Radio(const std::vector<std::string> &args)
{
    if (args.empty()) {
        static const char *const kModes[] = {"off", "connectable", "discoverable"};
        // Flight mode is the inverse of the wireless state, so wireless on prints "flightmode
        // off"; the other lines print their state directly.
        std::printf("flightmode %s\nphone %s\nwifi %s\nbluetooth %s\ndata %s\n", phone::IsWirelessOn() ? "off" : "on",
                    phone::IsPhoneRadioOn() ? "on" : "off", phone::IsWifiOn() ? "on" : "off",
                    kModes[phone::BluetoothMode()], phone::IsDataEnabled() ? "on" : "off");
        return 0;
    }
    trelin_device::ExpectCount(args, 2, 2, "radio [phone|wifi|data on|off | wifi connected|disconnected | bluetooth off|connectable|discoverable]");
    const std::string &radio = args[0], &state = args[1];
    if (radio == "phone")
        return trelin_device::Done(phone::SwitchPhoneRadio(trelin_device::ParseSwitch(state, "on", "off")));
    if (radio == "data")
        return trelin_device::Done(phone::SwitchData(trelin_device::ParseSwitch(state, "on", "off")));
    if (radio == "wifi") {
        // These two words are handled before ParseSwitch, which is given only on and off to choose
        // from.
        if (state == "connected" || state == "disconnected") {
            if (!phone::SwitchWifiConnected(state == "connected"))
                throw std::runtime_error("WiFi is off");
            return 0;
        }
        return trelin_device::Done(phone::SwitchWifi(trelin_device::ParseSwitch(state, "on", "off")));
    }
    if (radio == "bluetooth") {
        // The numbers are the indexes of kModes above: discoverable is sent as 2, and a mode of 2
        // is shown as discoverable.
        std::uint32_t mode;
        if (state == "off")
            mode = 0;
        else if (state == "connectable")
            mode = 1;
        else if (state == "discoverable")
            mode = 2;
        else
            throw std::invalid_argument("a Bluetooth mode is off, connectable or discoverable");
        return trelin_device::Done(phone::SwitchBluetooth(mode));
    }
    throw std::invalid_argument("unknown radio \"" + radio + "\"");
}

int FlightMode(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "flightmode on|off");
    return trelin_device::Done(phone::SwitchFlightMode(trelin_device::ParseSwitch(args[0], "on", "off")));
}

} // namespace

TRELIN_DEVICE_COMMAND("radio", "[RADIO STATE]  phone|wifi|data on|off, wifi connected|disconnected, bluetooth off|connectable|discoverable; no arguments: show the radios", Radio);
TRELIN_DEVICE_COMMAND("flightmode", "on|off  enter or leave flight mode (radios off, then back as they were)", FlightMode);
