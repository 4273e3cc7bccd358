/*
 * Shows or changes the four identities of the SIM and radio. Without arguments Sim prints each as
 * a name and a value; with both given it resolves the name, has CheckValue test the text and
 * stores it as UTF-16. A failed check throws before anything is written.
 */
#include <cstdio>
#include <stdexcept>

#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/SimIdentity.h"
#include "platform/text/Utf.h"

namespace {

namespace phone = platform::phone;

// An identity is printable ASCII of a sane length; anything else is a typing slip.
void CheckValue(const std::string &text)
{
    if (text.size() > 64)
        throw std::runtime_error("the value is longer than 64 characters");
    // The range leaves out the space (0x20) and DEL (0x7F). Bytes of a multi-byte UTF-8 character
    // fall outside it whether char is signed or not.
    for (char c : text)
        if (c < 0x21 || c > 0x7E)
            throw std::runtime_error("the value may hold printable characters only, without spaces");
}

int Sim(const std::vector<std::string> &args)
{
    if (args.empty()) {
        // The arrays are parallel: names[i] labels values[i], so a new identity needs the same
        // place in both and a higher loop bound.
        const char *names[] = {"imsi", "meid", "nai", "msisdn"};
        const phone::SimValue values[] = {phone::SimValue::Imsi, phone::SimValue::Meid, phone::SimValue::Nai,
                                          phone::SimValue::Msisdn};
        for (int i = 0; i < 4; ++i)
            std::printf("%s %s\n", names[i], platform::text::ToUtf8(phone::ReadSimValue(values[i])).c_str());
        return 0;
    }
    trelin_device::ExpectCount(args, 2, 2, "sim [imsi|meid|nai|msisdn VALUE|none]");
    phone::SimValue which;
    if (!phone::ParseSimValue(args[0], which))
        throw std::runtime_error("unknown identity \"" + args[0] + "\": imsi, meid, nai or msisdn");
    // Tested before the value check, so the word none cannot be stored as an identity itself.
    if (args[1] == "none")
        return trelin_device::Done(phone::WriteSimValue(which, u""));
    CheckValue(args[1]);
    return trelin_device::Done(phone::WriteSimValue(which, platform::text::FromUtf8(args[1])));
}

} // namespace

TRELIN_DEVICE_COMMAND("sim", "[imsi|meid|nai|msisdn VALUE|none]  the SIM's and radio's identities (none removes one)",
                      Sim);
