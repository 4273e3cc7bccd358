/*
 * Stores the number of missed calls, or of unread messages of one kind; both commands check their
 * arguments first and pass the setter's result through Done.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/pim/UnreadCounts.h"

namespace {

int Missed(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "missed COUNT");
    // The limit is the largest 32-bit value, so the whole range is accepted, 0 included.
    return trelin_device::Done(platform::phone::SetMissedCalls(trelin_device::ParseNumber(args[0], 0xFFFFFFFFu, "the count")));
}

int Unread(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 2, 2, "unread email|sms|mms|voicemail COUNT");
    using Kind = platform::pim::MessageKind;
    // Has no starting value: the chain below either assigns it or throws, so SetUnread gets a
    // chosen kind.
    Kind kind;
    if (args[0] == "email")
        kind = Kind::Email;
    else if (args[0] == "sms")
        kind = Kind::Sms;
    else if (args[0] == "mms")
        kind = Kind::Mms;
    else if (args[0] == "voicemail")
        kind = Kind::Voicemail;
    else
        throw std::invalid_argument("unknown message kind \"" + args[0] + "\"");
    return trelin_device::Done(platform::pim::SetUnread(kind, trelin_device::ParseNumber(args[1], 0xFFFFFFFFu, "the count")));
}

} // namespace

TRELIN_DEVICE_COMMAND("missed", "COUNT  the number of missed calls", Missed);
TRELIN_DEVICE_COMMAND("unread", "email|sms|mms|voicemail COUNT  the number of unread messages", Unread);
