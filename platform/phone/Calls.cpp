#include "platform/phone/Calls.h"

#include "platform/clock/LocalTime.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/CallLog.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform::phone {

using registry::Key;

namespace {

constexpr std::uint64_t kFileTimePerSecond = 10000000ull;

// The phone state's "Status" holds a call's request while the call is on: bit 16
// for a call coming in (also one that is missed), bit 17 for one going out.
constexpr std::uint32_t kIncomingCallRequest = 1u << 16;
constexpr std::uint32_t kOutgoingCallRequest = 1u << 17;

void UpdateStatus(std::uint32_t clear, std::uint32_t set)
{
    const std::uint32_t old = ReadDword(Key::LocalMachine, kPhoneStateKey, u"Status", 0);
    const std::uint32_t value = (old & ~clear) | set;
    if (value != old)
        WriteDword(Key::LocalMachine, kPhoneStateKey, u"Status", value);
}

// The call's request is raised while it rings and drops once the call has joined
// the history (and a missed call has been counted), so whoever watches the
// request reads the history with the call in it.
bool AddFinishedCall(const std::u16string &number, const std::u16string &name, std::uint32_t direction,
                     std::uint32_t flags, std::uint32_t seconds)
{
    const std::uint32_t request = direction == pim::IOM_OUTGOING ? kOutgoingCallRequest : kIncomingCallRequest;
    UpdateStatus(0, request);
    pim::CallLogRecord record;
    record.endTime = clock::GetSystemTimeAsFileTime();
    record.startTime = record.endTime - std::uint64_t(seconds) * kFileTimePerSecond;
    record.direction = direction;
    record.flags = flags | pim::CALLLOG_ENDED;
    if (!number.empty())
        record.number = number;
    if (!name.empty())
        record.name = name;
    bool stored = pim::AddCallLogRecord(record);
    if (stored && direction == pim::IOM_MISSED) {
        const std::uint32_t missed = ReadDword(Key::CurrentUser, kPhoneStateKey, u"Missed Call Count");
        stored = WriteDword(Key::CurrentUser, kPhoneStateKey, u"Missed Call Count", missed + 1);
    }
    UpdateStatus(request, 0);
    return stored;
}

// The call that is on, kept where every process of the device reads it.
constexpr std::u16string_view kCallNumber = u"CallNumber";
constexpr std::u16string_view kCallName = u"CallName";
constexpr std::u16string_view kCallStarted = u"CallStarted";
// The call that is on as the phone state shows it to every page, whoever placed it.
constexpr std::u16string_view kCurrentNumber = u"Current Call Number";
constexpr std::u16string_view kCurrentName = u"Current Call Name";

std::uint64_t CallStarted()
{
    const std::u16string text = ReadString(Key::LocalMachine, registry::kEmulationKey, kCallStarted);
    std::uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || value > (~std::uint64_t(0) - 9) / 10)
            return 0;
        value = value * 10 + std::uint64_t(c - u'0');
    }
    return value;
}

} // namespace

std::uint32_t CallSeconds()
{
    constexpr std::uint32_t kDefault = 15;
    const char *text = std::getenv("TRELIN_CALL_SECONDS");
    std::uint32_t seconds = 0;
    for (const char *c = text; c && *c; ++c) {
        if (*c < '0' || *c > '9' || seconds > 86400)
            return kDefault;
        seconds = seconds * 10 + std::uint32_t(*c - '0');
    }
    return seconds >= 1 && seconds <= 86400 ? seconds : kDefault;
}

bool StartCall(const std::u16string &number, const std::u16string &name, std::uint64_t &started)
{
    if (IsCallOn())
        EndCall();
    started = clock::GetSystemTimeAsFileTime();
    std::u16string stamp;
    for (char c : std::to_string(started))
        stamp.push_back(char16_t(c));
    const bool kept = WriteString(Key::LocalMachine, registry::kEmulationKey, kCallNumber, number) &&
                      WriteString(Key::LocalMachine, registry::kEmulationKey, kCallName, name) &&
                      WriteString(Key::LocalMachine, registry::kEmulationKey, kCallStarted, stamp) &&
                      WriteString(Key::LocalMachine, kPhoneStateKey, kCurrentNumber, number) &&
                      WriteString(Key::LocalMachine, kPhoneStateKey, kCurrentName, name);
    if (!kept)
        return false;
    UpdateStatus(0, kOutgoingCallRequest);
    return true;
}

bool IsCallOn()
{
    return CallStarted() != 0;
}

bool EndCall()
{
    const std::uint64_t started = CallStarted();
    if (started == 0)
        return false;
    // Taken off first, so that one call ends once.
    const std::u16string number = ReadString(Key::LocalMachine, registry::kEmulationKey, kCallNumber);
    const std::u16string name = ReadString(Key::LocalMachine, registry::kEmulationKey, kCallName);
    DeleteValue(Key::LocalMachine, registry::kEmulationKey, kCallStarted);
    DeleteValue(Key::LocalMachine, kPhoneStateKey, kCurrentNumber);
    DeleteValue(Key::LocalMachine, kPhoneStateKey, kCurrentName);
    pim::CallLogRecord record;
    record.startTime = started;
    // A call left on by a shell that has gone lasted no longer than the far end lets it.
    record.endTime = std::clamp(clock::GetSystemTimeAsFileTime(), started,
                                started + std::uint64_t(CallSeconds()) * kFileTimePerSecond);
    record.direction = pim::IOM_OUTGOING;
    record.flags = pim::CALLLOG_OUTGOING | pim::CALLLOG_CONNECTED | pim::CALLLOG_ENDED;
    if (!number.empty())
        record.number = number;
    if (!name.empty())
        record.name = name;
    const bool stored = pim::AddCallLogRecord(record);
    Record("call-ended " + text::ToUtf8(number));
    UpdateStatus(kOutgoingCallRequest, 0);
    return stored;
}

bool EndCallStarted(std::uint64_t started)
{
    return started != 0 && CallStarted() == started && EndCall();
}

bool PlaceCall(const std::u16string &number, const std::u16string &name, std::uint32_t seconds)
{
    Record("call " + text::ToUtf8(number));
    return AddPlacedCall(number, name, seconds);
}

bool AddPlacedCall(const std::u16string &number, const std::u16string &name, std::uint32_t seconds)
{
    return AddFinishedCall(number, name, pim::IOM_OUTGOING, pim::CALLLOG_OUTGOING | pim::CALLLOG_CONNECTED, seconds);
}

bool ReceiveCall(const std::u16string &number, const std::u16string &name, IncomingCall kind, std::uint32_t seconds)
{
    if (kind == IncomingCall::Answered) {
        Record("call-incoming " + text::ToUtf8(number));
        return AddFinishedCall(number, name, pim::IOM_INCOMING, pim::CALLLOG_CONNECTED, seconds);
    }
    Record("call-missed " + text::ToUtf8(number));
    return AddFinishedCall(number, name, pim::IOM_MISSED, 0, 0);
}

} // namespace platform::phone
