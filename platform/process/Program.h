#pragma once
// Starting programs as the system's code names them ("\Windows\tmail.exe",
// "ctlpnl.exe"): the name goes through the program table (ProgramTable.h) to an
// executable here, and starts with an argument vector (posix_spawn, never a shell).
// Every start, failed or not, is logged to the debug output, kept in the process's
// start log and appended to "process-starts.log" in the runtime folder, so that tests
// can observe starts of other processes too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

// Error codes of a failed start, as the platform numbers them.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorStartFailed = 1067;

struct StartResult {
    int pid = 0;           // 0 when the start failed
    int error = 0;         // one of the codes above when it failed
    std::string message;   // a failure, naming the program: "program not found: \Windows\x.exe"
    explicit operator bool() const { return pid != 0; }
};

struct StartRecord {
    std::u16string program;             // as the caller named it
    std::string executable;             // what it mapped to (empty when none)
    std::vector<std::string> arguments; // argv[1..] as passed
    int pid = 0;
    int error = 0;
};

// The command line is split into arguments by the platform's rules for one command
// line (blanks separate, double quotes group, backslashes before a quote escape it).
StartResult StartProgram(std::u16string_view program, std::u16string_view commandLine);
StartResult StartProgram(std::u16string_view program, const std::vector<std::u16string> &arguments);

// Waits for a program this process started. True when it ended within the timeout
// (ms; kWaitForever waits); *exitCode is its exit status, or 128 + the signal that
// ended it. Programs nobody waits for are reaped all the same.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;
bool WaitForProgram(int pid, uint32_t timeoutMs, int *exitCode);

// This process's starts, oldest first; ClearStartLog forgets them.
std::vector<StartRecord> StartLog();
void ClearStartLog();

// The platform's splitting of one command line into arguments.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

} // namespace platform::process
