#include "platform/commands/album-indexer/AlbumIndexer.h"

#include "platform/clock/Clock.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/process/WaitableMutex.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace album_indexer {

namespace fs = std::filesystem;

namespace {

enum class Kind { None, Photo, Video };

Kind KindOf(const fs::path &file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char *photo : {".jpg", ".jpeg", ".png", ".gif", ".bmp"})
        if (extension == photo)
            return Kind::Photo;
    for (const char *video : {".avi", ".3gp", ".mp4", ".3g2"})
        if (extension == video)
            return Kind::Video;
    return Kind::None;
}

struct Found {
    std::u16string path;
    std::int64_t written; // ns since the epoch
    Kind kind;
};

void Scan(const std::string &host, const std::u16string &ce, int depth, std::vector<Found> &found)
{
    // Listed through the door: links are not followed, neither to the folder nor
    // from it (a link could lead out of the device root).
    platform::fs::FolderListing listing(host);
    for (std::string entry; listing.Next(entry);) {
        struct stat status;
        if (!listing.Look(entry, status))
            continue;
        const std::u16string path = ce + u"\\" + platform::text::FromUtf8(entry);
        if (S_ISDIR(status.st_mode)) {
            if (depth < AlbumIndexer::kMaxDepth)
                Scan(host + "/" + entry, path, depth + 1, found);
        } else if (S_ISREG(status.st_mode)) {
            const Kind kind = KindOf(fs::path(entry));
            if (kind != Kind::None)
                found.push_back(
                    {path, std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, kind});
        }
    }
}

} // namespace

std::vector<std::u16string> AlbumIndexer::Lines(const std::u16string &folder, std::size_t *skipped)
{
    std::vector<Found> found;
    Scan(platform::fs::HostPath(folder), folder, 0, found);
    // Newest first, so that a picture just taken heads the album.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.written != b.written ? a.written > b.written : a.path < b.path;
    });
    std::vector<std::u16string> lines;
    std::size_t refused = 0;
    for (const Found &f : found) {
        // ':' separates the fields and a line break ends the line: such names cannot be listed.
        if (f.path.size() > kMaxPath || f.path.find_first_of(u":\r\n") != std::u16string::npos) {
            ++refused;
            continue;
        }
        if (lines.size() == kMaxItems)
            break;
        lines.push_back(f.path + u":0:0:" + (f.kind == Kind::Video ? u"Video" : u"Photo"));
    }
    if (skipped)
        *skipped = refused;
    return lines;
}

IndexResult AlbumIndexer::Index(const std::u16string &folder)
{
    IndexResult result;
    const std::vector<std::u16string> lines = Lines(folder, &result.skipped);
    result.listed = lines.size();

    std::u16string text = u"\xFEFF";
    for (const std::u16string &line : lines)
        text += line + u"\r\n";

    auto mutex = platform::process::WaitableMutex::Open(kMutexName);
    if (!mutex) {
        result.error = "the album's mutex cannot be made";
        return result;
    }
    if (!mutex->Wait(kMutexTimeoutMs)) {
        result.error = "the album's list is held by another program";
        return result;
    }
    const fs::path host = platform::fs::HostPath(kMediaList);
    // Through real folders only: a linked folder on the way leads out of the device.
    platform::fs::MakeFoldersInDeviceRoot(host.parent_path().string());
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    // Private, whole or not at all, and never written through a link planted there.
    platform::fs::ReplacementFile list;
    if (!list.CreateInDeviceRoot(host.string()) || !list.Write(bytes.data(), bytes.size()) || !list.Commit()) {
        mutex->Release();
        result.error = "the album's list cannot be written";
        return result;
    }
    mutex->Release();

    // The album watches "tickcount" (and "as_update" while it has started this indexer).
    namespace reg = platform::registry;
    const std::uint32_t tick = platform::clock::TickCount();
    if (reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kAlbumKey, u"tickcount", tick) != reg::ERROR_SUCCESS ||
        reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kAlbumKey, u"as_update", tick) != reg::ERROR_SUCCESS) {
        result.error = "the album cannot be told of the new list";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace album_indexer
