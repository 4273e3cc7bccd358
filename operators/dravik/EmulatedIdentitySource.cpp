#include "operators/dravik/EmulatedIdentitySource.h"

#include <string>

#include "foundation/DebugPrint.h"
#include "platform/phone/DeviceRegistry.h"
#include "platform/phone/Telephony.h"

namespace Trelin::Services::DravikBootstrap {
namespace {

namespace phone = platform::phone;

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
    phone::HLINEAPP app = nullptr;
    std::uint32_t devices = 0;
    std::uint32_t version = 0x20000;
    if (phone::lineInitializeEx(&app, u"ExTapi_Lib", &devices, &version) != 0)
        return {};
    std::u16string number;
    for (std::uint32_t device = 0; device < devices; ++device) {
        std::uint32_t negotiated = 0;
        if (phone::lineNegotiateAPIVersion(app, device, 0x20000, 0x20000, &negotiated) != 0)
            continue;
        std::u16string name;
        if (phone::lineGetLineName(app, device, negotiated, name) != 0 || name != u"Cellular Line")
            continue;
        if (phone::lineGetAddress(app, device, 0, negotiated, number) != 0)
            number.clear();
        break;
    }
    phone::lineShutdown(app);
    return Bstrlib::BString(Cut(number, kMsisdnLength));
}

DeviceIdentities EmulatedIdentitySource::Read()
{
    using platform::registry::HKEY_LOCAL_MACHINE;
    DeviceIdentities identities;
    const std::u16string meid = Cut(phone::ReadString(HKEY_LOCAL_MACHINE, phone::kEmulationKey, u"MEID"), kMeidLength);
    Report(u"MEID", meid);
    const Bstrlib::BString msisdn = ReadPhoneNumber();
    Report(u"MSISDN", std::u16string(msisdn.view()));
    const std::u16string nai = Cut(phone::ReadString(HKEY_LOCAL_MACHINE, phone::kEmulationKey, u"NAI"), kNaiLength);
    Report(u"NAI", nai);
    identities.meid = Bstrlib::BString(meid);
    identities.msisdn = msisdn;
    identities.nai = Bstrlib::BString(nai);
    return identities;
}

} // namespace Trelin::Services::DravikBootstrap
