#include "platform/process/Program.h"

#include "platform/debug/DebugOutput.h"
#include "platform/process/ChildReaper.h"
#include "platform/process/ProgramTable.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

extern char **environ;

namespace platform::process {
namespace {

struct Starts {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<StartRecord> log;
    std::map<int, int> exitCodes; // of reaped programs, until someone takes them
};

Starts &TheStarts()
{
    static Starts *starts = new Starts; // the reaper may report while exit-time destruction runs
    return *starts;
}

std::string OneLine(std::string text)
{
    for (char &c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void Record(const StartRecord &record, const std::string &failure)
{
    std::string line = "[process] start \"" + platform::text::ToUtf8(record.program) + "\"";
    if (!record.executable.empty())
        line += " as " + record.executable;
    for (const std::string &argument : record.arguments)
        line += " \"" + argument + "\"";
    line += record.pid ? " pid " + std::to_string(record.pid) : " failed: " + failure;
    platform::debug::Write(platform::text::FromUtf8(line + "\n"));
    {
        Starts &starts = TheStarts();
        std::lock_guard lock(starts.mutex);
        starts.log.push_back(record);
    }
    // Other processes (tests of a whole program) read the starts from here.
    try {
        // Never through a link planted there, never waiting on a FIFO.
        const io::UniqueFd fd(
            fs::OpenRuntimeFile("process-starts.log", fs::OpenOptions{fs::OpenAccess::Write, true, false, true, 0600}));
        if (!fd)
            return;
        std::string entry = std::to_string(record.pid) + "\t" + std::to_string(record.error) + "\t" +
                            OneLine(platform::text::ToUtf8(record.program)) + "\t" + OneLine(record.executable);
        for (const std::string &argument : record.arguments)
            entry += "\t" + OneLine(argument);
        entry += "\n";
        fd.WriteAll(entry.data(), entry.size()); // on failure the in-process log still has it
    } catch (...) {
    }
}

void Ended(int pid, int code)
{
    Starts &starts = TheStarts();
    {
        std::lock_guard lock(starts.mutex);
        starts.exitCodes[pid] = code;
    }
    starts.ended.notify_all();
}

// Made with the first start; stopped and joined at exit.
ChildReaper &Reaper()
{
    static ChildReaper reaper(&Ended);
    return reaper;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < line.size()) {
        const char16_t c = line[i];
        if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == u'\\') {
            size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // 2n backslashes and a quote: n backslashes and the quote groups;
                // 2n + 1: n backslashes and a literal quote.
                current.append(slashes / 2, u'\\');
                if (slashes % 2 == 1) {
                    current += u'"';
                    ++i;
                }
            } else {
                current.append(slashes, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

StartResult StartProgram(std::u16string_view program, std::u16string_view commandLine)
{
    return StartProgram(program, SplitCommandLine(commandLine));
}

StartResult StartProgram(std::u16string_view program, const std::vector<std::u16string> &arguments)
{
    StartRecord record;
    record.program = program;
    for (const std::u16string &argument : arguments)
        record.arguments.push_back(platform::text::ToUtf8(argument));
    std::string refused;
    const io::UniqueFd executable = ProgramTable::Instance().Open(program, record.executable, refused);

    StartResult result;
    if (record.executable.empty()) {
        result.error = record.error = kErrorFileNotFound;
        // As the platform fails a start of a program that is not there, saying
        // what stands there instead when something does.
        result.message = refused.empty() ? "program not found: " + platform::text::ToUtf8(program)
                                         : "cannot start " + platform::text::ToUtf8(program) + ": " + refused;
        Record(record, result.message);
        return result;
    }

    std::vector<char *> argv;
    argv.push_back(record.executable.data());
    for (std::string &argument : record.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The child starts with default signal handling and nothing blocked, whatever
    // this process set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Started from the descriptor that was checked, by its /proc name (the open
    // file itself, whatever stands at its path by now); the program still sees its
    // path as its first argument. The descriptor is closed in the program.
    const std::string checked = "/proc/self/fd/" + std::to_string(executable.Get());
    const int error = posix_spawn(&pid, checked.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    argv.clear();

    if (error != 0) {
        result.error = record.error = error == ENOENT ? kErrorFileNotFound
                                      : error == EACCES ? kErrorAccessDenied
                                                        : kErrorStartFailed;
        result.message = "cannot start " + platform::text::ToUtf8(program) + " (" + record.executable +
                         "): " + std::strerror(error);
        Record(record, result.message);
        return result;
    }
    result.pid = record.pid = pid;
    Record(record, {});
    Reaper().Watch(pid);
    return result;
}

bool WaitForProgram(int pid, uint32_t timeoutMs, int *exitCode)
{
    Starts &starts = TheStarts();
    std::unique_lock lock(starts.mutex);
    auto done = [&] { return starts.exitCodes.count(pid) == 1; };
    if (timeoutMs == kWaitForever)
        starts.ended.wait(lock, done);
    else if (!starts.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), done))
        return false;
    if (exitCode)
        *exitCode = starts.exitCodes[pid];
    return true;
}

std::vector<StartRecord> StartLog()
{
    Starts &starts = TheStarts();
    std::lock_guard lock(starts.mutex);
    return starts.log;
}

void ClearStartLog()
{
    Starts &starts = TheStarts();
    std::lock_guard lock(starts.mutex);
    starts.log.clear();
}

} // namespace platform::process
