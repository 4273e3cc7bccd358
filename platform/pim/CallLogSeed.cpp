/*
 * Turns tab-separated text into call records and hands them to the caller one at a time.
 * ReadCallLogSeed pulls lines, ParseLine splits one into its five fields and checks them, and
 * ParseStart converts the UTC start time. A line that fails a check yields no record and reading
 * goes on with the next, so a bad line costs only itself.
 */
#include "platform/pim/CallLogSeed.h"

#include "platform/pim/SeedLines.h"
#include "platform/text/Utf.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::pim {

namespace {

// 1970-01-01 in 100-ns units since 1601-01-01, the offset between Unix time and file time.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// The views point into the caller's text and are valid only as long as it is. Empty fields are
// kept: "a\t\tb" gives three, and an empty line gives one.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// Exactly `digits` decimal digits at `at`; -1 otherwise.
int Digits(std::string_view text, std::size_t at, std::size_t digits)
{
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY-MM-DD HH:MM:SS" in UTC as seconds since 1970; nothing for any other text.
std::optional<std::int64_t> ParseStart(std::string_view text)
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // Digits answers -1 for a non-digit, which is below each lower bound here, so such text is
    // refused too.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm normalises tm in place: 2023-02-30 becomes 2 March, so tm_mday reads 2, not 30.
    const time_t t = timegm(&tm);
    // A day past the month's end would roll into the next month.
    if (t < 0 || tm.tm_mday != day)
        return std::nullopt;
    return std::int64_t(t);
}

std::optional<CallLogRecord> ParseLine(std::string_view line)
{
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != 5)
        return std::nullopt;
    const std::optional<std::int64_t> start = ParseStart(f[0]);
    // Six digits at most keep the duration within an int, and as they are known to be digits,
    // Digits cannot answer -1 below.
    if (!start || f[1].empty() || f[1].size() > 6 || f[1].find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int duration = Digits(f[1], 0, f[1].size());
    CallLogRecord r;
    r.startTime = kUnixEpochAsFileTime + std::uint64_t(*start) * 10000000ull;
    r.endTime = r.startTime + std::uint64_t(duration) * 10000000ull;
    if (f[2] == "missed")
        r.direction = IOM_MISSED;
    else if (f[2] == "incoming")
        r.direction = IOM_INCOMING, r.flags = CALLLOG_CONNECTED;
    else if (f[2] == "outgoing")
        r.direction = IOM_OUTGOING, r.flags = CALLLOG_OUTGOING | CALLLOG_CONNECTED;
    else
        return std::nullopt;
    r.flags |= CALLLOG_ENDED;
    if (f[3] != "-")
        r.number = text::FromUtf8(f[3]);
    if (f[4] != "-")
        r.name = text::FromUtf8(f[4]);
    return r;
}

} // namespace

void ReadCallLogSeed(std::istream &in, const std::function<bool(const CallLogRecord &)> &add)
{
    SeedLines lines(in, kMaxCallLogSeedLine);
    std::string line;
    std::size_t kept = 0;
    // The limit is tested first, so no further line is consumed once it is reached. Records that
    // `add` turns down do not count towards it.
    while (kept < kMaxCallLogSeedEntries && lines.Next(line)) {
        if (std::optional<CallLogRecord> r = ParseLine(line); r && add(*r))
            ++kept;
    }
}

} // namespace platform::pim
