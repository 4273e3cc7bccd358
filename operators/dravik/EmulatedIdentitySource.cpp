/*
 * Reads each identity, cuts it to its field's limit, logs whether it was there and returns the
 * three together.
 */
#include "operators/dravik/EmulatedIdentitySource.h"

#include <string>

#include "foundation/DebugPrint.h"
#include "platform/phone/SimIdentity.h"
#include "services/machine_status/MachineStatus.h"

namespace Trelin::Services::DravikBootstrap {
namespace {

namespace phone = platform::phone;

// The NUL is looked for before the limit is applied, so nothing behind a terminator survives: with
// a limit of 15, a text of 20 units with a NUL at index 4 gives 4 units, and one without a NUL
// gives 15.
std::u16string Cut(std::u16string text, std::size_t most)
{
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    if (text.size() > most)
        text.resize(most);
    return text;
}

void Report(const char16_t *name, const std::u16string &value)
{
    // Identities are personal: the log says only whether one was read.
    DebugPrint(u"%ls : %ls \n", name, value.empty() ? u"(none)" : u"(read)");
}

} // namespace

Bstrlib::BString EmulatedIdentitySource::ReadPhoneNumber()
{
    return Bstrlib::BString(Cut(std::u16string(MachineStatus::GetPhoneNumber().view()), kMsisdnLength));
}

DeviceIdentities EmulatedIdentitySource::Read()
{
    DeviceIdentities identities;
    const std::u16string meid = Cut(phone::ReadSimValue(phone::SimValue::Meid), kMeidLength);
    // Reported after the cut, so a value that starts with a NUL counts as not read.
    Report(u"MEID", meid);
    const Bstrlib::BString msisdn = ReadPhoneNumber();
    Report(u"MSISDN", std::u16string(msisdn.view()));
    const std::u16string nai = Cut(phone::ReadSimValue(phone::SimValue::Nai), kNaiLength);
    Report(u"NAI", nai);
    identities.meid = Bstrlib::BString(meid);
    identities.msisdn = msisdn;
    identities.nai = Bstrlib::BString(nai);
    return identities;
}

} // namespace Trelin::Services::DravikBootstrap
