#pragma once
// Whether the phone can reach its network now, for a call or a text: flight mode,
// the phone radio, the SIM and the signal, read from the values the radios keep.
// Every page that calls or sends asks here, so that all say the same.
#include <string_view>

namespace platform::phone {

enum class NoService {
    None,       // the network is in reach
    FlightMode, // every radio off
    RadioOff,   // the phone radio alone off
    NoSim,      // no SIM identity
    NoSignal,   // no network in reach
};

// What keeps the phone off its network now; None when nothing does.
NoService WhyNoService();

// The numbers a phone places as emergency calls, written as a person dials them
// (spaces and dashes allowed): 112 and 911, and 000, 08, 110, 118, 119 and 999,
// which phones place as such without a SIM too.
bool IsEmergencyNumber(std::u16string_view number);

// What keeps a call to that number from being placed now. An emergency call goes
// without a SIM and without a signal of the own operator (any network in reach
// takes it); flight mode and a switched-off radio stop it as they stop any call.
NoService WhyNoCall(std::u16string_view number);

// What keeps a text from being sent now.
inline NoService WhyNoText()
{
    return WhyNoService();
}

// "flightmode", "radiooff", "nosim", "nosignal", or "" for None.
const char *NoServiceWord(NoService why);

} // namespace platform::phone
