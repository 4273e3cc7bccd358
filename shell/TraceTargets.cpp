/*
 * Turns trace destinations given as text into a normalized path or an address and port, and throws
 * when they lie outside the permitted range. A path is resolved part by part before the folder is
 * tested, so the test sees it with ".." already applied; OpenTraceFile relies on that result and
 * creates the file relative to the folder. For a socket, the host must pass IsLoopback before the
 * port is parsed.
 */
#include "shell/TraceTargets.h"

#include "platform/text/CaseMapping.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Trelin {

using Bstrlib::BString;

namespace {

// Unsigned decimal of at most `digits` digits; false for anything else.
bool ParseNumber(std::u16string_view text, unsigned limit, unsigned &value)
{
    // Five digits give at most 99999, which keeps the sum below far from overflowing.
    if (text.empty() || text.size() > 5)
        return false;
    value = 0;
    for (char16_t unit : text) {
        if (unit < u'0' || unit > u'9')
            return false;
        value = value * 10 + unsigned(unit - u'0');
    }
    return value <= limit;
}

} // namespace

BString TraceTargets::TraceFilePath(const BString &path)
{
    const std::u16string_view text(path, size_t(path.length()));
    std::u16string full;
    // Either slash marks an absolute path. An empty path becomes the folder alone and is refused
    // below for having too few parts.
    if (!text.empty() && (text[0] == u'\\' || text[0] == u'/'))
        full = std::u16string(text);
    else
        full = std::u16string(kLogFolder) + u"\\" + std::u16string(text);

    // "a\..\b.txt" is first extended to "\QxvLog\a\..\b.txt"; its parts shrink to "QxvLog" and
    // "b.txt", which gives "\QxvLog\b.txt".
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = full.size();
        const std::u16string part = full.substr(start, end - start);
        if (part == u"..") {
            if (parts.empty())
                throw std::runtime_error("Application::SetTraceFile the trace file must lie inside \\QxvLog");
            parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // The folder itself is not enough, a name inside it must follow. The + 1 skips the leading
    // backslash, since parts hold no separators.
    if (parts.size() < 2 || !platform::text::EqualNoCase(parts[0], kLogFolder + 1))
        throw std::runtime_error("Application::SetTraceFile the trace file must lie inside \\QxvLog");
    std::u16string result;
    for (const std::u16string &part : parts)
        result += u"\\" + part;
    return BString(result);
}

platform::fs::File TraceTargets::OpenTraceFile(const BString &path)
{
    const BString file = TraceFilePath(path);
    // TraceFilePath answers "\<log folder>\<the rest>".
    const std::u16string_view text(file, size_t(file.length()));
    // The + 1 skips the separator after the folder: "\QxvLog" has 7 characters, so the rest starts
    // at index 8.
    const std::u16string_view below = text.substr(std::char_traits<char16_t>::length(kLogFolder) + 1);
    platform::fs::File opened;
    opened.CreateBelow(kLogFolder, below);
    return opened;
}

bool TraceTargets::IsLoopback(std::u16string_view address)
{
    if (platform::text::EqualNoCase(address, u"localhost"))
        return true;
    unsigned octets[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = address.find(u'.', start);
        // The first three octets need a dot after them and the fourth must have none, so both
        // "127.1" and "127.0.0.1.5" fail.
        if ((i < 3) != (end != std::u16string_view::npos))
            return false;
        if (end == std::u16string_view::npos)
            end = address.size();
        // ParseNumber would take "0127" as 127; the length test refuses it.
        if (!ParseNumber(address.substr(start, end - start), 255, octets[i]) || end - start > 3)
            return false;
        start = end + 1;
    }
    return octets[0] == 127;
}

void TraceTargets::ParseTraceSocket(const BString &text, BString &address, unsigned &port)
{
    const std::u16string_view value(text, size_t(text.length()));
    const std::size_t colon = value.find(u':');
    // Without a colon the whole text is the host, and the missing port is refused below.
    const std::u16string_view host = value.substr(0, colon);
    if (!IsLoopback(host))
        throw std::runtime_error("Application::SetTraceSocket only a loopback address is accepted");
    unsigned number = 0;
    if (colon == std::u16string_view::npos || !ParseNumber(value.substr(colon + 1), 65535, number) || number == 0)
        throw std::runtime_error("Application::SetTraceSocket the port must be a number from 1 to 65535");
    // Both results are written only after every check, so a refusal leaves the caller's values as
    // they were.
    address = BString(host);
    port = number;
}

} // namespace Trelin
