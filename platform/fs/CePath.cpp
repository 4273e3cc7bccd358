/*
 * Turns device paths into host paths, one component at a time from DeviceRoot() down, preferring
 * the exact spelling on disk over a match that ignores case. Components does the splitting, and
 * HostPath walks the pieces through Exists and FindIgnoringCase. The program's own path is
 * separate state under its own mutex.
 */
#include "platform/fs/CePath.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FolderListing.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform::fs {
namespace {

std::mutex g_moduleMutex;
std::u16string g_modulePath = u"\\Windows\\trelin.exe";

// lstat does not follow a final link, so a link counts as present even when its target is gone.
bool Exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of the folder that equals the name without regard to case; the
// smallest such name when several do, so the choice does not depend on the folder's order.
bool FindIgnoringCase(const std::string &folder, std::u16string_view name, std::string &found)
{
    FolderListing listing(folder);
    bool any = false;
    std::string candidate;
    while (listing.Next(candidate)) {
        if (!platform::text::EqualNoCase(platform::text::FromUtf8(candidate), name))
            continue;
        // Byte order decides: with "Data" and "DATA" both present, "DATA" wins.
        if (!any || candidate < found)
            found = candidate;
        any = true;
    }
    return any;
}

// The views point into path, which must outlive the result. "\a\..\b\.\c" gives "b" and "c".
std::vector<std::u16string_view> Components(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that a last component without a trailing separator is taken
    // too.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            const std::u16string_view part = path.substr(start, i - start);
            if (part == u"..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != u".") {
                parts.push_back(part);
            }
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

std::string HostPath(std::u16string_view cePath)
{
    std::string path = DeviceRoot();
    bool matching = true; // once a component is missing, nothing below it exists either
    for (std::u16string_view part : Components(cePath)) {
        const std::string spelled = platform::text::ToUtf8(part);
        std::string next = path + "/" + spelled;
        // With only "Windows" on disk, "\windows\New\x" becomes Windows/New/x under the root: one
        // scan corrects the first name, another misses "New", and "x" is appended unchecked.
        if (matching && !Exists(next)) {
            std::string found;
            if (FindIgnoringCase(path, part, found))
                next = path + "/" + found;
            else
                matching = false;
        }
        path = std::move(next);
    }
    return path;
}

std::u16string ModulePath()
{
    std::lock_guard lock(g_moduleMutex);
    return g_modulePath;
}

void SetModulePath(std::u16string path)
{
    std::lock_guard lock(g_moduleMutex);
    g_modulePath = std::move(path);
}

} // namespace platform::fs
