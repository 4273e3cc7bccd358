// The music library's hot paths, each beside its reference in the same run:
// de-duplicating group names over 2,000 and 20,000 songs (a hash set against the
// backward linear search), finding songs by play position in a shuffled list (an
// inverse index against a scan), and writing the now-playing list (one
// transaction against a commit per record). And the two library queries over
// 10,000 songs, all albums and the songs of one artist, run as the pages run them,
// beside the same query in plain SQLite on the same file in a process of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/InterleavedRounds.h"
#include "bench/PeerProgram.h"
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

// The two library queries' reference: plain SQLite in a program of its own on the
// same file, each query prepared once there and run on request; it times its own
// runs. Started once, after the library is written, and ended with the process.
class PlainSqlitePeer {
public:
    enum Query : int { kAllAlbums = 0, kSongsOfArtist = 1 };

    static PlainSqlitePeer &Get()
    {
        static PlainSqlitePeer *const peer = new PlainSqlitePeer();
        return *peer;
    }

    bool running() const { return m_program && m_program->Running(); }

    struct Runs {
        std::size_t rows = 0;
        std::vector<double> wallMs;
        std::vector<double> cpuMs;
    };

    // Runs a query n times there: the rows of a run and each run's milliseconds,
    // on the clock and of CPU; no times when the peer is gone.
    Runs Run(Query query, int n)
    {
        if (!running())
            return {};
        benchpeer::PeerProgram::Runs runs = m_program->Run(std::to_string(int(query)) + " " + std::to_string(n), 1, n);
        if (runs.found.size() != 1)
            return {};
        return {std::size_t(runs.found[0]), std::move(runs.wallMs), std::move(runs.cpuMs)};
    }

private:
    PlainSqlitePeer()
    {
        const MusicTables tables;
        auto id = [](std::int64_t value) {
            return "i:" + std::to_string(value);
        };
        std::vector<std::string> args{TRELIN_MUSIC_SQLITE_PEER, platform::fs::HostPath(kVolumePath)};
        // All albums: the group records of type 0, by name.
        args.push_back("SELECT n.sval FROM ce_databases d JOIN ce_records r ON r.db = d.id"
                       " JOIN ce_props t ON t.oid = r.oid AND t.propid = ?1"
                       " JOIN ce_props n ON n.oid = r.oid AND n.propid = ?2"
                       " WHERE d.name = 'group_info' AND t.ival = 0 ORDER BY n.sval");
        args.push_back(id(tables.groups.getEDBPropertyID(FID_GROUP_TYPE)) + "," +
                       id(tables.groups.getEDBPropertyID(FID_GROUP_NAME)));
        // The songs of one artist, every field the song lists show, in album and track order.
        std::string sql = "SELECT f1.sval, f2.sval, f3.sval, f4.sval, f5.sval, f6.sval, f7.ival, f8.ival, f9.sval"
                          " FROM ce_databases d JOIN ce_records r ON r.db = d.id"
                          " JOIN ce_props a ON a.oid = r.oid AND a.propid = ?1 AND a.sval = ?11";
        std::string bindings = id(tables.song.getEDBPropertyID(FID_SONG_ARTIST));
        int field = 1;
        for (std::uint32_t fid : {FID_SONG_FILEPATH, FID_SONG_ALBUM, FID_SONG_TITLE, FID_SONG_ARTIST, FID_SONG_GENRE,
                                  FID_SONG_COMPOSER, FID_SONG_STATUS, FID_SONG_TRACK_INDEX, FID_SONG_ALBUM_ART}) {
            bindings += "," + id(tables.song.getEDBPropertyID(fid));
            const std::string f = "f" + std::to_string(field);
            sql += " LEFT JOIN ce_props " + f + " ON " + f + ".oid = r.oid AND " + f + ".propid = ?" +
                   std::to_string(field + 1);
            ++field;
        }
        sql += " WHERE d.name = 'device' ORDER BY f2.sval, f8.ival";
        args.push_back(sql);
        std::string artist;
        for (char16_t c : std::u16string_view(kOneArtist))
            artist.push_back(static_cast<char>(c));
        args.push_back(bindings + ",s:" + artist);

        m_program = std::make_unique<benchpeer::PeerProgram>(std::move(args));
    }

    std::unique_ptr<benchpeer::PeerProgram> m_program;
};

// Keeps this thread, and the peer program started after it, on the CPU it runs on
// now; the CPU's number. The CPUs of a virtual machine can differ in speed by half
// and more, so two processes placed apart would compare the CPUs, not the code.
int OnOneCpu()
{
    static const int cpu = [] {
        const int current = sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(current, &one);
        return current >= 0 && sched_setaffinity(0, sizeof one, &one) == 0 ? current : -1;
    }();
    return cpu;
}

// A library query as a page runs it against the same query in plain SQLite in its
// own process, in interleaved rounds (the side that starts a round alternates). A
// sample of a side is one query left untimed, so that neither side is timed cold
// after waiting for the other, then kQueries timed back to back: some tens of
// milliseconds, not one query's millisecond, which a wake-up or a migration to
// another CPU would swamp. A round's ratio is its two samples' ratio, and the
// figure is the median of the rounds' ratios, on the clock (what a person waits for)
// and in CPU time (steadier under load), with the load beside it. Untimed rounds
// come first. One benchmark iteration is the whole comparison.
template <class PagePath>
void BesidePlainSqlite(benchmark::State &state, const char *name, PlainSqlitePeer::Query query, int kQueries,
                       PagePath page)
{
    Library(kLibrarySongs, kLibraryArtists);
    const int cpu = OnOneCpu();
    PlainSqlitePeer &peer = PlainSqlitePeer::Get();
    if (!peer.running()) {
        state.SkipWithError("the plain SQLite peer did not start");
        return;
    }
    constexpr int kWarmRounds = 3;
    std::size_t ourRows = 0;
    std::size_t theirRows = 0;
    std::vector<double> ourMs;
    std::vector<double> theirMs;
    std::vector<double> ourCpuMs;
    std::vector<double> theirCpuMs;
    auto ours = [&](benchrounds::Sample &sample) {
        ourRows = page();
        const bool ok = benchrounds::Time(
            [&] {
                for (int i = 0; i < kQueries; ++i)
                    ourRows = page();
                return ourRows > 0;
            },
            sample);
        ourMs.push_back(sample.wall * 1e3 / kQueries);
        ourCpuMs.push_back(sample.cpu * 1e3 / kQueries);
        return ok;
    };
    auto theirs = [&](benchrounds::Sample &sample) {
        const PlainSqlitePeer::Runs runs = peer.Run(query, kQueries + 1);
        if (runs.wallMs.size() != std::size_t(kQueries) + 1)
            return false;
        theirRows = runs.rows;
        sample.wall = std::accumulate(runs.wallMs.begin() + 1, runs.wallMs.end(), 0.0) / 1e3;
        sample.cpu = std::accumulate(runs.cpuMs.begin() + 1, runs.cpuMs.end(), 0.0) / 1e3;
        theirMs.push_back(sample.wall * 1e3 / kQueries);
        theirCpuMs.push_back(sample.cpu * 1e3 / kQueries);
        return true;
    };
    benchrounds::Figure figure;
    for (auto _ : state) {
        benchrounds::Interleave(kWarmRounds, ours, theirs);
        ourMs.clear();
        theirMs.clear();
        ourCpuMs.clear();
        theirCpuMs.clear();
        figure = benchrounds::Interleave(benchrounds::Rounds(31), ours, theirs);
    }
    if (figure.rounds == 0) {
        state.SkipWithError("a side failed: the plain SQLite peer gave no times or the page path found nothing");
        return;
    }
    if (ourRows != theirRows) {
        state.SkipWithError("the two sides found different rows");
        return;
    }
    const double page_ms = benchrounds::Median(ourMs);
    const double sqlite_ms = benchrounds::Median(theirMs);
    state.counters["rows"] = double(ourRows);
    state.counters["page_ms"] = page_ms;
    state.counters["sqlite_ms"] = sqlite_ms;
    state.counters["ratio"] = figure.ratio;
    state.counters["cpu_ratio"] = figure.cpuRatio;
    state.counters["load"] = figure.load;
    std::printf("%s: page path %.3f ms / plain SQLite %.3f ms a query; ratio %.2f, CPU %.3f / %.3f ms, ratio %.2f "
                "(medians of %d interleaved rounds of %d queries a side, %zu rows, both on CPU %d, load %.1f)\n",
                name, page_ms, sqlite_ms, figure.ratio, benchrounds::Median(ourCpuMs), benchrounds::Median(theirCpuMs),
                figure.cpuRatio, figure.rounds, kQueries, ourRows, cpu, figure.load);
}

// Every album of the library, as the albums page asks for them: the group query,
// then the group list the page shows.
void BM_AllAlbumsBesidePlainSqlite(benchmark::State &state)
{
    MusicDatabase database(Library(kLibrarySongs, kLibraryArtists));
    const Trelin::database::MusicWhereConditions none;
    BesidePlainSqlite(state, "all albums", PlainSqlitePeer::kAllAlbums, 20, [&]() -> std::size_t {
        if (!database.SelectGroup(VID_ALBUMS, FID_SONG_ALBUM, &none))
            return 0;
        auto list = database.GetCurGroupList();
        return std::size_t(list->GetCount());
    });
}
BENCHMARK(BM_AllAlbumsBesidePlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The songs of one artist (100 of the 10,000), as the songs page asks for them: the
// select, then the current list.
void BM_SongsOfArtistBesidePlainSqlite(benchmark::State &state)
{
    MusicDatabase database(Library(kLibrarySongs, kLibraryArtists));
    Trelin::database::MusicWhereConditions artist;
    artist.AddCondition(kOneArtist);
    BesidePlainSqlite(state, "songs of an artist", PlainSqlitePeer::kSongsOfArtist, 4, [&]() -> std::size_t {
        if (!database.Select(VID_SONGS_OF_ARTIST, &artist))
            return 0;
        auto list = database.GetCurMusicList();
        return std::size_t(list->GetCount());
    });
}
BENCHMARK(BM_SongsOfArtistBesidePlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    return benchscaling::Run(argc, argv, "ms_per_run", {});
}
