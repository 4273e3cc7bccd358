// The music library's hot paths, each beside its reference in the same run:
// de-duplicating group names over 2,000 and 20,000 songs (a hash set against the
// backward linear search), finding songs by play position in a shuffled list (an
// inverse index against a scan), and writing the now-playing list (one
// transaction against a commit per record).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// One library per size, made once: one artist, an album per ten songs.
Database &Library(int songs)
{
    static int made = 0;
    // Kept to the end of the process: destroyed among the exit handlers it would close
    // its registry watch after the registry is gone.
    static std::unique_ptr<Database> &store = *new std::unique_ptr<Database>();
    if (made != songs) {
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
            s.artist = u"Artist";
            s.genre = u"Genre";
            s.composer = u"Composer";
            s.track = i % 10;
            s.albumArt = Number(u"\\art\\", i / 10);
            entries.push_back(std::move(s));
        }
        writer->AddSongs(u"device", entries);
        writer.reset();
        store = std::make_unique<Database>();
        store->init();
        made = songs;
    }
    return *store;
}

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
