#pragma once
// Turns a crash into a call of the program's dump writer: fatal signals (a bad
// memory access, an illegal instruction, an arithmetic fault, an abort) are caught
// on an alternate stack, and an exception that nothing catches ends in a terminate
// handler. The writer runs once per process; afterwards the signal's default
// action (or abort) ends the process as it would have ended.
#include <cstddef>
#include <cstdint>

namespace platform::debug {

// Exception codes as the platform numbers them.
inline constexpr std::uint32_t kAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kFatalAppExit = 0x40000015;
inline constexpr std::uint32_t kCppException = 0xE06D7363;

inline constexpr int kMaxCrashFrames = 32;

struct CrashContext {
    std::uint32_t code;         // one of the codes above
    std::uintptr_t address;     // the instruction that failed; 0 when unknown
    int signal;                 // 0 for an uncaught exception
    const std::uintptr_t *frames; // return addresses of the crashing thread, innermost first
    int frameCount;             // at most kMaxCrashFrames
};

// Called with nothing but async-signal-safe work allowed.
using CrashWriter = void (*)(const CrashContext &context);
// Called after the writer for an uncaught exception only, outside any signal
// handler, while the exception is still current.
using TerminateReporter = void (*)();

class CrashGuard {
public:
    // Installs (or replaces) the handlers for this process. Call early, from one thread.
    static void Install(CrashWriter writer, TerminateReporter reporter);
    static bool IsInstalled() noexcept;
    // Runs the writer for an exception caught at the process entry (the stack of
    // the catching frame), unless a crash was written already.
    static void WriteNow(std::uint32_t code);
};

} // namespace platform::debug
