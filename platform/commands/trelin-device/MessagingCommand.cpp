/*
 * Puts incoming messages into the emulated phone and drives its mail side. An SMS is built from
 * the arguments and a mail is parsed from a file; both end as an IncomingMessage given to
 * DeliverMessage, whose flag decides between arriving now and waiting for a sync. The other mail
 * actions run that sync, list the store's events, or show and set the composer program. Failures
 * are thrown, so a return of 0 means the action went through.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/fs/HostFile.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/pim/MessageCompose.h"
#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "platform/text/Utf.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// The contact's file-as name for a number, else the number.
std::u16string SenderName(const std::u16string &number)
{
    // The reason for a failed open is not passed on: without contacts the SMS is still delivered,
    // under its bare number.
    std::string error;
    auto contacts = platform::pim::ContactStore::Open(error);
    if (!contacts)
        return number;
    const std::int32_t oid = contacts->FindByNumber(number);
    const int fileAs = platform::pim::FieldIndex(u"FileAs");
    std::vector<platform::pim::PropertyValue> values;
    // The order of the tests matters: GetProps runs only for a found contact and a known field,
    // and values[0] is read only once the list is known to hold something. An empty name counts as
    // no name.
    if (oid == 0 || fileAs <= 0 || contacts->GetProps(oid, {fileAs}, values) < 0 || values.empty() ||
        values[0].kind != platform::pim::PropertyValue::Kind::Text || values[0].text.empty())
        return number;
    return values[0].text;
}

// sms receive NUMBER TEXT: an SMS arrives from that number.
int Sms(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 3, 3, "sms receive NUMBER TEXT");
    if (args[0] != "receive")
        throw std::invalid_argument("unknown sms action \"" + args[0] + "\"");
    if (args[1].empty() || args[1].size() > 64)
        throw std::invalid_argument("a number is 1 to 64 characters");
    if (args[2].size() > 4096)
        throw std::invalid_argument("the text is longer than 4096 bytes");
    platform::pim::IncomingMessage message;
    message.store = u"SMS";
    message.messageClass = u"IPM.SMStext";
    message.senderAddress = platform::text::FromUtf8(args[1]);
    // Looked up by the address, which therefore has to be set first.
    message.sender = SenderName(message.senderAddress);
    // The text goes in twice, converted to UTF-16 as the subject and as the argument's own bytes
    // in the body.
    message.subject = platform::text::FromUtf8(args[2]);
    message.bodyKind = platform::pim::MSGSTATUS_HAS_PLAIN;
    message.body = args[2];
    std::string error;
    if (!platform::pim::DeliverMessage(message, false, error))
        throw std::runtime_error(error);
    return 0;
}

// Returns the whole file or throws. The size limit goes to the reader, and an oversized file never
// gets as far as the mail parser.
std::string ReadFile(const std::string &path)
{
    std::string bytes;
    switch (platform::fs::ReadWholeFile(path, platform::pim::kMaxMessageBodyBytes, bytes)) {
    case platform::fs::FileRefusal::None: return bytes;
    case platform::fs::FileRefusal::TooLarge:
        throw std::runtime_error("\"" + path + "\" is larger than " +
                                 std::to_string(platform::pim::kMaxMessageBodyBytes) + " bytes");
    case platform::fs::FileRefusal::NotAFile: throw std::runtime_error("\"" + path + "\" is not a regular file");
    default: throw std::runtime_error("cannot read \"" + path + "\"");
    }
}

// mail receive FILE.eml [ACCOUNT] | mail queue FILE.eml [ACCOUNT] | mail sync [ACCOUNT] | mail events |
// mail composer [PROGRAM|none]
int Mail(const std::vector<std::string> &args)
{
    const char *usage = "mail receive|queue FILE.eml [ACCOUNT] | mail sync [ACCOUNT] | mail events | "
                        "mail composer [PROGRAM|none]";
    // A wide check that makes args[0] readable and bounds the total; each action then narrows the
    // count for itself.
    trelin_device::ExpectCount(args, 1, 3, usage);
    const std::string &action = args[0];
    if (action == "composer") {
        trelin_device::ExpectCount(args, 1, 2, usage);
        if (args.size() == 1) {
            const std::string program = platform::pim::ComposerProgram();
            std::cout << (program.empty() ? "none" : program) << "\n";
            return 0;
        }
        std::string error;
        // "none" clears the program by storing an empty name, which the branch above shows as
        // "none" again.
        if (!platform::pim::SetComposerProgram(args[1] == "none" ? std::string() : args[1], error))
            throw std::runtime_error(error);
        return 0;
    }
    if (action == "events") {
        trelin_device::ExpectCount(args, 1, 1, usage);
        for (const auto &event : platform::pim::ReadStoreEvents())
            std::cout << event.kind << " " << event.detail << "\n";
        return 0;
    }
    if (action == "sync") {
        trelin_device::ExpectCount(args, 1, 2, usage);
        const std::u16string account = platform::text::FromUtf8(args.size() == 2 ? args[1] : "Mail");
        if (platform::pim::MailSyncMessages(account, 9) < 0)
            throw std::runtime_error("the message store could not be written");
        return 0;
    }
    if (action != "receive" && action != "queue")
        throw std::invalid_argument("unknown mail action \"" + action + "\"");
    trelin_device::ExpectCount(args, 2, 3, usage);
    // Falls back to the same account as sync does, so queue and sync without an account name work
    // on the same one.
    const std::u16string account = platform::text::FromUtf8(args.size() == 3 ? args[2] : "Mail");
    platform::pim::IncomingMessage message;
    std::string error;
    if (!platform::pim::ParseMailFile(ReadFile(args[1]), account, message, error))
        throw std::runtime_error("\"" + args[1] + "\": " + error);
    // Receive and queue differ in this flag alone.
    if (!platform::pim::DeliverMessage(message, action == "queue", error))
        throw std::runtime_error(error);
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("sms", "receive NUMBER TEXT  an SMS arrives", Sms);
TRELIN_DEVICE_COMMAND("mail",
                      "receive|queue FILE.eml [ACCOUNT]  a mail arrives (queue: at the next sync); sync [ACCOUNT]; "
                      "events; composer [PROGRAM|none]  the program Send hands messages to",
                      Mail);
