#include "platform/debug/CrashGuard.h"

#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform::debug {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Frames of the handler itself that lie inside the captured stack.
constexpr int kHandlerFrames = 3;
constexpr std::size_t kAltStackSize = 64 * 1024;

std::atomic<CrashWriter> g_writer{nullptr};
std::atomic<TerminateReporter> g_reporter{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_crashing{false};
alignas(16) char g_altStack[kAltStackSize];

std::uint32_t CodeOf(int signal)
{
    switch (signal) {
    case SIGILL: return kIllegalInstruction;
    case SIGFPE: return kIntegerDivideByZero;
    case SIGABRT: return kFatalAppExit;
    default: return kAccessViolation;
    }
}

std::uintptr_t ProgramCounter(void *ucontext)
{
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t *>(ucontext)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t *>(ucontext)->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t *>(ucontext)->uc_mcontext.pc);
#else
    (void)ucontext;
    return 0;
#endif
}

// The stack from `from` outwards: the frame of the faulting instruction when it is
// found among the captured ones, else everything past the handler's own frames.
int CaptureFrames(std::uintptr_t from, std::uintptr_t *frames)
{
    void *raw[kMaxCrashFrames + 16];
    const int n = backtrace(raw, kMaxCrashFrames + 16);
    int start = n > kHandlerFrames ? kHandlerFrames : n;
    for (int i = 0; from && i < n; ++i) {
        if (reinterpret_cast<std::uintptr_t>(raw[i]) == from) {
            start = i;
            break;
        }
    }
    int count = 0;
    if (from && (start >= n || reinterpret_cast<std::uintptr_t>(raw[start]) != from))
        frames[count++] = from;
    for (int i = start; i < n && count < kMaxCrashFrames; ++i)
        frames[count++] = reinterpret_cast<std::uintptr_t>(raw[i]);
    return count;
}

void EndWithDefault(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void OnSignal(int signal, siginfo_t *, void *ucontext)
{
    CrashWriter writer = g_writer.load();
    if (!g_crashing.exchange(true) && writer) {
        std::uintptr_t frames[kMaxCrashFrames];
        const std::uintptr_t pc = ProgramCounter(ucontext);
        const CrashContext context{CodeOf(signal), pc, signal, frames, CaptureFrames(pc, frames)};
        writer(context);
    }
    // Returning re-runs the faulting instruction under the default action; an
    // abort or a signal sent on purpose is raised again.
    EndWithDefault(signal);
}

[[noreturn]] void OnTerminate()
{
    CrashWriter writer = g_writer.load();
    if (!g_crashing.exchange(true)) {
        if (writer) {
            std::uintptr_t frames[kMaxCrashFrames];
            const CrashContext context{kCppException, 0, 0, frames, CaptureFrames(0, frames)};
            writer(context);
        }
        if (TerminateReporter reporter = g_reporter.load())
            reporter();
    }
    // Past the writer: the abort must end the process without a second dump.
    EndWithDefault(SIGABRT);
    _exit(128 + SIGABRT);
}

} // namespace

void CrashGuard::Install(CrashWriter writer, TerminateReporter reporter)
{
    g_writer = writer;
    g_reporter = reporter;
    if (g_installed.exchange(true))
        return;
    // backtrace loads its unwinder on first use; do that now, not in a handler.
    void *warm[4];
    backtrace(warm, 4);

    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(&OnTerminate);
}

void CrashGuard::WriteNow(std::uint32_t code)
{
    CrashWriter writer = g_writer.load();
    if (!writer || g_crashing.exchange(true))
        return;
    std::uintptr_t frames[kMaxCrashFrames];
    const CrashContext context{code, 0, 0, frames, CaptureFrames(0, frames)};
    writer(context);
}

bool CrashGuard::IsInstalled() noexcept
{
    return g_installed.load();
}

} // namespace platform::debug
