/*
 * Settles which folder the user's processes share and hands out paths inside it.
 * ChosenRuntimeFolder only makes the choice; RuntimeFolder also has MakePrivate create or refuse
 * the folder, and repeats that on each call instead of remembering an earlier result. RuntimePath
 * and OpenRuntimeFile build on it. The override and the last warned value share g_mutex, while the
 * generation is atomic, so code that keeps state per folder can compare it without locking.
 */
#include "platform/fs/RuntimeFolder.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/HostFile.h"
#include "platform/text/Utf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace platform::fs {
namespace {

std::mutex g_mutex;
std::string g_override;
// Starts at 1 so that a holder whose remembered number starts at 0, as in
// SweepEndedRuntimeSockets, sees a change the first time.
std::atomic<unsigned> g_generation{1};

// The last XDG_RUNTIME_DIR value warned about, guarded by g_mutex: repeated calls with the same
// value warn once.
std::string g_warnedAbout;

// A session's folder that is gone (its login ended) must not stop every program of
// the user: they all make the same choice and meet in the fallback instead.
bool UsableSessionFolder(const char *xdg)
{
    struct stat info {};
    const int found = stat(xdg, &info);
    // Saved at once, since the lock and the string work below may change errno.
    const int reason = errno;
    if (found == 0 && S_ISDIR(info.st_mode))
        return true;
    std::lock_guard lock(g_mutex);
    if (g_warnedAbout != xdg) {
        g_warnedAbout = xdg;
        const std::string why = found != 0 ? std::strerror(reason) : "not a folder";
        platform::debug::Write(platform::text::FromUtf8("RuntimeFolder: XDG_RUNTIME_DIR names " + std::string(xdg) +
                                                        " (" + why + "); using /tmp/trelin-" +
                                                        std::to_string(getuid()) + " instead\n"));
    }
    return false;
}

} // namespace

std::string ChosenRuntimeFolder()
{
    {
        // Held for this block only: UsableSessionFolder below takes the same mutex, which a thread
        // cannot lock twice.
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    if (const char *dir = std::getenv("TRELIN_RUNTIME_DIR"); dir && *dir)
        return dir;
    if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && UsableSessionFolder(xdg))
        return std::string(xdg) + "/trelin";
    return "/tmp/trelin-" + std::to_string(getuid());
}

namespace {

// Made when missing; an existing folder must be ours and closed to everyone else,
// as every cross-process channel trusts whoever can reach it.
void MakePrivate(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("RuntimeFolder: cannot create " + path + ": " + std::strerror(errno));
    struct stat info {};
    // lstat looks at the name itself. stat would follow a link and judge the folder behind it.
    if (lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("RuntimeFolder: cannot read " + path + ": " + std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        throw std::runtime_error("RuntimeFolder: " + path + " is a link, not a folder");
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error("RuntimeFolder: " + path + " is not a folder");
    if (info.st_uid != getuid())
        throw std::runtime_error("RuntimeFolder: " + path + " belongs to another user");
    // Any group or other bit refuses the folder: 0750 leaves 050 here, 0700 leaves 0.
    if ((info.st_mode & 077) != 0)
        throw std::runtime_error("RuntimeFolder: " + path + " is open to other users");
}

std::string Trimmed(std::string path)
{
    // A trailing slash would make lstat follow a link at that name. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string RuntimeFolder()
{
    std::string path = Trimmed(ChosenRuntimeFolder());
    MakePrivate(path);
    return path;
}

void RequireSocketRoom()
{
    const std::string path = Trimmed(ChosenRuntimeFolder());
    // With 107 and 32 the folder may take 75 bytes; one of 76 throws.
    if (path.size() + kLongestSocketName <= kSocketPathLimit)
        return;
    throw std::runtime_error("RuntimeFolder: " + path + " is too long for the sockets kept in it (" +
                             std::to_string(path.size()) + " bytes; at most " +
                             std::to_string(kSocketPathLimit - kLongestSocketName) +
                             "): set TRELIN_RUNTIME_DIR to a shorter folder");
}

std::string SafeFileName(std::u16string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t unit : name) {
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
            unit == u'-' || unit == u'_') {
            out += static_cast<char>(unit);
        } else {
            out += '%';
            // Four digits for each unit, so '/' becomes %002F. As '%' is escaped too, two
            // different names cannot give the same result.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(unit >> shift) & 0xF];
        }
    }
    return out;
}

std::string RuntimePath(std::string_view name)
{
    std::string path = RuntimeFolder();
    std::string_view rest = name;
    for (;;) {
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            break;
        path += '/';
        path += rest.substr(0, slash);
        // mkdir makes one level at a time, so parents come first. For "state/power.log" this makes
        // and checks "state"; the last part is only appended.
        MakePrivate(path);
        rest.remove_prefix(slash + 1);
    }
    path += '/';
    path += rest;
    return path;
}

int OpenRuntimeFile(std::string_view name, const platform::fs::OpenOptions &options)
{
    RuntimePath(name); // makes the subfolders
    return platform::fs::OpenBelow(RuntimeFolder(), name, options);
}

void SetRuntimeFolder(std::string path)
{
    {
        std::lock_guard lock(g_mutex);
        g_override = std::move(path);
    }
    // Raised after the override is stored, so whoever sees the new number also finds the new
    // folder.
    g_generation.fetch_add(1);
}

unsigned RuntimeFolderGeneration()
{
    return g_generation.load();
}

} // namespace platform::fs
