#pragma once
// The crash dump: a text file in the device's "\QxvLog" folder that describes a
// crash (the exception, the process, the loaded modules with their build ids,
// the call stack of the crashing thread and the memory use). Written by the
// platform's crash guard with async-signal-safe calls only; everything it needs
// that would allocate (the folder's path, the module list, the zone offset) is
// prepared by Enable.
#include "foundation/IScopedLog.h"
#include "platform/debug/CrashGuard.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Trelin {

class CrashDump {
public:
    // Sets up the crash guard; dumps are written only while enabled.
    static void Install();
    // Prepares and allows dumps (the "EnableCrashDumps" setting), or stops them.
    static void Enable(bool enabled);
    static bool IsEnabled() noexcept;
    // Where an uncaught exception is logged: the application's log, handed in by the
    // process entry once the application exists and taken back (null) before it ends.
    static void UseLog(boost::intrusive_ptr<Log::IScopedLog> log);
    // Takes a new list of the loaded modules (after loading one).
    static void RefreshModules();

    // True when a file was written. Async-signal-safe.
    static bool WriteCrashDump(const platform::debug::CrashContext &context);
    // The guard's handlers: the dump, then for an uncaught exception the release
    // of graphics resources and the log entry that classifies the exception.
    static void CrashHandler(const platform::debug::CrashContext &context);
    static void ReportUncaughtException();
};

} // namespace Trelin
