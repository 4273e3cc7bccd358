/*
 * Decides whether a call or text can go out by testing the radios, the SIM and the signal in a
 * fixed order and naming the first obstacle found. WhyNoCall takes that answer and lifts it for
 * emergency numbers where only the SIM or signal is lacking. State is read anew on each call.
 */
#include "platform/phone/PhoneService.h"

#include "platform/phone/RadioState.h"
#include "platform/phone/SimIdentity.h"
#include "platform/registry/DeviceRegistry.h"

#include <string>

namespace platform::phone {

namespace {

using registry::Key;

// The digits of a dialled number; a number with anything but digits, spaces and
// dashes is none of the emergency numbers.
std::u16string DialledDigits(std::u16string_view number)
{
    // "11-2" gives "112", while "+112" gives an empty string, which matches no known number.
    std::u16string digits;
    for (char16_t c : number) {
        if (c >= u'0' && c <= u'9')
            digits.push_back(c);
        else if (c != u' ' && c != u'-')
            return {};
    }
    return digits;
}

bool PhoneHasSignal()
{
    std::uint32_t strength = 0;
    // A phone that never said otherwise is in reach.
    return !registry::TryReadDword(Key::LocalMachine, kPhoneStateKey, u"Signal Strength Raw", strength) || strength > 0;
}

} // namespace

NoService WhyNoService()
{
    // The order matters to WhyNoCall: the two switched-off cases come first, so NoSim or NoSignal
    // implies that wireless and the phone radio are both on.
    if (!IsWirelessOn())
        return NoService::FlightMode;
    if (!IsPhoneRadioOn())
        return NoService::RadioOff;
    if (ReadSimValue(SimValue::Imsi).empty())
        return NoService::NoSim;
    if (!PhoneHasSignal())
        return NoService::NoSignal;
    return NoService::None;
}

bool IsEmergencyNumber(std::u16string_view number)
{
    const std::u16string digits = DialledDigits(number);
    for (const char16_t *known : {u"112", u"911", u"000", u"08", u"110", u"118", u"119", u"999"})
        if (digits == known)
            return true;
    return false;
}

NoService WhyNoCall(std::u16string_view number)
{
    const NoService why = WhyNoService();
    if ((why == NoService::NoSim || why == NoService::NoSignal) && IsEmergencyNumber(number))
        return NoService::None;
    return why;
}

const char *NoServiceWord(NoService why)
{
    switch (why) {
    case NoService::FlightMode: return "flightmode";
    case NoService::RadioOff: return "radiooff";
    case NoService::NoSim: return "nosim";
    case NoService::NoSignal: return "nosignal";
    case NoService::None: break;
    }
    return "";
}

} // namespace platform::phone
