/*
 * Sets the phone's sound profile, its own number, and push mail with its server. Each command
 * checks the argument count, converts the words and calls the device status setters, and throws
 * when a setter returns false.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/text/Utf.h"

namespace {

namespace phone = platform::phone;

int Profile(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "profile Normal|Silent|Vibrate|Automatic");
    // The name is not compared here; a false from the setter is reported as a wrong argument and
    // not through Done.
    if (!phone::SetProfile(platform::text::FromUtf8(args[0])))
        throw std::invalid_argument("a profile is Normal, Silent, Vibrate or Automatic");
    return 0;
}

int PhoneNumber(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "phonenumber NUMBER");
    return trelin_device::Done(phone::SetPhoneNumber(platform::text::FromUtf8(args[0])));
}

int PushMail(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 2, "pushmail on|off [SERVER]");
    bool ok = phone::SetPushMail(trelin_device::ParseSwitch(args[0], "on", "off"));
    // The server is written even if the push mail switch was not, and a failure of either one
    // reaches Done.
    if (args.size() > 1)
        ok = phone::SetSyncServer(platform::text::FromUtf8(args[1])) && ok;
    return trelin_device::Done(ok);
}

} // namespace

TRELIN_DEVICE_COMMAND("profile", "Normal|Silent|Vibrate|Automatic  the active sound profile and its sound type", Profile);
TRELIN_DEVICE_COMMAND("phonenumber", "NUMBER  the own number of the cellular line", PhoneNumber);
TRELIN_DEVICE_COMMAND("pushmail", "on|off [SERVER]  push mail through the synchronisation partner SERVER", PushMail);
