/*
 * Maps what stat reports about a host file onto the device's attribute bits, and the read-only bit
 * back onto permissions. HostPath turns device paths into host paths; a query then stats that
 * path, a change goes through ChangeModeInDeviceRoot, and a listing looks at each entry inside the
 * folder a FolderListing holds open. Queries and listings share AttributesOf, so both judge
 * read-only and hidden alike.
 */
#include "platform/fs/FileAttributes.h"

#include "platform/fs/CePath.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/HostFile.h"
#include "platform/text/Utf.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform::fs {
namespace {

std::uint32_t AttributesOf(const struct stat &info, std::string_view name, bool link)
{
    std::uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode) && !link)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name.front() == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL only ever stands alone: a writable "a.txt" sets no bit and gives 0x80, a read-only
    // ".x" gives 0x1 | 0x2 = 0x3.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string_view LastComponent(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

} // namespace

std::uint32_t GetFileAttributes(std::u16string_view cePath)
{
    const std::string host = HostPath(cePath);
    struct stat info;
    if (stat(host.c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(info, LastComponent(host), false);
}

bool SetFileAttributes(std::u16string_view cePath, std::uint32_t attributes)
{
    // Through the door, on the file it reached: a folder swapped for a link out
    // after a check by name cannot make a file outside the root writable.
    const std::string host = HostPath(cePath);
    constexpr unsigned kWritable = S_IWUSR | S_IWGRP | S_IWOTH;
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    // Read-only clears all three write bits, but undoing it gives back only the owner's: 0664
    // becomes 0444, then 0644.
    return !host.empty() &&
           ChangeModeInDeviceRoot(host, readOnly ? kWritable : 0, readOnly ? 0 : S_IWUSR) == FileRefusal::None;
}

bool ListFolder(std::u16string_view ceFolder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    FolderListing listing(HostPath(ceFolder));
    if (!listing.IsOpen())
        return false;
    std::string name;
    while (listing.Next(name)) {
        if (entries.size() >= kMaxFolderEntries)
            break;
        struct stat info;
        // An entry that vanished since it was read is skipped; the listing goes on.
        if (!listing.Look(name, info))
            continue;
        const bool link = S_ISLNK(info.st_mode);
        // Read-only is judged by the target's mode; a dangling link keeps its own. `link` still
        // holds the directory bit back.
        if (link) {
            struct stat target;
            if (listing.Look(name, target, true))
                info.st_mode = target.st_mode;
        }
        entries.push_back({platform::text::FromUtf8(name), AttributesOf(info, name, link)});
    }
    return true;
}

} // namespace platform::fs
