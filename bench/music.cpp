// The music library's hot paths, each beside its reference in the same run:
// de-duplicating group names over 2,000 and 20,000 songs (a hash set against the
// backward linear search), finding songs by play position in a shuffled list (an
// inverse index against a scan), and writing the now-playing list (one
// transaction against a commit per record). And the two library queries over
// 10,000 songs, all albums and the songs of one artist, beside the same query in
// plain SQLite on the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/ScalingReport.h"
#include "platform/fs/CePath.h"
#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/MusicDatabase.h"
#include "services/audio/store/Database.h"
#include "services/audio/store/LibraryWriter.h"

namespace {

using namespace Trelin::Services::AudioManager::amdb;
using Trelin::database::MusicDatabase;

std::u16string Number(const char16_t *prefix, int n)
{
    std::u16string s(prefix);
    for (char c : std::to_string(n))
        s.push_back(static_cast<char16_t>(c));
    return s;
}

// One library per size and number of artists, made once: an album per ten songs,
// the albums dealt round the artists.
Database &Library(int songs, int artists = 1)
{
    static std::pair<int, int> made;
    // Kept to the end of the process: destroyed among the exit handlers it would close
    // its registry watch after the registry is gone.
    static std::unique_ptr<Database> &store = *new std::unique_ptr<Database>();
    if (made != std::pair(songs, artists)) {
        platform::registry::SetString(platform::registry::HKEY_LOCAL_MACHINE,
                                      Trelin::Services::AudioManager::kEngineKey, u"available_storage_card", u"");
        store.reset();
        auto writer = LibraryWriter::Create(kVolumePath);
        std::vector<SongEntry> entries;
        for (int i = 0; i < songs; ++i) {
            SongEntry s;
            s.filePath = Number(u"\\My Music\\song", i);
            s.album = Number(u"Album ", i / 10);
            s.title = Number(u"Title ", i);
            s.artist = artists == 1 ? u"Artist" : Number(u"Artist ", (i / 10) % artists);
            s.genre = artists == 1 ? u"Genre" : Number(u"Genre ", i % 10);
            s.composer = artists == 1 ? u"Composer" : Number(u"Composer ", i % 50);
            s.track = i % 10;
            s.albumArt = Number(u"\\art\\", i / 10);
            entries.push_back(std::move(s));
        }
        writer->AddSongs(u"device", entries);
        writer.reset();
        store = std::make_unique<Database>();
        store->init();
        made = {songs, artists};
    }
    return *store;
}

constexpr int kLibrarySongs = 10000;
constexpr int kLibraryArtists = 100;
const char16_t kOneArtist[] = u"Artist 7";

// The library file opened as any SQLite program would, for the references.
sqlite3 *PlainConnection()
{
    static sqlite3 *db = [] {
        sqlite3 *opened = nullptr;
        sqlite3_open_v2(platform::fs::HostPath(kVolumePath).c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
        return opened;
    }();
    return db;
}

// Runs a query and keeps every column of every row as UTF-16, as the store's
// callers get them; the number of rows.
std::size_t PlainQuery(const char *sql, const std::vector<std::int64_t> &integers, const char16_t *text)
{
    sqlite3 *db = PlainConnection();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return 0;
    int index = 1;
    for (std::int64_t value : integers)
        sqlite3_bind_int64(stmt, index++, value);
    if (text)
        sqlite3_bind_text16(stmt, index, text, -1, SQLITE_STATIC);
    std::vector<std::vector<std::u16string>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::u16string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto *value = static_cast<const char16_t *>(sqlite3_column_text16(stmt, c));
            row.emplace_back(value ? value : u"", std::size_t(sqlite3_column_bytes16(stmt, c)) / 2);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// Every album of the library, as the albums page asks for them.
void BM_AllAlbums(benchmark::State &state)
{
    Database &store = Library(kLibrarySongs, kLibraryArtists);
    QueryRequest request;
    for (auto _ : state) {
        request.viewId = VID_ALBUMS;
        request.externalFieldIds = FID_SONG_ALBUM;
        store.query(request);
        benchmark::DoNotOptimize(request.recordCount);
    }
    state.counters["records"] = request.recordCount;
    state.counters["ms_per_run"] = benchmark::Counter(double(state.iterations()) / 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllAlbums)->Unit(benchmark::kMillisecond);

// The reference: the same albums by one query of the same file, sorted by name.
void BM_AllAlbumsSqliteReference(benchmark::State &state)
{
    Library(kLibrarySongs, kLibraryArtists);
    const MusicTables tables;
    const std::vector<std::int64_t> ids{tables.groups.getEDBPropertyID(FID_GROUP_TYPE),
                                        tables.groups.getEDBPropertyID(FID_GROUP_NAME)};
    std::size_t count = 0;
    for (auto _ : state) {
        count = PlainQuery("SELECT n.sval FROM ce_databases d JOIN ce_records r ON r.db = d.id"
                           " JOIN ce_props t ON t.oid = r.oid AND t.propid = ?1"
                           " JOIN ce_props n ON n.oid = r.oid AND n.propid = ?2"
                           " WHERE d.name = 'group_info' AND t.ival = 0 ORDER BY n.sval",
                           ids, nullptr);
    }
    state.counters["records"] = double(count);
    state.counters["ms_per_run"] = benchmark::Counter(double(state.iterations()) / 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllAlbumsSqliteReference)->Unit(benchmark::kMillisecond);

// The songs of one artist (100 of the 10,000), every field the song lists show.
void BM_SongsOfArtist(benchmark::State &state)
{
    Database &store = Library(kLibrarySongs, kLibraryArtists);
    QueryRequest request;
    for (auto _ : state) {
        request.viewId = VID_SONGS_OF_ARTIST;
        request.externalFieldIds = 0x77E; // all but the type
        request.values[0].setString(kOneArtist);
        store.query(request);
        benchmark::DoNotOptimize(request.recordCount);
    }
    state.counters["records"] = request.recordCount;
    state.counters["ms_per_run"] = benchmark::Counter(double(state.iterations()) / 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SongsOfArtist)->Unit(benchmark::kMillisecond);

// The reference: one query for the same songs and fields, in album and track order.
void BM_SongsOfArtistSqliteReference(benchmark::State &state)
{
    Library(kLibrarySongs, kLibraryArtists);
    const MusicTables tables;
    std::vector<std::int64_t> ids{tables.song.getEDBPropertyID(FID_SONG_ARTIST)};
    std::string sql = "SELECT f1.sval, f2.sval, f3.sval, f4.sval, f5.sval, f6.sval, f7.ival, f8.ival, f9.sval"
                      " FROM ce_databases d JOIN ce_records r ON r.db = d.id"
                      " JOIN ce_props a ON a.oid = r.oid AND a.propid = ?1 AND a.sval = ?11";
    int field = 1;
    for (std::uint32_t fid : {FID_SONG_FILEPATH, FID_SONG_ALBUM, FID_SONG_TITLE, FID_SONG_ARTIST, FID_SONG_GENRE,
                              FID_SONG_COMPOSER, FID_SONG_STATUS, FID_SONG_TRACK_INDEX, FID_SONG_ALBUM_ART}) {
        ids.push_back(tables.song.getEDBPropertyID(fid));
        const std::string f = "f" + std::to_string(field);
        sql += " LEFT JOIN ce_props " + f + " ON " + f + ".oid = r.oid AND " + f + ".propid = ?" +
               std::to_string(field + 1);
        ++field;
    }
    sql += " WHERE d.name = 'device' ORDER BY f2.sval, f8.ival";
    std::size_t count = 0;
    for (auto _ : state)
        count = PlainQuery(sql.c_str(), ids, kOneArtist);
    state.counters["records"] = double(count);
    state.counters["ms_per_run"] = benchmark::Counter(double(state.iterations()) / 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SongsOfArtistSqliteReference)->Unit(benchmark::kMillisecond);

// The distinct albums of the artist, as the album views gather them.
void BM_GatherAlbums(benchmark::State &state)
{
    Database &store = Library(static_cast<int>(state.range(0)));
    QueryRequest request;
    for (auto _ : state) {
        request.viewId = VID_ALBUMS_OF_ARTIST;
        request.externalFieldIds = FID_SONG_ALBUM;
        request.values[0].setString(u"Artist");
        store.query(request);
        benchmark::DoNotOptimize(request.recordCount);
    }
    state.counters["albums"] = request.recordCount;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherAlbums)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

std::vector<std::u16string> AlbumColumn(int songs)
{
    std::vector<std::u16string> values;
    for (int i = 0; i < songs; ++i)
        values.push_back(Number(u"Album ", i / 10));
    return values;
}

void BM_DedupHashSet(benchmark::State &state)
{
    const auto values = AlbumColumn(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_set<std::u16string_view> seen;
        std::vector<std::u16string_view> kept;
        for (const auto &v : values) {
            if (seen.insert(v).second)
                kept.push_back(v);
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DedupHashSet)->Arg(2000)->Arg(20000);

// The reference: each value searched among those kept, from the last back.
void BM_DedupLinearReference(benchmark::State &state)
{
    const auto values = AlbumColumn(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::u16string_view> kept;
        for (const auto &v : values) {
            if (std::find(kept.rbegin(), kept.rend(), std::u16string_view(v)) == kept.rend())
                kept.push_back(v);
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DedupLinearReference)->Arg(2000)->Arg(20000);

// Album-art runs over a shuffled list: every play position looked up once.
void BM_ShuffledRuns(benchmark::State &state)
{
    MusicDatabase database(Library(20000));
    database.Select(VID_SONGS_OF_ARTIST, [] {
        static Trelin::database::MusicWhereConditions c;
        if (c.size() == 0)
            c.AddCondition(u"Artist");
        return &c;
    }());
    database.SetShuffleFlag(true);
    database.ShuffleNowPlayingList(0);
    for (auto _ : state) {
        auto runs = database.GetCurAlbumArtList();
        benchmark::DoNotOptimize(runs->GetCount());
    }
    state.SetItemsProcessed(state.iterations() * database.GetListCount());
}
BENCHMARK(BM_ShuffledRuns)->Unit(benchmark::kMillisecond);

// The reference: the song of each play position found by scanning the play order.
void BM_ShuffledLookupScanReference(benchmark::State &state)
{
    std::vector<std::int32_t> order(20000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int32_t>(i);
    std::reverse(order.begin(), order.end());
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t p = 0; p < static_cast<std::int32_t>(order.size()); ++p)
            sum += std::find(order.begin(), order.end(), p) - order.begin();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}
BENCHMARK(BM_ShuffledLookupScanReference)->Unit(benchmark::kMillisecond);

void BM_SetPlayingList(benchmark::State &state)
{
    Database &store = Library(5000);
    MusicDatabase database(store);
    database.Select(TID_SONG, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(database.SetPlayingList());
    state.SetItemsProcessed(state.iterations() * database.GetListCount());
}
BENCHMARK(BM_SetPlayingList)->Unit(benchmark::kMillisecond);

// The reference: the same clear and insert with every record committed alone. Each
// commit waits for the disk, so only the first 50 songs are written: compare the
// items per second.
void BM_SetPlayingListPerRecordReference(benchmark::State &state)
{
    Database &store = Library(5000);
    MusicDatabase database(store);
    database.Select(TID_SONG, nullptr);
    auto songs = database.GetCurMusicList();
    const int count = std::min(songs->GetCount(), 50);
    for (auto _ : state) {
        store.clearTable(TID_NOWPLAYING);
        for (int i = 0; i < count; ++i) {
            const auto *song = songs->GetItem(i);
            RecordSlot slots[7];
            slots[0].integer = i;
            slots[1].text = song->FilePath;
            slots[2].integer = i;
            slots[3].text = song->Album;
            slots[4].text = song->Title;
            slots[5].text = song->Artist;
            slots[6].text = song->ArtPath;
            InsertRequest insert;
            insert.tableId = TID_NOWPLAYING;
            insert.externalFieldIds = 0xFE;
            insert.recordCount = 1;
            insert.records = slots;
            store.insert(insert);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetPlayingListPerRecordReference)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return benchscaling::Run(argc, argv, "ms_per_run",
                             {{"BM_AllAlbumsSqliteReference", "BM_AllAlbums"},
                              {"BM_SongsOfArtistSqliteReference", "BM_SongsOfArtist"}});
}
