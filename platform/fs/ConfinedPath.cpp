/*
 * Decides whether a path or an already open descriptor stays inside a folder, by comparing
 * link-resolved names. ConfinedHostPath first rejects excess ".." in the text, then maps the path
 * with HostPath and resolves what exists of it. OpenedWithin asks the kernel where an open file
 * lies instead.
 */
#include "platform/fs/ConfinedPath.h"

#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/HostFile.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform::fs {
namespace {

// Needed because HostPath silently drops a ".." at the root. For "a\..\..\b" the depth goes 1, 0,
// -1, which is a climb.
bool ClimbsAboveRoot(std::u16string_view path)
{
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            const std::u16string_view part = path.substr(start, i - start);
            if (part == u"..") {
                if (--depth < 0)
                    return true;
            } else if (!part.empty() && part != u".") {
                ++depth;
            }
            start = i + 1;
        }
    }
    return false;
}

// Empty when the path cannot be resolved. realpath allocates the result with malloc, hence
// std::free.
std::string RealPath(const std::string &path)
{
    std::unique_ptr<char, void (*)(void *)> resolved(realpath(path.c_str(), nullptr), std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The slash check keeps "/data/device2" out of "/data/device"; a root of "/" already ends in one.
bool Within(const std::string &path, const std::string &root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

} // namespace

bool ConfinedHostPath(std::u16string_view cePath, std::string &host)
{
    if (ClimbsAboveRoot(cePath))
        return false;
    const std::string root = RealPath(DeviceRoot());
    if (root.empty())
        return false;
    const std::string mapped = HostPath(cePath);
    // The deepest part of the path that exists decides where it leads.
    std::string probe = mapped;
    std::string real = RealPath(probe);
    // For Windows/new/x where only Windows exists, two names are cut before the probe resolves.
    while (real.empty()) {
        const size_t slash = probe.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        probe.erase(slash);
        real = RealPath(probe);
    }
    if (!Within(real, root))
        return false;
    // The caller gets the mapped path, not the resolved one.
    host = mapped;
    return true;
}

bool OpenedInsideDeviceRoot(int fd, const std::string &hostPath)
{
    std::string root, relative;
    if (!SplitAtDeviceRoot(hostPath, root, relative))
        return true;
    return OpenedWithin(fd, root);
}

bool OpenedWithin(int fd, const std::string &folder)
{
    const std::string realFolder = RealPath(folder);
    // The kernel's name for the open file: every link on the way already resolved.
    char real[PATH_MAX + 1];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), real, PATH_MAX);
    if (realFolder.empty() || length <= 0)
        return false;
    return Within(std::string(real, std::size_t(length)), realFolder);
}

} // namespace platform::fs
