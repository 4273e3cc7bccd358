#pragma once
// The album's indexer: lists the pictures and videos of a device folder, newest
// first, writes them as the album's media list (UTF-16, "path:0:0:kind" lines)
// while holding the album's named mutex, and then changes the registry values the
// album watches so that it reads the list again.
#include <cstddef>
#include <string>
#include <vector>

namespace album_indexer {

struct IndexResult {
    bool ok = false;
    std::size_t listed = 0;
    std::size_t skipped = 0; // names the list cannot hold
    std::string error;
};

class AlbumIndexer {
public:
    static constexpr char16_t kMediaList[] = u"\\Application Data\\Qxv\\Qxv ALBUM\\PX_MediaList.db";
    static constexpr char16_t kAlbumKey[] = u"\\Software\\Qxv\\QxvAlbum";
    static constexpr char16_t kMutexName[] = u"CAMERA_ALBUM_MUTEX";
    static constexpr unsigned kMutexTimeoutMs = 5000;
    // The album reads no more than this many items, and a path of at most 259 units.
    static constexpr std::size_t kMaxItems = 99;
    static constexpr std::size_t kMaxPath = 259;
    // How deep into sub-folders the scan goes.
    static constexpr int kMaxDepth = 4;

    // The lines of the media list for the files under the device folder.
    static std::vector<std::u16string> Lines(const std::u16string &folder, std::size_t *skipped = nullptr);
    // Writes the list and tells the album.
    static IndexResult Index(const std::u16string &folder);
};

} // namespace album_indexer
