#pragma once
// The music library's tables, their field bits and the view ids, as the engine
// makes them and the store reads them.
#include <cstdint>
#include <memory>

#include "services/audio/store/TableSpec.h"

namespace Trelin::Services::AudioManager::amdb {

enum TableId : std::int32_t { TID_SONG = 1, TID_NOWPLAYING = 2, TID_PLAYLIST = 3, TID_PLAYLISTSONGS = 4 };

enum ViewId : std::int32_t {
    VID_SONG_OF_FILEPATH = 5,
    VID_ARTISTS = 6,
    VID_ALBUMS = 7,
    VID_GENRES = 8,
    VID_COMPOSERS = 9,
    VID_SONGS_OF_ARTIST = 10,
    VID_SONGS_OF_ALBUM = 11,
    VID_SONGS_OF_GENRE = 12,
    VID_SONGS_OF_COMPOSER = 13,
    VID_SONGS_OF_TYPE = 14,
    VID_ALBUMS_OF_ARTIST = 15,
    VID_ARTISTS_OF_GENRE = 16,
    VID_ARTISTS_OF_COMPOSER = 17,
    VID_ALBUMS_OF_COMPOSER = 18,
    VID_ALBUMS_OF_GENRE = 19,
    VID_SONGS_OF_ARTIST_ALBUM = 20,
    VID_SONGS_OF_GENRE_ARTIST = 21,
    VID_SONGS_OF_GENRE_ALBUM = 22,
    VID_SONGS_OF_COMPOSER_ARTIST = 23,
    VID_SONGS_OF_COMPOSER_ALBUM = 24,
    VID_ALBUMS_OF_GENRE_ARTIST = 25,
    VID_SONGS_OF_GENRE_ARTIST_ALBUM = 26,
    VID_SONGS_OF_PLAYLIST = 27,
    VID_SONGS_INFO_OF_PLAYLIST = 28,
};

enum : std::uint32_t {
    FID_SONG_FILEPATH = 0x2,
    FID_SONG_ALBUM = 0x4,
    FID_SONG_TITLE = 0x8,
    FID_SONG_ARTIST = 0x10,
    FID_SONG_GENRE = 0x20,
    FID_SONG_COMPOSER = 0x40,
    FID_SONG_TYPE = 0x80,
    FID_SONG_STATUS = 0x100,
    FID_SONG_TRACK_INDEX = 0x200,
    FID_SONG_ALBUM_ART = 0x400,

    FID_NOWPLAYING_INDEX = 0x2,
    FID_NOWPLAYING_FILEPATH = 0x4,
    FID_NOWPLAYING_SHUFFLE_INDEX = 0x8,
    // These two hold the album and the title, in this order, against their names.
    FID_NOWPLAYING_TITLE = 0x10,
    FID_NOWPLAYING_ALBUM = 0x20,
    FID_NOWPLAYING_ARTIST = 0x40,
    FID_NOWPLAYING_ALBUM_ART = 0x80,

    FID_PLAYLIST_NAME = 0x2,
    FID_PLAYLIST_TYPE = 0x4,
    FID_PLAYLIST_UID = 0x8,
    FID_PLAYLIST_PL_FILEPATH = 0x10,

    FID_PLAYLISTSONGS_PLAYLIST_UID = 0x2,
    FID_PLAYLISTSONGS_SONG_INDEX = 0x4,
    FID_PLAYLISTSONGS_SONG_FILEPATH = 0x8,
    FID_PLAYLISTSONGS_SONG_TITLE = 0x10,

    FID_GROUP_TYPE = 0x4,
    FID_GROUP_NAME = 0x8,
};

inline constexpr std::int32_t SONG_STATUS_DRM_VALID = 0x80;
inline constexpr std::int32_t SONG_STATUS_DRM_INVALID = 0x100;
inline constexpr std::int32_t kSongTypeOfView14 = 49;

inline constexpr char16_t kNowPlayingTable[] = u"nowplaying";
inline constexpr char16_t kPlaylistTable[] = u"user_playlist";
inline constexpr char16_t kPlaylistSongsTable[] = u"user_playlist_title";
inline constexpr char16_t kGroupTable[] = u"group_info";
inline constexpr char16_t kVolumePath[] = u"\\Application Data\\Qxv\\Sonorel_Eng\\Sonorel_Eng.vol";

// The property id of field n of a type.
constexpr std::uint32_t PropertyId(std::uint32_t n, std::uint16_t type) { return (n << 16) | type; }

// The five table specifications (the song tables share one, named per storage).
struct MusicTables {
    MusicTables();
    TableSpec song;
    TableSpec nowPlaying;
    TableSpec playlist;
    TableSpec playlistSongs;
    TableSpec groups;
    // The extra order the type view opens with (type, descending).
    platform::cedb::SortOrder songTypeOrder;

    const TableSpec *find(std::int32_t tableId) const;
};

} // namespace Trelin::Services::AudioManager::amdb
