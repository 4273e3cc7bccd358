#pragma once
// Where tracing may go: trace files only inside the log folder "\QxvLog", the
// trace socket only to this machine (loopback), so that a forwarded command line
// can neither write files elsewhere nor send the trace off the device.
#include "foundation/BString.h"
#include "platform/fs/File.h"

namespace Trelin {

class TraceTargets {
public:
    static constexpr const char16_t *kLogFolder = u"\\QxvLog";

    // The device path of a trace file: a relative path lies in the log folder, an
    // absolute one must lie in it. Throws std::runtime_error otherwise.
    static Bstrlib::BString TraceFilePath(const Bstrlib::BString &path);
    // The trace file of a path TraceFilePath accepts, created or emptied inside the
    // log folder (made when missing) as crash dumps are made there: no link is
    // followed and no file replaced that is not the user's own. Closed when it
    // cannot be made; throws as TraceFilePath.
    static platform::fs::File OpenTraceFile(const Bstrlib::BString &path);
    // "address:port": the address before the first ":" must be a loopback address
    // ("localhost" or 127.x.x.x) and the port a number from 1 to 65535. Throws
    // std::runtime_error otherwise.
    static void ParseTraceSocket(const Bstrlib::BString &text, Bstrlib::BString &address, unsigned &port);
    static bool IsLoopback(std::u16string_view address);
};

} // namespace Trelin
