#pragma once
// The music engine's library: the songs of the music folders of each storage,
// their tags, and the volume the shell reads them from.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::cedb {
class CeVolume;
}

namespace sonorel {

struct Song {
    std::u16string path; // device path
    std::u16string album, title, artist, genre, composer, art;
    std::int32_t track = 0;
    std::int32_t seconds = 0;
};

struct Storage {
    std::u16string name;   // "device" or the card's name
    std::u16string folder; // its music folder
};

// The storages and their music folders: the device, and each card folder of the
// device root that has one.
std::vector<Storage> FindStorages();
// The playable files under a folder with their tags (TagLib), sorted by path.
std::vector<Song> ScanFolder(const std::u16string &folder);
// Writes the volume afresh: a song table per storage, the group names and the
// empty user playlists and now-playing list. False when it cannot be written.
bool WriteVolume(const std::vector<Storage> &storages, const std::vector<std::vector<Song>> &songs);
// WriteVolume's tables, in one transaction, into a volume it has just created.
bool WriteTables(platform::cedb::CeVolume &volume, const std::vector<Storage> &storages,
                 const std::vector<std::vector<Song>> &songs);
// The now-playing list the shell wrote: file paths in index order.
std::vector<std::u16string> ReadNowPlaying();

} // namespace sonorel
