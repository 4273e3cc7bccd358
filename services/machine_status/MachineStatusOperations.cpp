// The machine status's operations beyond its values: the next alarm, the own
// phone number and the push-mail registry refresh.
#include <stdexcept>
#include <vector>

#include "platform/phone/Provisioning.h"
#include "platform/phone/Telephony.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/RegistrySync.h"
#include "services/machine_status/registryvalue/PlainConversions.h"

namespace Trelin::Services {
namespace {

// An alarm that is switched on, with its weekday bits in the layout GetNextAlarm uses.
struct AlarmEntry {
    Time time;
    unsigned char days;
};

// Minutes after midnight, as alarms compare (hour, then minute).
unsigned Minutes(const Time &time)
{
    // 07:30 gives 7 * 60 + 30 = 450; seconds play no part, so an alarm set for the current minute
    // still counts as ahead.
    return unsigned(time.Get().hour) * 60u + time.Get().minute;
}

// QuerySyncProvisioning sends this and searches the answer as text, so the parameter names here
// and the ones it looks for have to stay the same.
const char16_t *const kSyncQuery = u"<wap-provisioningdoc>\n"
                                   u"\t<characteristic type=\"Sync\">\n"
                                   u"\t\t<characteristic type=\"Connection\">\n"
                                   u"\t\t\t<parm-query name=\"Server\"/>\n"
                                   u"\t\t</characteristic>\n"
                                   u"\t\t<characteristic type=\"Settings\">\n"
                                   u"\t\t\t<parm-query name=\"PeakFrequency\"/>\n"
                                   u"\t\t\t<parm-query name=\"OffPeakFrequency\"/>\n"
                                   u"\t\t</characteristic>\n"
                                   u"\t</characteristic>\n"
                                   u"</wap-provisioningdoc>\n";

} // namespace

// Writes to the caller's time only when an alarm is found; on false it is left as it was passed
// in.
bool MachineStatus::GetNextAlarm(Time &time)
{
    // One reading of the clock gives both the weekday and the minutes, so the two cannot fall on
    // different sides of midnight.
    const Time now = Time::GetNow();
    const unsigned weekday = now.Get().dayOfWeek;
    if (weekday > 6)
        throw std::runtime_error("Unexpected day of week.");
    // Bit 0 is Monday, bit 6 Sunday.
    const unsigned char today = static_cast<unsigned char>(1u << ((weekday + 6) % 7));
    // The clock counts from Sunday as 0, the alarm bits from Monday. On a Wednesday (3) today is
    // bit (3 + 6) % 7 = 2 and tomorrow bit 3; on a Sunday (0) they are bits 6 and 0.
    const unsigned char tomorrow = static_cast<unsigned char>(1u << (weekday % 7));

    std::vector<AlarmEntry> entries;
    if (AlarmOn_0.GetValue())
        entries.push_back({AlarmTime_0.GetValue(), AlarmDays_0.GetValue()});
    if (AlarmOn_1.GetValue())
        entries.push_back({AlarmTime_1.GetValue(), AlarmDays_1.GetValue()});
    if (AlarmOn_2.GetValue())
        entries.push_back({AlarmTime_2.GetValue(), AlarmDays_2.GetValue()});

    // Each alarm rings at its next occurrence within the coming day: today when
    // its time is still ahead (or now), else tomorrow when it rings then at an
    // hour already past today. The earliest occurrence wins, whatever the order.
    const unsigned nowMinutes = Minutes(now);
    bool found = false;
    unsigned best = 0;
    for (const AlarmEntry &entry : entries) {
        const unsigned at = Minutes(entry.time);
        unsigned occurrence;
        // At 08:00 (480), a 09:00 alarm for today gives 540, and a 07:00 alarm for tomorrow gives
        // 1440 + 420 = 1860, so the first one wins. A 09:00 alarm for tomorrow alone is more than
        // a day off and is skipped.
        if ((entry.days & today) && at >= nowMinutes)
            occurrence = at;
        else if ((entry.days & tomorrow) && at <= nowMinutes)
            occurrence = 24 * 60 + at;
        else
            continue;
        // On a tie the later slot replaces the earlier one; both ring at the same hour and minute.
        if (!found || occurrence <= best) {
            found = true;
            best = occurrence;
            time = entry.time;
        }
    }
    return found;
}

Bstrlib::BString MachineStatus::GetPhoneNumber()
{
    namespace phone = platform::phone;
    namespace registry = platform::registry;
    phone::HLINEAPP app = nullptr;
    std::uint32_t devices = 0, version = 0x20000;
    // A failed start leaves nothing to shut down, so this return may skip lineShutdown; past this
    // point the function must reach it.
    if (phone::lineInitializeEx(&app, u"ExTapi_Lib", &devices, &version) != 0)
        return Bstrlib::BString();
    Bstrlib::BString number;
    for (std::uint32_t device = 0; device < devices; ++device) {
        std::uint32_t negotiated = 0;
        // The same version is given as lower and upper bound, so a device that cannot agree on
        // exactly that one is passed over.
        if (phone::lineNegotiateAPIVersion(app, device, 0x20000, 0x20000, &negotiated) != 0)
            continue;
        std::u16string name;
        if (phone::lineGetLineName(app, device, negotiated, name) != 0 || name != u"Cellular Line")
            continue;
        std::u16string address;
        if (phone::lineGetAddress(app, device, 0, negotiated, address) == 0 && !address.empty()) {
            // Caps the text at 4095 characters: 4095 stay as they are, 4096 or more are cut.
            if (address.size() >= 4096)
                address.resize(4095);
            number = Bstrlib::BString(address);
        }
        // The first line with the cellular name settles the search, even when it has no address
        // and the number stays empty.
        break;
    }
    phone::lineShutdown(app);
    return number;
}

void MachineStatus::ForceRegistrySync()
{
    // The process's one: its end at exit waits for a refresh in hand.
    static RegistrySync sync(&RefreshSyncRegistryValues);
    // Returns without waiting for the refresh, so a caller that reads the two values straight
    // afterwards may still get the old ones.
    sync.Request();
}

int QuerySyncProvisioning()
{
    std::u16string answer;
    if (platform::phone::ProcessConfigXML(kSyncQuery, platform::phone::CFGFLAG_PROCESS, answer) < 0 || answer.empty())
        return -1;
    // An empty attribute anywhere in the answer, such as a blank server, means not configured.
    // This test has to come before the frequencies, which could otherwise report a state for an
    // account without a server.
    if (answer.find(u"\"\"") != std::u16string::npos)
        return -1;
    // A frequency of -1 in either period counts as push: -1 and 30 give 1, while 15 and 30 give 0.
    // The match is on exact text, and the opening quote keeps "PeakFrequency" from matching inside
    // "OffPeakFrequency".
    if (answer.find(u"\"PeakFrequency\" value=\"-1\"") != std::u16string::npos ||
        answer.find(u"\"OffPeakFrequency\" value=\"-1\"") != std::u16string::npos)
        return 1;
    return 0;
}

void RefreshSyncRegistryValues()
{
    const int state = QuerySyncProvisioning();
    auto key = std::make_shared<RegistryKey>(platform::registry::HKEY_CURRENT_USER,
                                             Bstrlib::BString(u"Software\\Qxv\\Trelin"));
    RegistryValue<std::uint32_t> pushMail(key, Bstrlib::BString(u"PushMailOn"), &RawDword, &ReplaceRawDword);
    RegistryValue<std::uint32_t> configured(key, Bstrlib::BString(u"ActiveSyncConfigured"), &RawDword,
                                            &ReplaceRawDword);
    // State 1 writes 1 and 1, state 0 writes 0 and 1, and state -1 writes 0 and 0, so a failed
    // query also clears both values.
    pushMail.SetValue(state == 1 ? 1 : 0);
    configured.SetValue(state == 0 || state == 1 ? 1 : 0);
}

} // namespace Trelin::Services
