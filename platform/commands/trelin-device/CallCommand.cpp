/*
 * Puts simulated calls into the phone's call history and prints that history. A finished call is
 * entered in one go, while a dialled one stays on until a later run with "end" closes it. Failures
 * are thrown as exceptions, with separate texts for a wrong word, no call being on and a history
 * that could not be written.
 */
#include "platform/clock/LocalTime.h"
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/Calls.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/CallLog.h"
#include "platform/text/Utf.h"

#include <cstdio>

namespace {

namespace pim = platform::pim;

constexpr const char *kUsage =
    "call incoming|missed|outgoing NUMBER [NAME [SECONDS]] | call dial NUMBER [NAME] | call end";

// call incoming|missed|outgoing NUMBER [NAME [SECONDS]]; call dial NUMBER [NAME]:
// a call placed from the phone (another of its programs), on until it ends; or
// call end: the far end hangs up the call placed from the phone that is on.
int Call(const std::vector<std::string> &args)
{
    // "dial" and "end" are handled before the general count check, which wants at least two words
    // and would refuse a lone "end".
    if (!args.empty() && args[0] == "dial") {
        trelin_device::ExpectCount(args, 2, 3, kUsage);
        std::uint64_t started = 0;
        if (!platform::phone::StartCall(platform::text::FromUtf8(args[1]),
                                        args.size() > 2 ? platform::text::FromUtf8(args[2]) : std::u16string(),
                                        started))
            throw std::runtime_error("the call could not be placed");
        // Reached only once the call has started, so a failed dial records nothing.
        platform::phone::Record("call " + args[1]);
        return 0;
    }
    if (args.size() == 1 && args[0] == "end") {
        // Asked first so that having no call to end gets its own message, apart from a failed
        // write of the history.
        if (!platform::phone::IsCallOn())
            throw std::runtime_error("no call is on");
        if (!platform::phone::EndCall())
            throw std::runtime_error("the call history could not be written");
        return 0;
    }
    trelin_device::ExpectCount(args, 2, 4, kUsage);
    const std::u16string number = platform::text::FromUtf8(args[1]);
    const std::u16string name = args.size() > 2 ? platform::text::FromUtf8(args[2]) : std::u16string();
    // At most one day, 86400 seconds; a duration left out is 0. For a missed call the number is
    // still checked here but not passed on.
    const std::uint32_t seconds = args.size() > 3 ? trelin_device::ParseNumber(args[3], 86400, "the duration") : 0;
    bool ok;
    if (args[0] == "incoming")
        ok = platform::phone::ReceiveCall(number, name, platform::phone::IncomingCall::Answered, seconds);
    else if (args[0] == "missed")
        ok = platform::phone::ReceiveCall(number, name, platform::phone::IncomingCall::Missed);
    else if (args[0] == "outgoing")
        ok = platform::phone::PlaceCall(number, name, seconds);
    else
        throw std::invalid_argument("a call is incoming, missed or outgoing, not \"" + args[0] + "\"");
    if (!ok)
        throw std::runtime_error("the call history could not be written");
    return 0;
}

std::string Text(const std::optional<std::u16string> &text)
{
    // An absent value prints as "-", which keeps the tab-separated columns in place; a present but
    // empty one prints as nothing.
    return text ? platform::text::ToUtf8(*text) : std::string("-");
}

// The call history, most recent first: local start, seconds, direction, number, name.
int Calls(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 0, 0, "calls");
    pim::HCALLLOG log = nullptr;
    if (pim::PhoneOpenCallLog(&log) != pim::S_OK)
        throw std::runtime_error("the call history could not be opened");
    // Indexed by the record's direction: 0 missed, 1 incoming, 2 outgoing. A larger value prints
    // as "?" below.
    static const char *const kDirections[] = {"missed", "incoming", "outgoing"};
    pim::CallLogRecord record;
    // Each entry is sought by its index from the beginning, and the first index that cannot be
    // sought or read ends the loop. An empty history therefore prints nothing and still succeeds.
    for (std::uint32_t i = 0; pim::PhoneSeekCallLog(log, pim::CALLLOGSEEK_BEGINNING, i, nullptr) == pim::S_OK &&
                              pim::PhoneGetCallLogEntry(log, &record) == pim::S_OK;
         ++i) {
        std::uint64_t local = 0;
        platform::clock::SystemTime t{};
        platform::clock::FileTimeToLocalFileTime(record.startTime, local);
        platform::clock::FileTimeToSystemTime(local, t);
        // File times count 100-nanosecond units, so a difference of 900000000 prints as 90
        // seconds. The difference is taken from the stored times; only the printed start is
        // converted to local time.
        std::printf("%04u-%02u-%02u %02u:%02u\t%llu\t%s\t%s\t%s\n", unsigned(t.year), unsigned(t.month),
                    unsigned(t.day), unsigned(t.hour), unsigned(t.minute),
                    (unsigned long long)((record.endTime - record.startTime) / 10000000ull),
                    record.direction < 3 ? kDirections[record.direction] : "?", Text(record.number).c_str(),
                    Text(record.name).c_str());
    }
    pim::PhoneCloseCallLog(log);
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("call",
                      "incoming|missed|outgoing NUMBER [NAME [SECONDS]]  a finished call, into the call history; "
                      "dial NUMBER [NAME]: a call placed from the phone, on until it ends; "
                      "end: the far end hangs up the call placed from the phone",
                      Call);
TRELIN_DEVICE_COMMAND("calls", "  the call history, most recent first", Calls);
