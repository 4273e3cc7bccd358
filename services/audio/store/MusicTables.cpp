/*
 * Defines the columns and sort orders that the store and LibraryWriter share. A property id holds
 * the field number in its high half and the type in its low half, so the column lists, the
 * constants and the field bits must stay in the same order: field 1, the album, has bit 0x4.
 */
#include "services/audio/store/MusicTables.h"

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

namespace {

constexpr std::uint16_t S = CEVT_LPWSTR;
constexpr std::uint16_t I = CEVT_I4;

// The first property is the major key: artist, then album sorts albums within an artist. keyFlags
// covers the whole key, the inner flags one property.
SortOrder Order(std::uint32_t keyFlags, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> props)
{
    SortOrder order;
    order.keyFlags = keyFlags;
    for (const auto &[id, flags] : props)
        order.props.push_back({id, flags});
    return order;
}

// Song fields: 0 path, 1 album, 2 title, 3 artist, 4 genre, 5 composer, 6 type,
// 7 status, 8 track, 9 art.
constexpr std::uint32_t kPath = PropertyId(0, S), kAlbum = PropertyId(1, S), kArtist = PropertyId(3, S),
                        kGenre = PropertyId(4, S), kComposer = PropertyId(5, S), kType = PropertyId(6, I),
                        kStatus = PropertyId(7, I);

} // namespace

// Unique orders limit rows: one per path in a song table, one per index in a playlist, one per
// type and name in the groups. songTypeOrder stays outside the song specification, and
// LibraryWriter adds it when creating the table.
MusicTables::MusicTables()
    : song(u"device", {S, S, S, S, S, S, I, I, I, S},
           {Order(CEDB_SORT_UNIQUE, {{kPath, 0}}), Order(0, {{kArtist, 0}}), Order(0, {{kAlbum, 0}}),
            Order(0, {{kGenre, 0}}), Order(0, {{kComposer, 0}}), Order(0, {{kStatus, CEDB_SORT_DESCENDING}}),
            Order(0, {{kArtist, 0}, {kAlbum, 0}}), Order(0, {{kGenre, 0}, {kArtist, 0}}),
            Order(0, {{kGenre, 0}, {kAlbum, 0}}), Order(0, {{kComposer, 0}, {kArtist, 0}}),
            Order(0, {{kComposer, 0}, {kAlbum, 0}}), Order(0, {{kGenre, 0}, {kArtist, 0}, {kAlbum, 0}})}),
      nowPlaying(kNowPlayingTable, {I, S, I, S, S, S, S}, {Order(CEDB_SORT_UNIQUE, {{PropertyId(0, I), 0}})}),
      playlist(kPlaylistTable, {S, I, I, S}, {Order(0, {{PropertyId(0, S), 0}}),
                                              Order(0, {{PropertyId(1, I), 0}, {PropertyId(0, S), 0}})}),
      playlistSongs(kPlaylistSongsTable, {I, I, S, S},
                    {Order(CEDB_SORT_UNIQUE, {{PropertyId(0, I), 0}, {PropertyId(1, I), 0}})}),
      groups(kGroupTable, {S, I, S}, {Order(CEDB_SORT_UNIQUE, {{PropertyId(1, I), 0}, {PropertyId(2, S), 0}})}),
      songTypeOrder(Order(0, {{kType, CEDB_SORT_DESCENDING}}))
{
}

const TableSpec *MusicTables::find(std::int32_t tableId) const
{
    // The groups table has no table id, so it is not found here; neither are view ids from 5 up.
    switch (tableId) {
    case TID_SONG: return &song;
    case TID_NOWPLAYING: return &nowPlaying;
    case TID_PLAYLIST: return &playlist;
    case TID_PLAYLISTSONGS: return &playlistSongs;
    default: return nullptr;
    }
}

} // namespace Trelin::Services::AudioManager::amdb
