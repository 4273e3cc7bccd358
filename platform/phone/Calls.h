#pragma once
// Calls on the emulated phone. Each finished call joins the call history, as
// the phone's dialer and call handling write it; a missed call also raises the
// missed-call count that the system watches. While a call is on, the phone
// state's "Status" (HKLM System\State\Phone) holds its request: bit 16 for a
// call coming in, bit 17 for one going out; it drops once the call is in the
// history. The call placed from the phone that is on also shows there as its
// "Current Call Number" and "Current Call Name" until it ends. Every call is
// recorded (Recorder.h): "call NUMBER" for a placed call, "call-incoming NUMBER"
// and "call-missed NUMBER".
#include <cstdint>
#include <string>

namespace platform::phone {

// A call placed from this phone's own dialler (PhoneMakeCall) stays on until it
// ends: the far end hangs up (EndCall, `trelin-device call end`), or else the
// emulated far end does after CallSeconds(). While it is on, "Status" holds its
// outgoing request; when it ends it joins the history with its length and the
// request drops. The phone holds one call: a call placed while one is on ends
// that one first.
// Fifteen seconds, or TRELIN_CALL_SECONDS (1 to 86400) where the environment sets
// it: a script that drives a call through a slow machine keeps it on.
std::uint32_t CallSeconds();
// The call's start, a universal file time: it tells one call from the next.
bool StartCall(const std::u16string &number, const std::u16string &name, std::uint64_t &started);
// Ends the call that is on; false when none is.
bool EndCall();
// Ends the call that is on when it is the one that started then.
bool EndCallStarted(std::uint64_t started);
bool IsCallOn();

// A call placed to a number, connected and ended after `seconds`.
bool PlaceCall(const std::u16string &number, const std::u16string &name, std::uint32_t seconds = 0);
// The history entry of such a call alone, for callers that keep their own record.
bool AddPlacedCall(const std::u16string &number, const std::u16string &name, std::uint32_t seconds = 0);

enum class IncomingCall { Answered, Missed };
// A call from a number; an empty number is a caller without caller id.
bool ReceiveCall(const std::u16string &number, const std::u16string &name, IncomingCall kind,
                 std::uint32_t seconds = 0);

} // namespace platform::phone
