/*
 * Sends log entries as binary frames over a trace stream. The constructor reads the registry
 * settings once and creates the stream only when they switch it on. Write then frames each entry
 * and hands it over, while the connection queries treat an absent stream as not connected.
 */
#include "foundation/CoreConLogListener.h"

#include "foundation/LogLineFormat.h"
#include "foundation/RegistryKey.h"
#include "platform/debug/TraceConnection.h"
#include "platform/text/Utf.h"

#include <cstring>

namespace Trelin::Log {

namespace {

// Emits the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. Shifting
// the unsigned form makes -1 four FF bytes.
void AppendInt32(std::string &out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

constexpr std::uint32_t kDefaultPort = 1337;

} // namespace

CoreConLogListener::CoreConLogListener(const Bstrlib::BString &, unsigned)
{
    RegistryKey key(platform::registry::HKEY_CURRENT_USER, Bstrlib::BString(u"Software\\Microsoft\\CoreCon"));
    Bstrlib::BString address;
    if (key.GetString(Bstrlib::BString(u"IPAddress"), address)) {
        const int separator = address.find(u';');
        // "abc;def" has its separator at 3 and is cut to "abc"; ";def" has it at 0 and stays
        // whole.
        if (separator > 0)
            address.trunc(separator);
    } else {
        address = u"127.0.0.1";
    }
    std::uint32_t port = kDefaultPort;
    // The upper bound keeps the 16-bit conversion below lossless: 70000 falls back to 1337 instead
    // of wrapping.
    if (!key.GetDWORD(Bstrlib::BString(u"Port"), port) || port == 0 || port > 65535)
        port = kDefaultPort;
    // Built even when the stream stays off, so the text reflects the settings, not a live
    // connection.
    m_connection.format(u"ip=%s port=%u", static_cast<const char16_t *>(address), unsigned(port));

    std::uint32_t on = 0;
    if (key.GetDWORD(Bstrlib::BString(u"TraceStream"), on) && on != 0)
        m_stream = std::make_unique<platform::debug::TraceConnection>(platform::text::ToUtf8(address.view()),
                                                                      std::uint16_t(port));
}

CoreConLogListener::~CoreConLogListener() = default;

bool CoreConLogListener::IsConnected() const
{
    return m_stream && m_stream->GetState() == platform::debug::TraceConnection::State::Connected;
}

bool CoreConLogListener::WaitForConnection() const
{
    return m_stream && m_stream->WaitUntilSettled() == platform::debug::TraceConnection::State::Connected;
}

std::string CoreConLogListener::Frame(std::int32_t level, const Bstrlib::BString &category,
                                      const Bstrlib::BString &text)
{
    std::u16string line;
    FormatLogLine(line, category, text, u"");
    std::string frame;
    const size_t bytes = line.size() * sizeof(char16_t);
    // The 8 covers the two header integers: a line of 8 units has 16 payload bytes and a 24-byte
    // frame.
    frame.reserve(8 + bytes);
    AppendInt32(frame, level);
    AppendInt32(frame, static_cast<std::int32_t>(bytes));
    for (char16_t unit : line) {
        frame.push_back(static_cast<char>(unit & 0xFF));
        frame.push_back(static_cast<char>(unit >> 8));
    }
    return frame;
}

void CoreConLogListener::Write(boost::posix_time::ptime, std::int32_t level, Bstrlib::BString category,
                               Bstrlib::BString text)
{
    if (!m_stream || m_stream->IsClosed())
        return;  // refused or lost: nothing to format
    // One piece per entry, so a full queue drops whole entries, never part of one.
    const std::string frame = Frame(level, category, text);
    m_stream->Send(frame.data(), frame.size());
}

} // namespace Trelin::Log
