#include "platform/phone/Calls.h"

#include "platform/clock/LocalTime.h"
#include "platform/phone/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/CallLog.h"
#include "platform/text/Utf.h"

namespace platform::phone {

namespace {

constexpr std::uint64_t kFileTimePerSecond = 10000000ull;

bool AddFinishedCall(const std::u16string &number, const std::u16string &name, std::uint32_t direction,
                     std::uint32_t flags, std::uint32_t seconds)
{
    pim::CallLogRecord record;
    record.endTime = clock::GetSystemTimeAsFileTime();
    record.startTime = record.endTime - std::uint64_t(seconds) * kFileTimePerSecond;
    record.direction = direction;
    record.flags = flags | pim::CALLLOG_ENDED;
    if (!number.empty())
        record.number = number;
    if (!name.empty())
        record.name = name;
    return pim::AddCallLogRecord(record);
}

} // namespace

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
    if (!AddFinishedCall(number, name, pim::IOM_MISSED, 0, 0))
        return false;
    const std::uint32_t missed = ReadDword(Key::CurrentUser, kPhoneStateKey, u"Missed Call Count");
    return WriteDword(Key::CurrentUser, kPhoneStateKey, u"Missed Call Count", missed + 1);
}

} // namespace platform::phone
