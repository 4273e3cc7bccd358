/*
 * Keeps a list of programs to start at given local times in a text file under the device root, and
 * starts those that are due. Nothing is cached: each operation reads the file again, and the list
 * is kept sorted so that the earliest run is at the front. Changes follow one path: take the lock,
 * read, edit, then write a replacement file. RunDue removes the due runs under that lock and
 * starts them after releasing it. Something outside this code has to call RunDue when the time
 * from NextRunTime arrives.
 */
#include "platform/process/Scheduler.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/io/UniqueFd.h"
#include "platform/process/Program.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform::process {
namespace {

using platform::clock::SystemTime;

// Counted in UTF-8 bytes, not UTF-16 units; Parse and RunAppAtTime apply the same limit, so a name
// accepted for scheduling is not too long to be read back.
constexpr size_t kMaxProgramBytes = 520;

std::string ListPath() { return Scheduler::Folder() + "/runs.txt"; }

// Holds the list's lock for as long as it lives; writers and takers change the list
// under it, readers read a whole file that is only ever renamed into place.
class ListLock {
public:
    ListLock()
    {
        // Never through a link: a dangling one would make its target wherever it points.
        const platform::fs::OpenOptions options{platform::fs::OpenAccess::ReadWrite, true, false, false, 0600};
        m_fd.Reset(
            platform::fs::HoldExclusive(platform::fs::OpenInDeviceRoot(Scheduler::Folder() + "/runs.lock", options)));
    }
    // False when no lock descriptor was obtained; RunAppAtTime and RunDue then give up without
    // touching the list.
    bool Held() const { return m_fd.Valid(); }

private:
    platform::io::UniqueFd m_fd;
};

// A missing file is an empty list and counts as success. On failure `runs` is left empty, so lines
// parsed before a bad one are not mistaken for the whole list.
bool ReadList(std::vector<Scheduler::Run> &runs, std::string &error)
{
    runs.clear();
    std::string text;
    // Checked before it is read: a FIFO there must not hang whoever looks at the list.
    switch (platform::fs::ReadWholeFile(ListPath(), Scheduler::kMaxFileBytes, text)) {
    case platform::fs::FileRefusal::None: break;
    case platform::fs::FileRefusal::Missing: return true;
    case platform::fs::FileRefusal::TooLarge:
        error = "the list is larger than " + std::to_string(Scheduler::kMaxFileBytes) + " bytes";
        return false;
    case platform::fs::FileRefusal::NotAFile: error = "the list is not a regular file"; return false;
    default: error = "the list cannot be read"; return false;
    }
    if (!Scheduler::Parse(text, runs, error)) {
        runs.clear();
        return false;
    }
    return true;
}

// For callers with nowhere to report an error: the reason goes to the debug output, and the list
// comes back empty.
bool ReadList(std::vector<Scheduler::Run> &runs)
{
    std::string error;
    if (ReadList(runs, error))
        return true;
    platform::debug::Write(platform::text::FromUtf8("[scheduler] ignoring " + ListPath() + ": " + error + "\n"));
    return false;
}

// The chain stops at the first failure, so Commit is not reached after a failed create or write.
bool WriteList(const std::vector<Scheduler::Run> &runs)
{
    const std::string text = Scheduler::Format(runs);
    platform::fs::ReplacementFile file;
    return file.CreateInDeviceRoot(ListPath()) && file.Write(text.data(), text.size()) && file.Commit();
}

uint64_t FileTimeOf(const SystemTime &time)
{
    uint64_t value = 0;
    platform::clock::SystemTimeToFileTime(time, value);
    return value;
}

// The sort is stable, so runs set for the same second keep their order in the list and are started
// in that order.
void SortRuns(std::vector<Scheduler::Run> &runs)
{
    std::stable_sort(runs.begin(), runs.end(), [](const Scheduler::Run &a, const Scheduler::Run &b) {
        return FileTimeOf(a.at) < FileTimeOf(b.at);
    });
}

// Does no bounds check of its own: the caller must make sure that at + count lies within the text,
// as ParseTime does by checking the length first.
bool Digits(std::string_view text, size_t at, size_t count, unsigned &value)
{
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + unsigned(text[i] - '0');
    }
    return true;
}

} // namespace

std::string Scheduler::Folder()
{
    std::string folder = platform::fs::DeviceRoot();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/scheduler";
    platform::fs::MakeFoldersInDeviceRoot(folder);
    return folder;
}

bool Scheduler::ParseTime(std::string_view text, SystemTime &time)
{
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    unsigned year, month, day, hour, minute, second;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
        return false;
    SystemTime parsed;
    parsed.year = uint16_t(year);
    parsed.month = uint16_t(month);
    parsed.day = uint16_t(day);
    parsed.hour = uint16_t(hour);
    parsed.minute = uint16_t(minute);
    parsed.second = uint16_t(second);
    uint64_t fileTime = 0;
    // Through a file time and back: the calendar checks the date and fills the weekday.
    if (!platform::clock::SystemTimeToFileTime(parsed, fileTime) ||
        !platform::clock::FileTimeToSystemTime(fileTime, time))
        return false;
    return true;
}

std::string Scheduler::FormatTime(const SystemTime &time)
{
    // Zero padding gives a year of up to four digits the 19-character form ParseTime demands.
    // Milliseconds are not written.
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(time.year), unsigned(time.month),
                  unsigned(time.day), unsigned(time.hour), unsigned(time.minute), unsigned(time.second));
    return text;
}

// One bad line fails the whole text, and `error` names its line number, counting blank and comment
// lines too. The result is sorted whatever the order in the file, which NextRunTime and RunDue
// depend on.
bool Scheduler::Parse(std::string_view text, std::vector<Run> &runs, std::string &error)
{
    runs.clear();
    if (text.size() > kMaxFileBytes) {
        error = "the list is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed: `end` is npos then, so the line is all
        // that remains and the text becomes empty.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            error = where + "no tab between time and program";
            return false;
        }
        Run run;
        if (!ParseTime(line.substr(0, tab), run.at)) {
            error = where + "not a time of the form YYYY-MM-DD HH:MM:SS";
            return false;
        }
        const std::string_view program = line.substr(tab + 1);
        if (program.empty() || program.size() > kMaxProgramBytes || program.find('\0') != std::string_view::npos ||
            program.find('\t') != std::string_view::npos) {
            error = where + "not a program name";
            return false;
        }
        run.program = platform::text::FromUtf8(program);
        // Text that is not UTF-8 would come back changed (and longer) when the list is written.
        if (platform::text::ToUtf8(run.program) != program) {
            error = where + "a program name that is not UTF-8";
            return false;
        }
        // Checked only once a line has proved valid, so exactly kMaxRuns runs are accepted and the
        // next one fails the list.
        if (runs.size() == kMaxRuns) {
            error = "more than " + std::to_string(kMaxRuns) + " runs";
            return false;
        }
        runs.push_back(std::move(run));
    }
    SortRuns(runs);
    return true;
}

std::string Scheduler::Format(const std::vector<Run> &runs)
{
    std::string text;
    for (const Run &run : runs)
        text += FormatTime(run.at) + "\t" + platform::text::ToUtf8(run.program) + "\n";
    return text;
}

// A program has at most one run after this: scheduling it again replaces the earlier time, and a
// null `localTime` only removes it. Cancelling a program that is not listed still rewrites the
// list and succeeds.
bool Scheduler::RunAppAtTime(std::u16string_view program, const SystemTime *localTime)
{
    // A tab or line break in the name would split the entry when the list is parsed again.
    if (program.empty() || program.find_first_of(u"\t\r\n") != std::u16string_view::npos ||
        platform::text::ToUtf8(program).size() > kMaxProgramBytes)
        return false;
    Run run;
    run.program = program;
    if (localTime) {
        uint64_t fileTime = 0;
        if (!platform::clock::SystemTimeToFileTime(*localTime, fileTime) ||
            !platform::clock::FileTimeToSystemTime(fileTime, run.at))
            return false;
        // The file holds whole seconds, so the fraction is dropped here too.
        run.at.milliseconds = 0;
    }
    // Held until the function returns, so no other holder of the lock can change the list between
    // the read and the write.
    const ListLock lock;
    if (!lock.Held())
        return false;
    std::vector<Run> runs;
    ReadList(runs); // a list that cannot be read is replaced
    std::erase_if(runs, [&](const Run &kept) { return platform::text::EqualNoCase(kept.program, program); });
    if (localTime) {
        // Tested after the program's old entry is gone, so a full list still lets one of its
        // programs be moved to another time.
        if (runs.size() >= kMaxRuns)
            return false;
        runs.push_back(run);
        SortRuns(runs);
    }
    if (!WriteList(runs))
        return false;
    platform::debug::Write(platform::text::FromUtf8(
        "[scheduler] " + platform::text::ToUtf8(program) +
        (localTime ? " runs at " + FormatTime(run.at) : std::string(" cancelled")) + "\n"));
    return true;
}

std::vector<Scheduler::Run> Scheduler::Runs()
{
    std::vector<Run> runs;
    ReadList(runs);
    return runs;
}

// Unlike Runs, this hands the reason for a failure to the caller and writes nothing to the debug
// output.
bool Scheduler::ReadRuns(std::vector<Run> &runs, std::string &error)
{
    return ReadList(runs, error);
}

// False both when nothing is scheduled and when the list cannot be read, as Runs gives an empty
// list for either.
bool Scheduler::NextRunTime(uint64_t &localFileTime)
{
    const std::vector<Run> runs = Runs();
    if (runs.empty())
        return false;
    localFileTime = FileTimeOf(runs.front().at);
    return true;
}

std::vector<int> Scheduler::RunDue()
{
    std::vector<Run> due;
    {
        const ListLock lock;
        if (!lock.Held())
            return {};
        std::vector<Run> runs;
        if (!ReadList(runs))
            return {};
        const uint64_t now = FileTimeOf(platform::clock::GetLocalTime());
        // The list is sorted, so the due runs are a prefix. At 10:00:00, with runs at 09:00, 10:00
        // and 11:00, this points at the 11:00 run and the first two are taken; a run set for this
        // very moment counts as due.
        auto firstLater = std::find_if(runs.begin(), runs.end(), [&](const Run &run) { return FileTimeOf(run.at) > now; });
        due.assign(runs.begin(), firstLater);
        if (due.empty())
            return {};
        runs.erase(runs.begin(), firstLater);
        // Taken off before it starts: a run happens once, whoever else looks.
        if (!WriteList(runs))
            return {};
    }
    // The lock is released by now, so starting programs does not hold up others who want to change
    // the list.
    std::vector<int> started;
    for (const Run &run : due) {
        // A start that fails adds no pid, and its run is not put back on the list.
        if (const StartResult result = StartProgram(run.program, kCommandLine))
            started.push_back(result.pid);
    }
    return started;
}

} // namespace platform::process
