#pragma once
// Writes one line into a named log, only when the log takes entries of that level.
#include "foundation/IScopedLog.h"

#include <boost/intrusive_ptr.hpp>

#include <string_view>

namespace Trelin {

class LogLine {
public:
    static void Write(Log::IScopedLog *log, int level, std::u16string_view text);
    static void Write(const boost::intrusive_ptr<Log::IScopedLog> &log, int level, std::u16string_view text)
    {
        Write(log.get(), level, text);
    }
    // "[Trelin][<area>][<tick count>] " as the shell's lines begin.
    static std::u16string Stamp(std::u16string_view area);
    // A decimal number as text.
    static std::u16string Number(long long value);
};

} // namespace Trelin
