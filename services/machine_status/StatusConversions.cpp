/*
 * Turns stored status numbers and binary data into the types scripts see, and passes the
 * synchronisation and push-mail switches on to the phone platform. Multi-byte binary values are
 * assembled by Bytes, which accepts data shorter than expected. The conversions keep no state, but
 * CurrentLocalTime reads the clock and ColorFromRaw asks for a system colour when none is stored.
 */
#include "services/machine_status/StatusConversions.h"

#include <cstring>

#include "platform/gdi/SystemColor.h"
#include "platform/phone/Provisioning.h"
#include "platform/phone/SyncControl.h"

namespace Trelin::Services {
namespace {

// Little-endian bytes of the stored data; missing bytes read as 0.
std::uint64_t Bytes(const BinaryRegistryData &raw, std::uint32_t count)
{
    // The bytes 34 12 with a count of 2 give 0x1234. The count must not exceed 8, since a shift of
    // 64 bits or more is undefined.
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < count && i < raw.GetSize(); ++i)
        value |= std::uint64_t(raw.GetData()[i]) << (8 * i);
    return value;
}

} // namespace

NetworkType::Value NetworkTypeFromRaw(const std::uint32_t &raw)
{
    // Several bits may be set at once and the first test that hits decides, so the order is the
    // ranking: 0x44 gives HSDPA, not EVDO. Reordering the tests changes what is reported.
    if (raw & 0x40u)
        return NetworkType::HSDPA;
    if (raw & 0x20u)
        return NetworkType::EVDV;
    if (raw & 0x10u)
        return NetworkType::UMTS;
    if (raw & 0x08u)
        return NetworkType::EDGE;
    if (raw & 0x04u)
        return NetworkType::EVDO;
    if (raw & 0x02u)
        return NetworkType::RTT;
    if (raw & 0x01u)
        return NetworkType::GPRS;
    if (raw & 0x80000000u)
        return NetworkType::CSD;
    return NetworkType::None;
}

BusyStatus::Value BusyStatusFromRaw(const std::uint32_t &raw)
{
    switch (raw) {
    case 0:
        return BusyStatus::Free;
    case 1:
        return BusyStatus::Tentative;
    case 2:
        return BusyStatus::Busy;
    case 3:
        return BusyStatus::OutOfOffice;
    default:
        return BusyStatus::None;
    }
}

Time CurrentLocalTime(const BinaryRegistryData &)
{
    // The stored data is ignored; each call reads the clock.
    return Time::GetNow();
}

Time LocalTimeFromFileTime(const BinaryRegistryData &raw)
{
    // Without this check empty data would be read as 0, the FILETIME epoch in 1601, instead of
    // giving a default Time.
    if (raw.GetSize() == 0)
        return Time();
    return Time::FromFileTime(Bytes(raw, 8)).ToLocal();
}

bool AlarmOnFromFlags(const BinaryRegistryData &raw)
{
    return (Bytes(raw, 2) & 1u) != 0;
}

Time AlarmTimeFromMinutes(const BinaryRegistryData &raw)
{
    Time time;
    if (raw.GetSize() == 0)
        return time;
    // The first two bytes count minutes since midnight: C2 01 is 450, giving 7:30. Only hour and
    // minute are set; the other fields keep their defaults.
    const auto minutes = std::int16_t(std::uint16_t(Bytes(raw, 2)));
    time.Get().hour = std::uint16_t(minutes / 60);
    time.Get().minute = std::uint16_t(minutes % 60);
    return time;
}

unsigned char FirstByteFromBinary(const BinaryRegistryData &raw)
{
    return raw.GetSize() ? raw.GetData()[0] : 0;
}

std::uint32_t HighWordFromRaw(const std::uint32_t &raw)
{
    return raw >> 16;
}

tavra::Color ColorFromRaw(const std::uint32_t &raw)
{
    // Zero stands for "no colour stored". A fully transparent black written by ColorToRaw is also
    // zero, so it reads back as the system colour.
    const std::uint32_t value =
        raw != 0 ? raw : platform::gdi::GetSysColor(platform::gdi::SYS_COLOR_INDEX_FLAG | 5u);
    return tavra::Color(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                        std::uint8_t(value >> 24));
}

std::uint32_t ColorToRaw(const std::uint32_t &, const tavra::Color &color)
{
    // Alpha sits in the top byte, then red, green and blue, matching ColorFromRaw: a=FF, r=10,
    // g=20, b=30 gives 0xFF102030.
    return (std::uint32_t(color.r) << 16) | (std::uint32_t(color.g) << 8) | std::uint32_t(color.b) |
           (std::uint32_t(color.a) << 24);
}

void SetSynchronizing(const bool &on)
{
    if (on)
        platform::phone::StartSynchronization();
    else
        platform::phone::StopSynchronization();
}

Bstrlib::BString PushMailDocument(bool on)
{
    // One value fills both frequencies, so peak and off-peak are always switched together.
    const char16_t *value = on ? u"-1" : u"0";
    Bstrlib::BString document(u"<wap-provisioningdoc>\n"
                              u"\t<characteristic type=\"Sync\">\n"
                              u"\t\t<characteristic type=\"Settings\">\n"
                              u"\t\t\t<parm name=\"PeakFrequency\" value=\"");
    document += value;
    document += u"\"/>\n\t\t\t<parm name=\"OffPeakFrequency\" value=\"";
    document += value;
    document += u"\"/>\n"
                u"\t\t</characteristic>\n"
                u"\t</characteristic>\n"
                u"</wap-provisioningdoc>\n";
    return document;
}

void SetPushMail(const bool &on)
{
    std::u16string answer;
    platform::phone::ProcessConfigXML(std::u16string(PushMailDocument(on).view()), platform::phone::CFGFLAG_PROCESS,
                                      answer);
}

} // namespace Trelin::Services
