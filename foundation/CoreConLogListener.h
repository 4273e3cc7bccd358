#pragma once
// The trace stream to a desktop over the device-connectivity transport. This
// platform has no such transport: the listener reads its connection settings
// from HKCU "Software\Microsoft\CoreCon" as the device does, never obtains a
// stream, and so stays silent. Frame gives the bytes one entry would be sent as.
#include <cstdint>
#include <string>

#include "foundation/ILogListener.h"

namespace Trelin::Log {

class CoreConLogListener final : public ILogListener {
public:
    // The command line's host and port are accepted and not used: the address
    // comes from the registry and the port is always 1337.
    CoreConLogListener(const Bstrlib::BString &host, unsigned port);

    // "ip=<address> port=1337": the address is "IPAddress" up to its first ";"
    // (unless the value starts with it), or "127.0.0.1" when the value is absent.
    const Bstrlib::BString &GetConnectionText() const noexcept { return m_connection; }
    bool IsConnected() const noexcept { return false; }

    // Level (int32 LE), byte length of "category - text" (int32 LE), then its UTF-16 units.
    static std::string Frame(std::int32_t level, const Bstrlib::BString &category, const Bstrlib::BString &text);

    void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
               Bstrlib::BString text) override;

private:
    Bstrlib::BString m_connection;
};

} // namespace Trelin::Log
