#pragma once
// The trace stream to a desktop over the device-connectivity transport: a TCP
// stream to a listener on this machine. Its settings are under HKCU
// "Software\Microsoft\CoreCon": "TraceStream" (DWORD, non-zero turns the stream
// on; off by default), "IPAddress" (the host, loopback only) and "Port" (DWORD,
// 1337 by default). A listener that is off, refused or whose connection was lost
// stays silent; writing never waits for the network.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ILogListener.h"

namespace platform::debug {
class TraceConnection;
}

namespace Trelin::Log {

class CoreConLogListener final : public ILogListener {
public:
    // The command line's host and port are accepted and not used: both come from
    // the settings.
    CoreConLogListener(const Bstrlib::BString &host, unsigned port);
    ~CoreConLogListener() override;
    CoreConLogListener(const CoreConLogListener &) = delete;
    CoreConLogListener &operator=(const CoreConLogListener &) = delete;

    // "ip=<address> port=<port>": the address is "IPAddress" up to its first ";"
    // (unless the value starts with it), or "127.0.0.1" when the value is absent.
    const Bstrlib::BString &GetConnectionText() const noexcept { return m_connection; }
    // True once the stream is connected and while it stays so.
    bool IsConnected() const;
    // Waits until the stream has connected or failed; false when it is not connected.
    bool WaitForConnection() const;

    // Level (int32 LE), byte length of "category - text" (int32 LE), then its UTF-16 units.
    static std::string Frame(std::int32_t level, const Bstrlib::BString &category, const Bstrlib::BString &text);

    void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
               Bstrlib::BString text) override;

private:
    Bstrlib::BString m_connection;
    std::unique_ptr<platform::debug::TraceConnection> m_stream;
};

} // namespace Trelin::Log
