/*
 * Picks the per-user runtime folder, creates it if needed and checks that it is private before
 * handing out paths in it. The path is worked out and checked anew on each call, so a changed
 * override or environment takes effect at once. The override is guarded by a mutex, and a counter
 * lets holders of per-folder state notice a replacement.
 */
#include "platform/process/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace platform::process {
namespace {

std::mutex g_mutex;
std::string g_override;
std::atomic<unsigned> g_generation{1};

std::string Chosen()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    if (const char *dir = std::getenv("TRELIN_RUNTIME_DIR"); dir && *dir)
        return dir;
    if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/trelin";
    return "/tmp/trelin-" + std::to_string(getuid());
}

// Made when missing; an existing folder must be ours and closed to everyone else,
// as every cross-process channel trusts whoever can reach it.
void MakePrivate(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("RuntimeFolder: cannot create " + path + ": " + std::strerror(errno));
    struct stat info {};
    // lstat looks at a link itself, so a link standing at the path fails the folder check below
    // instead of being followed.
    if (lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("RuntimeFolder: cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error("RuntimeFolder: " + path + " is not a folder");
    if (info.st_uid != getuid())
        throw std::runtime_error("RuntimeFolder: " + path + " belongs to another user");
    // Any group or other bit refuses the folder: 0750 leaves 050, while 0700 leaves 0.
    if ((info.st_mode & 077) != 0)
        throw std::runtime_error("RuntimeFolder: " + path + " is open to other users");
}

} // namespace

std::string RuntimeFolder()
{
    std::string path = Chosen();
    // With a trailing slash, lstat would follow a link at the path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    MakePrivate(path);
    return path;
}

std::string RuntimePath(std::string_view name)
{
    std::string path = RuntimeFolder();
    std::string_view rest = name;
    // For "a/b/c" this makes and checks "a", then "a/b"; the last part, "c", is only appended, not
    // created.
    for (;;) {
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            break;
        path += '/';
        path += rest.substr(0, slash);
        MakePrivate(path);
        rest.remove_prefix(slash + 1);
    }
    path += '/';
    path += rest;
    return path;
}

void SetRuntimeFolder(std::string path)
{
    {
        std::lock_guard lock(g_mutex);
        g_override = std::move(path);
    }
    g_generation.fetch_add(1);
}

unsigned RuntimeFolderGeneration()
{
    return g_generation.load();
}

} // namespace platform::process
