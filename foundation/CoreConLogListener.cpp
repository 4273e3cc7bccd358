#include "foundation/CoreConLogListener.h"

#include "foundation/LogLineFormat.h"
#include "foundation/RegistryKey.h"

#include <cstring>

namespace Trelin::Log {

namespace {

void AppendInt32(std::string &out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

} // namespace

CoreConLogListener::CoreConLogListener(const Bstrlib::BString &, unsigned)
{
    RegistryKey key(platform::registry::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Microsoft\\CoreCon"));
    Bstrlib::BString address;
    if (key.GetString(Bstrlib::BString(u"IPAddress"), address)) {
        const int separator = address.find(u';');
        if (separator > 0)
            address.trunc(separator);
    } else {
        address = u"127.0.0.1";
    }
    m_connection.format(u"ip=%s port=1337", static_cast<const char16_t *>(address));
}

std::string CoreConLogListener::Frame(std::int32_t level, const Bstrlib::BString &category,
                                      const Bstrlib::BString &text)
{
    std::u16string line;
    FormatLogLine(line, category, text, u"");
    std::string frame;
    const size_t bytes = line.size() * sizeof(char16_t);
    frame.reserve(8 + bytes);
    AppendInt32(frame, level);
    AppendInt32(frame, static_cast<std::int32_t>(bytes));
    for (char16_t unit : line) {
        frame.push_back(static_cast<char>(unit & 0xFF));
        frame.push_back(static_cast<char>(unit >> 8));
    }
    return frame;
}

void CoreConLogListener::Write(boost::posix_time::ptime, std::int32_t, Bstrlib::BString, Bstrlib::BString)
{
    // No transport, so no stream to send on.
}

} // namespace Trelin::Log
