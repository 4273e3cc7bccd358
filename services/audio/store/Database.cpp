/*
 * Runs the library's queries through a fixed set of views, built once in the constructor, and its
 * inserts and clears directly on a table found by id. A query goes through its checks in a set
 * order, then lets the view collect record pointers inside one read snapshot and publishes them in
 * the request. init() mounts the volume; while it is unmounted, query and clearTable answer
 * NOT_READY. The caller owns the request, and its results last until that request is used for the
 * next query.
 */
#include "services/audio/store/Database.h"

#include "services/common/ServiceRegistry.h"

#include <bit>

#include "platform/clock/Clock.h"
#include "services/audio/store/AmdbLog.h"
#include "services/audio/store/TableAccess.h"
#include "services/audio/store/View_AllSongs.h"
#include "services/audio/store/View_GroupsOfType.h"
#include "services/audio/store/View_PlaylistSongsInfo.h"
#include "services/audio/store/View_SongsWhereValuesEqual.h"
#include "services/audio/store/View_StringValuesWhereValuesEqual.h"
#include "services/audio/store/View_Table.h"
#include "services/audio/store/View_TableWhereValuesEqual.h"

namespace Trelin::Services::AudioManager::amdb {

using platform::cedb::CEDB_SORT_DESCENDING;
using platform::cedb::CEDB_SORT_UNIQUE;

Database &Database::Instance()
{
    return ServiceRegistry::Current().Get<Database>([] { return std::unique_ptr<Database>(new Database); });
}

// The context is built from three members declared before it, so they exist by then. m_views is
// declared last and is therefore destroyed first, ahead of the context and tables the views were
// given.
Database::Database() : m_context{m_volume, m_tables, m_storages}
{
    m_storages.registerRegistryNotify();
    // Run once by hand, without waiting for a first registry change.
    m_storages.CallBack_ModifyStorageNames(nullptr, 0);
    buildViews();
}

Database::~Database()
{
    // Unsubscribed while m_storages still exists, since a later callback would reach a destroyed
    // object.
    m_storages.unregisterRegistryNotify();
    m_volume.unmount();
}

// The ids 1 to 4 are the table ids, so a table can be queried whole by its own id. The song views'
// fields and flags match the sort orders in MusicTables: the artist and album view, for instance,
// has an order on artist, then album. Keep the two in step. The group codes (0 album, 1 artist, 2
// genre, 3 composer) are those LibraryWriter stores.
void Database::buildViews()
{
    const ViewContext &c = m_context;
    using Songs = View_SongsWhereValuesEqual;
    using Values = View_StringValuesWhereValuesEqual;
    // Ids start at 1 and slots at 0: view 28 goes to slot 27, the last one. A slot left unset
    // makes query answer NOT_FOUND.
    auto set = [this](std::int32_t id, View *view) { m_views[static_cast<std::size_t>(id - 1)].reset(view); };
    set(TID_SONG, new View_AllSongs(c));
    set(TID_NOWPLAYING, new View_Table(c, m_tables.nowPlaying, 0));
    set(TID_PLAYLIST, new View_Table(c, m_tables.playlist, 0));
    set(TID_PLAYLISTSONGS, new View_Table(c, m_tables.playlistSongs, 0));
    set(VID_SONG_OF_FILEPATH, new Songs(c, {FID_SONG_FILEPATH}, CEDB_SORT_UNIQUE, {0}));
    set(VID_ARTISTS, new View_GroupsOfType(c, 1));
    set(VID_ALBUMS, new View_GroupsOfType(c, 0));
    set(VID_GENRES, new View_GroupsOfType(c, 2));
    set(VID_COMPOSERS, new View_GroupsOfType(c, 3));
    set(VID_SONGS_OF_ARTIST, new Songs(c, {FID_SONG_ARTIST}, 0, {0}));
    set(VID_SONGS_OF_ALBUM, new Songs(c, {FID_SONG_ALBUM}, 0, {0}));
    set(VID_SONGS_OF_GENRE, new Songs(c, {FID_SONG_GENRE}, 0, {0}));
    set(VID_SONGS_OF_COMPOSER, new Songs(c, {FID_SONG_COMPOSER}, 0, {0}));
    set(VID_SONGS_OF_TYPE, new Songs(c, {FID_SONG_TYPE}, 0, {CEDB_SORT_DESCENDING}));
    set(VID_ALBUMS_OF_ARTIST, new Values(c, FID_SONG_ALBUM, {FID_SONG_ARTIST}));
    set(VID_ARTISTS_OF_GENRE, new Values(c, FID_SONG_ARTIST, {FID_SONG_GENRE}));
    set(VID_ARTISTS_OF_COMPOSER, new Values(c, FID_SONG_ARTIST, {FID_SONG_COMPOSER}));
    set(VID_ALBUMS_OF_COMPOSER, new Values(c, FID_SONG_ALBUM, {FID_SONG_COMPOSER}));
    set(VID_ALBUMS_OF_GENRE, new Values(c, FID_SONG_ALBUM, {FID_SONG_GENRE}));
    set(VID_SONGS_OF_ARTIST_ALBUM, new Songs(c, {FID_SONG_ARTIST, FID_SONG_ALBUM}, 0, {0, 0}));
    set(VID_SONGS_OF_GENRE_ARTIST, new Songs(c, {FID_SONG_GENRE, FID_SONG_ARTIST}, 0, {0, 0}));
    set(VID_SONGS_OF_GENRE_ALBUM, new Songs(c, {FID_SONG_GENRE, FID_SONG_ALBUM}, 0, {0, 0}));
    set(VID_SONGS_OF_COMPOSER_ARTIST, new Songs(c, {FID_SONG_COMPOSER, FID_SONG_ARTIST}, 0, {0, 0}));
    set(VID_SONGS_OF_COMPOSER_ALBUM, new Songs(c, {FID_SONG_COMPOSER, FID_SONG_ALBUM}, 0, {0, 0}));
    set(VID_ALBUMS_OF_GENRE_ARTIST, new Values(c, FID_SONG_ALBUM, {FID_SONG_GENRE, FID_SONG_ARTIST}));
    set(VID_SONGS_OF_GENRE_ARTIST_ALBUM,
        new Songs(c, {FID_SONG_GENRE, FID_SONG_ARTIST, FID_SONG_ALBUM}, 0, {0, 0, 0}));
    set(VID_SONGS_OF_PLAYLIST,
        new View_TableWhereValuesEqual(c, m_tables.playlistSongs, 0, {FID_PLAYLISTSONGS_PLAYLIST_UID}));
    set(VID_SONGS_INFO_OF_PLAYLIST, new View_PlaylistSongsInfo(c));
}

bool Database::init()
{
    AmdbLog(u"Database::init()");
    const std::u16string path = kVolumePath;
    AmdbLog(u"%s", path.c_str());
    if (!m_volume.mount(path))
        return false;
    const TableSpec &nowPlaying = m_tables.nowPlaying;
    std::vector<std::uint32_t> props;
    for (const FieldSpec &field : nowPlaying.fields())
        props.push_back(field.propertyId);
    // Created only when the volume lacks it, so existing now-playing rows are kept across mounts.
    if (!m_volume.get()->HasDatabase(nowPlaying.name()))
        m_volume.createDatabase(nowPlaying.name(), props, nowPlaying.sortOrders());
    return true;
}

View *Database::findView(std::int32_t viewId) const
{
    // Checked before the subtraction: id 0 would otherwise turn into the largest size_t as an
    // index.
    if (viewId < 1 || viewId > kViewCount) {
        AmdbLog(u"Database::findView(): Error TABLE_ID:%u", static_cast<unsigned>(viewId));
        return nullptr;
    }
    return m_views[static_cast<std::size_t>(viewId - 1)].get();
}

const TableSpec *Database::findTableSpec(std::int32_t tableId) const
{
    // The song table's id, 1, is refused although MusicTables::find knows it: songs lie in tables
    // named per storage, so insert and clearTable cannot reach them through this lookup.
    if (tableId < TID_NOWPLAYING || tableId > TID_PLAYLISTSONGS) {
        AmdbLog(u"Database::findTableSpec(): Error TABLE_ID:%u", static_cast<unsigned>(tableId));
        return nullptr;
    }
    return m_tables.find(tableId);
}

int Database::query(QueryRequest &request)
{
    const std::uint32_t start = platform::clock::TickCount();
    // Results are cleared before the first check, so a refused query does not show the previous
    // one's records. The pointer block itself is kept for reuse; elapsed changes only on success.
    request.recordSize = 0;
    request.recordCount = 0;
    request.records = nullptr;
    request.pointers.empty();
    request.data.reset();
    if (!m_volume.isMounted()) {
        AmdbLog(u"Database::query(): EDB not ready !");
        return NOT_READY;
    }
    View *view = findView(request.viewId);
    if (!view) {
        AmdbLog(u"Database::query(): View not found !");
        return NOT_FOUND;
    }
    const std::uint32_t mask = request.externalFieldIds;
    // Tested before the field count, so a mask that fails both checks gives REFUSED_FIELDS.
    if (!view->checkSortingFields(mask)) {
        AmdbLog(u"No sorting fields in queried fields !");
        return REFUSED_FIELDS;
    }
    // One bit is one requested field. Mask 0x22 on the playlist table asks for 2 fields, but 0x20
    // is not among its bits, so the counts 1 and 2 differ and the query ends with BAD_FIELDS.
    const auto n = static_cast<std::uint32_t>(std::popcount(mask));
    const std::uint32_t v = view->getValidFieldsCount(mask);
    if (v != n) {
        AmdbLog(u"Valid Fields Count = %u/%u", v, n);
        return BAD_FIELDS;
    }
    request.recordSize = view->getRecordSize(mask);
    // One snapshot for every table the view opens and every record it reads.
    m_volume.get()->BeginReads();
    view->execute(request);
    m_volume.get()->EndReads();
    // Read only after execute, because the pointer block may move while it grows.
    request.recordCount = static_cast<std::int32_t>(request.pointers.count());
    request.records = request.pointers.data();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    request.elapsed = platform::clock::TickCount() - start;
    return OK;
}

int Database::insert(InsertRequest &request)
{
    // Zeroed first, so a return before any write reports no inserted rows.
    request.insertedCount = 0;
    const TableSpec *spec = findTableSpec(request.tableId);
    if (!spec) {
        AmdbLog(u"Database::insert(): Error table id !");
        return NOT_FOUND;
    }
    TableAccess table(*spec, m_volume);
    if (!table.open(spec->name()))
        return WRITE_FAILED;
    const bool ok =
        table.insertRecords(request.externalFieldIds, request.recordCount, request.records, request.insertedCount);
    table.close();
    return ok ? OK : WRITE_FAILED;
}

int Database::clearTable(std::int32_t tableId)
{
    if (!m_volume.isMounted()) {
        AmdbLog(u"Database::clearTable(): EDB not ready !");
        return NOT_READY;
    }
    const TableSpec *spec = findTableSpec(tableId);
    if (!spec) {
        AmdbLog(u"Error Table ID:%u", static_cast<unsigned>(tableId));
        return NOT_FOUND;
    }
    TableAccess table(*spec, m_volume);
    if (!table.open(spec->name()))
        return WRITE_FAILED;
    // The result is held back so that the table is closed after a failure too.
    const bool ok = table.clearRecords();
    table.close();
    return ok ? OK : WRITE_FAILED;
}

} // namespace Trelin::Services::AudioManager::amdb
