// The library store: its views over the device and a storage card, sorting and
// de-duplication, the codes of refused requests, and the storages' names.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "MusicLibraryFixture.h"
#include "platform/fs/CePath.h"
#include "tests/support/DebugCapture.h"

namespace {

using namespace audiotest;
using Names = std::vector<std::u16string>;

class MusicStoreTest : public MusicLibraryFixture {
protected:
    // Mounts the store when needed and leaves a failed init to show in the code that query
    // returns. Values fill the slots from 0; slots beyond them are not cleared here, which matters
    // when a request is reused.
    int Query(QueryRequest &request, int view, std::uint32_t mask, std::vector<QueryValue> values = {})
    {
        request.viewId = view;
        request.externalFieldIds = mask;
        for (std::size_t i = 0; i < values.size(); ++i)
            request.values[i] = values[i];
        if (!store->isMounted())
            store->init();
        return store->query(request);
    }
    static QueryValue Str(std::u16string text)
    {
        QueryValue v;
        v.setString(std::move(text));
        return v;
    }
    // Text and number are different values to a query: a playlist id must go in as a number to
    // match.
    static QueryValue Num(int n)
    {
        QueryValue v;
        v.setInteger(n);
        return v;
    }
};

TEST_F(MusicStoreTest, SongViewsSortByAlbumAndTrackWithAlbumlessSongsLast)
{
    struct Case {
        int view;
        std::vector<QueryValue> values;
        Names titles;
    };
    // 0x77E: path, album, title, ... so the title is slot 2.
    const std::vector<Case> cases = {
        {VID_SONGS_OF_ARTIST, {Str(u"Ann")}, {u"Zulu", u"Alpha", u"Bravo", u"Kilo"}},
        {VID_SONGS_OF_GENRE, {Str(u"Rock")}, {u"Kilo", u"Echo", u"Mike"}},
        {VID_SONGS_OF_ALBUM, {Str(u"Blue")}, {u"Zulu", u"Alpha", u"Bravo"}},
        {VID_SONGS_OF_ARTIST_ALBUM, {Str(u"Ann"), Str(u"Cold")}, {u"Kilo"}},
        {VID_SONGS_OF_GENRE_ARTIST, {Str(u"Jazz"), Str(u"Cat")}, {u"Lima"}},
        {VID_SONGS_OF_COMPOSER_ALBUM, {Str(u"Cole"), Str(u"Blue")}, {u"Zulu", u"Alpha", u"Bravo"}},
        {VID_SONGS_OF_GENRE_ARTIST_ALBUM, {Str(u"Jazz"), Str(u"Ann"), Str(u"Blue")}, {u"Zulu", u"Alpha", u"Bravo"}},
        {VID_SONG_OF_FILEPATH, {Str(u"\\Storage Card\\My Music\\d1.ogg")}, {u"Lima"}},
        {VID_SONGS_OF_TYPE, {Num(49)}, {u"Kilo"}},
        {VID_SONGS_OF_ARTIST, {Str(u"Nobody")}, {}},
        {TID_SONG, {}, {u"Alpha", u"Bravo", u"Echo", u"Kilo", u"Lima", u"Mike", u"Zulu"}},
    };
    // Rock shows where albumless songs go: Kilo has the album Cold and leads, then Echo and Mike
    // follow by title although Mike was added first. TID_SONG goes by title over both storages.
    for (const Case &c : cases) {
        QueryRequest request;
        ASSERT_EQ(Database::OK, Query(request, c.view, 0x77E, c.values)) << c.view;
        EXPECT_EQ(c.titles, Texts(request, 2)) << "view " << c.view;
    }
}

TEST_F(MusicStoreTest, GroupViewsListEachNameOnceOverAllStorages)
{
    struct Case {
        int view;
        std::uint32_t mask;
        std::vector<QueryValue> values;
        Names names;
    };
    // Ann has songs of Blue on the device and on the card, yet Blue appears once. Each query asks
    // for a single field, so its text is slot 0.
    const std::vector<Case> cases = {
        {VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, {Str(u"Ann")}, {u"Blue", u"Cold"}},
        {VID_ARTISTS_OF_GENRE, FID_SONG_ARTIST, {Str(u"Jazz")}, {u"Ann", u"Cat"}},
        {VID_ALBUMS_OF_GENRE_ARTIST, FID_SONG_ALBUM, {Str(u"Rock"), Str(u"Ann")}, {u"Cold"}},
        {VID_ALBUMS_OF_COMPOSER, FID_SONG_ALBUM, {Str(u"Cole")}, {u"Blue", u"Dune"}},
        {VID_ARTISTS, FID_SONG_ARTIST, {}, {u"Ann", u"Bob", u"Cat"}},
        {VID_GENRES, FID_SONG_GENRE, {}, {u"Jazz", u"Rock"}},
    };
    for (const Case &c : cases) {
        QueryRequest request;
        ASSERT_EQ(Database::OK, Query(request, c.view, c.mask, c.values)) << c.view;
        EXPECT_EQ(c.names, Texts(request, 0)) << "view " << c.view;
    }
}

// Counts the transactions a connection opens: each statement begun outside an
// explicit transaction is one of its own (the file locked, its header read).
class TransactionCounter {
public:
    // SQLite is given the address of this object and keeps one trace callback per connection. So
    // the counter must stay where it is while it counts, and a second one on the same connection
    // would replace it.
    explicit TransactionCounter(sqlite3 *db) : m_db(db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Seen, this); }
    ~TransactionCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int Seen(unsigned, void *self, void *, void *)
    {
        auto *counter = static_cast<TransactionCounter *>(self);
        // The autocommit flag is on outside an explicit transaction. BEGIN is traced while it is
        // still on and counts 1; the reads that follow and the COMMIT start with it off and count
        // nothing. Three reads without a BEGIN would count 3.
        if (sqlite3_get_autocommit(counter->m_db))
            ++counter->count;
        return 0;
    }
    sqlite3 *m_db;
};

TEST_F(MusicStoreTest, AQueryReadsTheLibraryInOneTransaction)
{
    struct Case {
        int view;
        std::uint32_t mask;
        std::vector<QueryValue> values;
        int records;
    };
    // Songs of both storages, groups, values gathered over both storages, and a
    // playlist's songs looked up by path in each storage.
    const std::vector<Case> cases = {
        {VID_SONGS_OF_ARTIST, 0x77E, {Str(u"Ann")}, 4},
        {TID_SONG, 0x77E, {}, 7},
        {VID_ALBUMS, FID_SONG_ALBUM, {}, 3},
        {VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, {Str(u"Ann")}, 2},
        {VID_SONGS_INFO_OF_PLAYLIST, 0x77E, {Num(12)}, 3},
    };
    // Mounting comes first: the counter needs an open handle, and statements run while mounting
    // must not be counted.
    ASSERT_TRUE(store->init());
    for (const Case &c : cases) {
        QueryRequest request;
        TransactionCounter transactions(store->volume().get()->Handle());
        ASSERT_EQ(Database::OK, Query(request, c.view, c.mask, c.values)) << c.view;
        EXPECT_EQ(c.records, request.recordCount) << "view " << c.view;
        EXPECT_EQ(1, transactions.count) << "view " << c.view;
    }
}

TEST_F(MusicStoreTest, RefusedRequestsAnswerTheirCodes)
{
    // Has to exist before the first query, or the messages checked below would be missed.
    testsupport::DebugCapture capture;
    QueryRequest request;
    EXPECT_EQ(Database::REFUSED_FIELDS, Query(request, TID_SONG, FID_SONG_ARTIST));
    EXPECT_EQ(Database::REFUSED_FIELDS, Query(request, VID_ARTISTS, FID_SONG_ARTIST | FID_SONG_ALBUM));
    EXPECT_TRUE(capture.Contains(u"AMDB: View_GroupsOfType::checkSortingFields(): Error Field ID:20"));
    EXPECT_EQ(Database::REFUSED_FIELDS, Query(request, VID_ARTISTS, FID_SONG_ALBUM));
    // 0x77E has nine bits set and 0x800 adds a tenth. The message counts nine valid fields of ten
    // asked for, and the one unknown field refuses the whole request.
    EXPECT_EQ(Database::BAD_FIELDS, Query(request, VID_SONGS_OF_ARTIST, 0x77E | 0x800));
    EXPECT_TRUE(capture.Contains(u"AMDB: Valid Fields Count = 9/10"));
    EXPECT_EQ(Database::NOT_FOUND, Query(request, 29, 0x8));
    EXPECT_EQ(0, request.recordCount);
}

TEST_F(MusicStoreTest, PlaylistSongsKeepTheirOrderAndMissingFiles)
{
    QueryRequest request;
    ASSERT_EQ(Database::OK, Query(request, VID_SONGS_INFO_OF_PLAYLIST, 0x77E, {Num(12)}));
    // The title of Gone comes from the playlist entry, which carries a path and a title of its
    // own; an artist has to come from a song table.
    EXPECT_EQ((Names{u"Zulu", u"Gone", u"Mike"}), Texts(request, 2));
    EXPECT_EQ(u"\\gone.ogg", std::u16string(request.records[1][0].text));
    EXPECT_EQ(u"", std::u16string(request.records[1][3].text)) << "no artist for a file in no song table";
    EXPECT_EQ(u"Ann", std::u16string(request.records[0][3].text));

    // A text value compares the playlist id with 0.
    ASSERT_EQ(Database::OK, Query(request, VID_SONGS_OF_PLAYLIST, 0x18, {Str(u"12")}));
    EXPECT_EQ(0, request.recordCount);
    ASSERT_EQ(Database::OK, Query(request, VID_SONGS_OF_PLAYLIST, 0x18, {Num(12)}));
    EXPECT_EQ((Names{u"Zulu", u"Gone", u"Mike"}), Texts(request, 1));
}

TEST_F(MusicStoreTest, AStringBeyondASegmentEndsTheTableNotTheQuery)
{
    {
        auto writer = LibraryWriter::Create(kVolumePath);
        ASSERT_TRUE(writer);
        // The titles sit on both sides of the limit: 503 units are still read, 504 are not.
        ASSERT_TRUE(writer->AddSongs(u"device", {Song(u"\\a.ogg", u"A", u"Aa", u"X", u"G", u"C", 1, u""),
                                                 Song(u"\\b.ogg", u"B", std::u16string(503, u'b'), u"X", u"G", u"C", 1, u""),
                                                 Song(u"\\c.ogg", u"C", std::u16string(504, u'c'), u"X", u"G", u"C", 1, u"")}));
        ASSERT_TRUE(writer->AddSongs(u"Card", {Song(u"\\d.ogg", u"D", u"Dd", u"X", u"G", u"C", 1, u"")}));
    }
    // Leaves the store unmounted, so that Query mounts it again and reads the library just
    // written.
    store->unmount();
    QueryRequest request;
    ASSERT_EQ(Database::OK, Query(request, VID_SONGS_OF_ARTIST, FID_SONG_TITLE | FID_SONG_FILEPATH, {Str(u"X")}));
    // The 504-unit title does not fit a segment: the device table stops there and
    // the card is still read.
    Names paths;
    for (int i = 0; i < request.recordCount; ++i)
        paths.emplace_back(request.records[i][0].text);
    // Sorted here because the test is about which songs are found, not their order. The list lacks
    // c.ogg, while d.ogg from the card is there.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((Names{u"\\a.ogg", u"\\b.ogg", u"\\d.ogg"}), paths);
}

TEST_F(MusicStoreTest, AMissingVolumeFailsEveryQueryAndIsRetried)
{
    std::filesystem::remove(platform::fs::HostPath(kVolumePath));
    QueryRequest request;
    // init and query are called directly, since the Query helper would try to mount by itself.
    EXPECT_FALSE(store->init());
    EXPECT_EQ(Database::NOT_READY, store->query(request));
    EXPECT_EQ(Database::NOT_READY, store->clearTable(TID_NOWPLAYING));
    auto writer = LibraryWriter::Create(kVolumePath);
    writer.reset();
    // The failure isn't remembered: with a new volume in place the same Database mounts, and a
    // query of its now-playing table answers OK.
    EXPECT_TRUE(store->init());
    EXPECT_EQ(Database::OK, Query(request, TID_NOWPLAYING, 0xFE));
}

TEST(SongTablesTest, CardNamesEndWithSemicolons)
{
    using Names = std::vector<std::u16string>;
    // A semicolon ends a name, so A without one gives nothing and A;rest gives just A. A lone
    // semicolon gives one empty name, and of seven names the first five are kept.
    struct Case {
        std::u16string value;
        Names cards;
    };
    // A name of 30 units is kept. One of 31 is dropped, but the reading goes on with the next
    // name.
    const std::u16string name30(30, u'n'), name31(31, u'm');
    for (const Case &c : std::vector<Case>{
             {u"A;B;", {u"A", u"B"}},
             {u"A", {}},
             {u"A;rest", {u"A"}},
             {name31 + u";" + name30 + u";", {name30}},
             {u"1;2;3;4;5;6;7;", {u"1", u"2", u"3", u"4", u"5"}},
             {u";", {u""}},
         })
        EXPECT_EQ(c.cards, SongTables::ParseCardNames(c.value)) << std::string(c.value.begin(), c.value.end());
}

TEST(SongTablesTest, TheEngineValueRenamesTheStoragesAsItChanges)
{
    // This test has no fixture to reset the engine key, so it does so itself.
    ResetEngineKey();
    SetEngineText(u"available_storage_card", u"SD;");
    SongTables tables;
    // Called by hand to read the present value, as the notification is not registered yet. The
    // device comes first in the names, before the cards.
    tables.CallBack_ModifyStorageNames(nullptr, 0);
    EXPECT_EQ((std::vector<std::u16string>{u"device", u"SD"}), tables.names());
    ASSERT_TRUE(tables.registerRegistryNotify());
    SetEngineText(u"available_storage_card", u"SD;USB;");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The change arrives by notification at a time of its own, so the names are polled for up to
    // 10 seconds.
    while (tables.names().size() != 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ((std::vector<std::u16string>{u"device", u"SD", u"USB"}), tables.names());
}

} // namespace
