/*
 * Builds a library volume from plain entries, using the table specifications the store reads with.
 * Create makes the four shared tables; AddSongs adds a song table per storage on demand and
 * derives the group names from the songs. Both public add methods put their record writes between
 * BeginWrites and EndWrites, with the table handles in inner scopes that end before EndWrites.
 * Rows are lists of values from Text and Int, with property ids taken from the specification.
 */
#include "services/audio/store/LibraryWriter.h"

#include <set>

#include "platform/cedb/CeTable.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FileOperations.h"

namespace Trelin::Services::AudioManager::amdb {

using namespace platform::cedb;

namespace {

// Marks the value present and fills only the text member; the id must be that of a text column, as
// the type is part of the id.
PropValue Text(std::uint32_t id, const std::u16string &text)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.text = text;
    return v;
}

PropValue Int(std::uint32_t id, std::int32_t value)
{
    PropValue v;
    v.propId = id;
    v.present = true;
    v.integer = value;
    return v;
}

} // namespace

std::unique_ptr<LibraryWriter> LibraryWriter::Create(const std::u16string &cePath)
{
    // The outcome is not looked at, since there may be no old volume to delete.
    platform::fs::DeleteFile(platform::fs::HostPath(cePath));
    std::uint32_t error = 0;
    auto volume = CeVolume::Create(cePath, error);
    if (!volume)
        return nullptr;
    // make_unique cannot reach the private constructor.
    std::unique_ptr<LibraryWriter> writer(new LibraryWriter(std::move(volume)));
    const MusicTables &t = writer->m_tables;
    // The song table is left out because its name is the storage's, known only in AddSongs. If a
    // table fails, returning null also releases the volume object.
    if (!writer->CreateTable(t.nowPlaying, t.nowPlaying.name()) || !writer->CreateTable(t.playlist, t.playlist.name()) ||
        !writer->CreateTable(t.playlistSongs, t.playlistSongs.name()) || !writer->CreateTable(t.groups, t.groups.name()))
        return nullptr;
    return writer;
}

bool LibraryWriter::CreateTable(const TableSpec &spec, const std::u16string &name, const std::vector<SortOrder> &extra)
{
    std::vector<std::uint32_t> props;
    for (const FieldSpec &field : spec.fields())
        props.push_back(field.propertyId);
    std::vector<SortOrder> orders = spec.sortOrders();
    orders.insert(orders.end(), extra.begin(), extra.end());
    const std::uint32_t result = m_volume->CreateDatabase(name, props, orders);
    // An existing table counts as success, so AddSongs can be called again for the same storage
    // and adds to its rows.
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

bool LibraryWriter::AddGroups(const std::set<std::pair<std::int32_t, std::u16string>> &groups)
{
    std::uint32_t error = 0;
    // Opened on the type and name order, which the seek below needs for its two-part key.
    auto table = m_volume->OpenDatabase(m_tables.groups.name(), m_tables.groups.sortSpec(0), error);
    if (!table)
        return false;
    const std::uint32_t typeId = m_tables.groups.getEDBPropertyID(FID_GROUP_TYPE);
    const std::uint32_t nameId = m_tables.groups.getEDBPropertyID(FID_GROUP_NAME);
    for (const auto &[type, name] : groups) {
        // A name already stored is skipped: the order is unique, so writing it again would fail
        // and end the whole call.
        if (table->Seek(Seek::FirstEqual, {Int(typeId, type), Text(nameId, name)}) != 0)
            continue;
        if (table->WriteRecordProps(0, {Text(m_tables.groups.getEDBPropertyID(0x2), u""), Int(typeId, type),
                                        Text(nameId, name)}) == 0)
            return false;
    }
    return true;
}

bool LibraryWriter::AddSongs(const std::u16string &storage, const std::vector<SongEntry> &songs)
{
    // Done even for an empty song list, so the storage still gets its table.
    if (!CreateTable(m_tables.song, storage, {m_tables.songTypeOrder}))
        return false;
    std::uint32_t error = 0;
    m_volume->BeginWrites();
    bool ok = true;
    {
        auto table = m_volume->OpenDatabase(storage, nullptr, error);
        ok = table != nullptr;
        const TableSpec &s = m_tables.song;
        for (const SongEntry &song : songs) {
            if (!ok)
                break;
            // Record id 0 asks for a new record, and a returned 0 means failure. Paths are unique
            // within a table, so a path already present fails here and the remaining songs are not
            // written.
            ok = table->WriteRecordProps(
                     0, {Text(s.getEDBPropertyID(FID_SONG_FILEPATH), song.filePath),
                         Text(s.getEDBPropertyID(FID_SONG_ALBUM), song.album),
                         Text(s.getEDBPropertyID(FID_SONG_TITLE), song.title),
                         Text(s.getEDBPropertyID(FID_SONG_ARTIST), song.artist),
                         Text(s.getEDBPropertyID(FID_SONG_GENRE), song.genre),
                         Text(s.getEDBPropertyID(FID_SONG_COMPOSER), song.composer),
                         Int(s.getEDBPropertyID(FID_SONG_TYPE), song.type),
                         Int(s.getEDBPropertyID(FID_SONG_STATUS), song.status),
                         Int(s.getEDBPropertyID(FID_SONG_TRACK_INDEX), song.track),
                         Text(s.getEDBPropertyID(FID_SONG_ALBUM_ART), song.albumArt)}) != 0;
        }
    }
    // The type is part of the key, so an album and an artist of the same name stay two groups. Two
    // songs by one artist on different albums give three entries from those two fields.
    std::set<std::pair<std::int32_t, std::u16string>> groups;
    for (const SongEntry &song : songs) {
        for (auto [type, name] : {std::pair<std::int32_t, const std::u16string *>{0, &song.album},
                                  {1, &song.artist}, {2, &song.genre}, {3, &song.composer}}) {
            if (!name->empty())
                groups.emplace(type, *name);
        }
    }
    // Group names are written only when all songs were, but EndWrites runs either way to match
    // BeginWrites.
    ok = ok && AddGroups(groups);
    m_volume->EndWrites();
    return ok;
}

bool LibraryWriter::AddPlaylist(const PlaylistEntry &playlist)
{
    std::uint32_t error = 0;
    m_volume->BeginWrites();
    bool ok = false;
    {
        auto lists = m_volume->OpenDatabase(m_tables.playlist.name(), nullptr, error);
        auto rows = m_volume->OpenDatabase(m_tables.playlistSongs.name(), nullptr, error);
        const TableSpec &p = m_tables.playlist;
        const TableSpec &r = m_tables.playlistSongs;
        // Both handles are tested before use. The playlist id should be new: its song rows have
        // the unique key of id and index, so a second playlist 7 with songs fails at (7, 0).
        ok = lists && rows &&
             lists->WriteRecordProps(0, {Text(p.getEDBPropertyID(FID_PLAYLIST_NAME), playlist.name),
                                         Int(p.getEDBPropertyID(FID_PLAYLIST_TYPE), playlist.type),
                                         Int(p.getEDBPropertyID(FID_PLAYLIST_UID), playlist.id),
                                         Text(p.getEDBPropertyID(FID_PLAYLIST_PL_FILEPATH), playlist.filePath)}) != 0;
        // The position becomes the stored index, from 0, so sorting by it gives back the playlist
        // order.
        for (std::size_t i = 0; ok && i < playlist.songs.size(); ++i)
            ok = rows->WriteRecordProps(0, {Int(r.getEDBPropertyID(FID_PLAYLISTSONGS_PLAYLIST_UID), playlist.id),
                                            Int(r.getEDBPropertyID(FID_PLAYLISTSONGS_SONG_INDEX), static_cast<std::int32_t>(i)),
                                            Text(r.getEDBPropertyID(FID_PLAYLISTSONGS_SONG_FILEPATH), playlist.songs[i].first),
                                            Text(r.getEDBPropertyID(FID_PLAYLISTSONGS_SONG_TITLE), playlist.songs[i].second)}) != 0;
    }
    m_volume->EndWrites();
    return ok;
}

} // namespace Trelin::Services::AudioManager::amdb
