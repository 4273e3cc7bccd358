#pragma once
// Writes a music library volume as the music engine keeps it: one song table per
// storage, the distinct group names, the user playlists and their songs, and an
// empty now-playing table. The engine program fills its volume with it, and tests
// make their libraries with it.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cedb/CeVolume.h"
#include "services/audio/store/MusicTables.h"

namespace Trelin::Services::AudioManager::amdb {

struct SongEntry {
    std::u16string filePath;
    std::u16string album;
    std::u16string title;
    std::u16string artist;
    std::u16string genre;
    std::u16string composer;
    std::int32_t type = 0;
    std::int32_t status = 0;
    std::int32_t track = 0;
    std::u16string albumArt;
};

struct PlaylistEntry {
    std::u16string name;
    std::int32_t type = 0;
    std::int32_t id = 0;
    std::u16string filePath;
    // The songs in playlist order: file path and title.
    std::vector<std::pair<std::u16string, std::u16string>> songs;
};

class LibraryWriter {
public:
    // Replaces the volume at the device path with an empty one of the five tables.
    static std::unique_ptr<LibraryWriter> Create(const std::u16string &cePath);

    // Makes the storage's song table when needed and adds the songs (one
    // transaction); the group names of the added songs join "group_info".
    bool AddSongs(const std::u16string &storage, const std::vector<SongEntry> &songs);
    bool AddPlaylist(const PlaylistEntry &playlist);

    platform::cedb::CeVolume &Volume() { return *m_volume; }

private:
    explicit LibraryWriter(std::unique_ptr<platform::cedb::CeVolume> volume) : m_volume(std::move(volume)) {}
    bool CreateTable(const TableSpec &spec, const std::u16string &name,
                     const std::vector<platform::cedb::SortOrder> &extraOrders = {});
    bool AddGroups(const std::set<std::pair<std::int32_t, std::u16string>> &groups);

    std::unique_ptr<platform::cedb::CeVolume> m_volume;
    MusicTables m_tables;
};

} // namespace Trelin::Services::AudioManager::amdb
