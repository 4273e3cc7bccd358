#include "platform/process/ProgramTable.h"

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/process/LoadableFile.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <sys/stat.h>

#include <string_view>

namespace platform::process {
namespace {

// The table file is small; a larger one is not read.
constexpr std::size_t kMaxTableBytes = 1 << 20;

std::u16string Fold(std::u16string_view text)
{
    std::u16string folded(text);
    platform::text::ToUpper(folded.data(), folded.size());
    return folded;
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'"'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'"' || text.back() == u'\r'))
        text.remove_suffix(1);
    return text;
}

std::u16string_view FileName(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithExe(std::u16string_view folded)
{
    return folded.size() > 4 && folded.substr(folded.size() - 4) == u".EXE";
}

// A program is opened as the loader opens a library, and judged on that
// descriptor: a regular file its owner may run, whose loaded segments lie within
// it. The program is then started from the descriptor, never by its name again.
// `why` says why a file that is there is not run.
io::UniqueFd OpenRunnable(const std::string &path, std::string &why)
{
    if (path.empty())
        return {};
    platform::fs::FileRefusal refusal = platform::fs::FileRefusal::None;
    io::UniqueFd fd(platform::fs::OpenForLoading(path, ProgramsFolder(), &refusal));
    struct stat info {};
    if (!fd) {
        if (refusal != platform::fs::FileRefusal::Missing)
            why = path + ": " + platform::fs::Describe(refusal);
        return {};
    }
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR)) {
        why = path + ": not a program it may run";
        return {};
    }
    if (const std::string outside = WhyNotLoadable(fd.Get()); !outside.empty()) {
        why = path + ": " + outside;
        return {};
    }
    return fd;
}

// A device path, or an absolute host path when the target begins with "/".
std::string HostTarget(std::u16string_view target)
{
    if (!target.empty() && target.front() == u'/')
        return platform::text::ToUtf8(target);
    return platform::fs::HostPath(target);
}

} // namespace

ProgramTable &ProgramTable::Instance()
{
    static ProgramTable *table = new ProgramTable;
    return *table;
}

void ProgramTable::Map(std::u16string_view phoneName, std::u16string_view target)
{
    std::lock_guard lock(m_mutex);
    m_mapped[Fold(Trim(phoneName))] = std::u16string(target);
}

void ProgramTable::Unmap(std::u16string_view phoneName)
{
    std::lock_guard lock(m_mutex);
    m_mapped.erase(Fold(Trim(phoneName)));
}

std::u16string ProgramTable::Lookup(std::u16string_view folded) const
{
    // A mapped name matches as given or by its file name ("\\Windows\\x.exe" is "x.exe").
    auto matches = [folded](std::u16string_view key) { return key == folded || FileName(key) == folded; };
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_mapped.find(std::u16string(folded)); found != m_mapped.end())
            return found->second;
        for (const auto &[key, target] : m_mapped)
            if (matches(key))
                return target;
    }
    // Anything but a regular file within the limit (a FIFO, a huge file) counts as no table.
    std::string table;
    if (platform::fs::ReadWholeFile(platform::fs::HostPath(u"\\Windows\\programs.txt"), kMaxTableBytes, table) !=
        platform::fs::FileRefusal::None)
        return {};
    return FindInTable(table, folded);
}

std::u16string ProgramTable::FindInTable(std::string_view table, std::u16string_view folded)
{
    auto matches = [folded](std::u16string_view key) { return key == folded || FileName(key) == folded; };
    std::string_view rest(table);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const std::u16string name = platform::text::FromUtf8(line.substr(0, tab));
        if (matches(Fold(Trim(name))))
            return std::u16string(Trim(platform::text::FromUtf8(line.substr(tab + 1))));
    }
    return {};
}

std::string ProgramTable::Resolve(std::u16string_view program) const
{
    std::string executable, why;
    const io::UniqueFd fd(Open(program, executable, why));
    return executable;
}

io::UniqueFd ProgramTable::Open(std::u16string_view program, std::string &executable, std::string &why) const
{
    executable.clear();
    why.clear();
    const std::u16string_view name = Trim(program);
    if (name.empty())
        return {};
    const std::u16string folded = Fold(name);
    const std::u16string fileName(FileName(folded));
    std::u16string candidates[3] = {folded, fileName, {}};
    if (EndsWithExe(fileName))
        candidates[2] = fileName.substr(0, fileName.size() - 4);
    auto opened = [&executable, &why](std::string host) {
        io::UniqueFd fd = OpenRunnable(host, why);
        if (fd)
            executable = std::move(host);
        return fd;
    };
    for (const std::u16string &candidate : candidates) {
        if (candidate.empty())
            continue;
        const std::u16string target = Lookup(candidate);
        if (!target.empty())
            return opened(HostTarget(target));
    }
    // Not mapped: an executable inside the device root, where the phone keeps it.
    std::u16string cePath(name);
    if (cePath.find_first_of(u"\\/") == std::u16string::npos)
        cePath = u"\\Windows\\" + cePath;
    if (io::UniqueFd fd = opened(platform::fs::HostPath(cePath)))
        return fd;
    if (EndsWithExe(Fold(cePath)))
        return opened(platform::fs::HostPath(std::u16string_view(cePath).substr(0, cePath.size() - 4)));
    return {};
}

} // namespace platform::process
