// The music pages' queries: current list, groups and tree, the play order and
// shuffling, the now-playing round trip and the album-art runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "MusicLibraryFixture.h"
#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "services/audio/MusicDatabase.h"

namespace {

using namespace audiotest;
using Trelin::database::MusicDatabase;
using Trelin::database::MusicInfo;
using Trelin::database::MusicTreeInfo;
using Trelin::database::MusicWhereConditions;
using Names = std::vector<std::u16string>;

// Copies each title into a string of its own, so the names can still be compared after the
// database has replaced the list. The result needs just GetCount and GetItem with a Title, so
// music, group, tree and album-art lists share it.
template <class Result>
Names Titles(const Result &result)
{
    Names titles;
    for (int i = 0; i < result->GetCount(); ++i)
        titles.emplace_back(result->GetItem(i)->Title.view());
    return titles;
}

// The texts go in by position and the view decides what each one means: an artist and album view
// takes the artist first, a genre, artist and album view the genre first.
MusicWhereConditions Conditions(std::initializer_list<const char16_t *> texts)
{
    MusicWhereConditions conditions;
    for (const char16_t *text : texts)
        conditions.AddCondition(text);
    return conditions;
}

class MusicDatabaseTest : public MusicLibraryFixture {
protected:
    // The base class has to run first, since it makes the store that the database is built on.
    void SetUp() override
    {
        MusicLibraryFixture::SetUp();
        database = std::make_unique<MusicDatabase>(*store);
    }
    std::unique_ptr<MusicDatabase> database;
};

TEST_F(MusicDatabaseTest, SelectReplacesTheListAndChecksItsConditions)
{
    const auto ann = Conditions({u"Ann"});
    ASSERT_TRUE(database->Select(VID_SONGS_OF_ARTIST, &ann));
    EXPECT_EQ((Names{u"Zulu", u"Alpha", u"Bravo", u"Kilo"}), Titles(database->GetCurMusicList()));
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3}), database->PlayOrder());

    const auto two = Conditions({u"Ann", u"Blue"});
    try {
        database->Select(VID_SONGS_OF_ARTIST, &two);
        FAIL() << "two conditions for one value";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ("parameter error.", error.what());
    }
    EXPECT_EQ(4, database->GetListCount()) << "a refused select leaves the list";
    // The same wrong number of conditions throws in Select but gives an empty list from GetList.
    EXPECT_EQ(0, database->GetList(VID_SONGS_OF_ARTIST, &two)->GetCount());

    // The two- and three-value views read their conditions.
    EXPECT_EQ((Names{u"Zulu", u"Alpha", u"Bravo"}), Titles(database->GetList(VID_SONGS_OF_ARTIST_ALBUM, &two)));
    const auto three = Conditions({u"Jazz", u"Ann", u"Blue"});
    EXPECT_EQ(3, database->GetList(VID_SONGS_OF_GENRE_ARTIST_ALBUM, &three)->GetCount());

    MusicWhereConditions playlist = Conditions({u"ID12"});
    // The playlist id goes in as the text ID12, while the store compares the id as the number 12.
    // Gone is listed in its place although no storage has the file.
    ASSERT_TRUE(database->Select(VID_SONGS_INFO_OF_PLAYLIST, &playlist));
    EXPECT_EQ((Names{u"Zulu", u"Gone", u"Mike"}), Titles(database->GetCurMusicList()));
}

TEST_F(MusicDatabaseTest, GroupsAndTheGroupTree)
{
    const auto ann = Conditions({u"Ann"});
    ASSERT_TRUE(database->SelectGroup(VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, &ann));
    EXPECT_EQ((Names{u"Blue", u"Cold"}), Titles(database->GetCurGroupList()));
    EXPECT_THROW(database->SelectGroup(VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, nullptr), std::runtime_error);

    MusicWhereConditions genres;
    genres.AddIntCondition(VID_GENRES);
    ASSERT_TRUE(database->SelectTreeGroup(VID_GENRES, FID_SONG_GENRE, &genres, nullptr));
    auto tree = database->GetCurTreeGroupList();
    ASSERT_EQ((Names{u"Jazz", u"Rock"}), Titles(tree));
    // The tree list hands out const nodes, but SelectTreeGroup takes one it can change. The same
    // node is passed again further down to collapse it, so it has to stay valid while the current
    // list is rebuilt in between.
    auto *jazz = const_cast<MusicTreeInfo *>(tree->GetItem(0));
    ASSERT_TRUE(database->SelectTreeGroup(VID_GENRES, FID_SONG_GENRE, &genres, jazz));
    // The children of the expanded genre are put in behind it: two fixed entries, then its
    // artists. Ann is therefore item 3, and Rock moves from item 1 to item 5.
    EXPECT_EQ((Names{u"Jazz", u"AllSongs", u"Albums", u"Ann", u"Cat", u"Rock"}), Titles(database->GetCurTreeGroupList()));
    EXPECT_EQ(MusicTreeInfo::TYPE_ARTIST, database->GetCurTreeGroupList()->GetItem(3)->Type);

    // Expanding an artist under the genre lists that artist's albums in the genre.
    genres.AddCondition(u"Jazz");
    auto *annNode = const_cast<MusicTreeInfo *>(database->GetCurTreeGroupList()->GetItem(3));
    ASSERT_TRUE(database->SelectTreeGroup(VID_ALBUMS_OF_GENRE_ARTIST, FID_SONG_ALBUM, &genres, annNode));
    EXPECT_EQ(0, annNode->children.size()) << "the level-1 query runs with one value only";

    ASSERT_TRUE(database->SelectTreeGroup(VID_GENRES, FID_SONG_GENRE, &genres, jazz));
    EXPECT_EQ((Names{u"Jazz", u"Rock"}), Titles(database->GetCurTreeGroupList())) << "a second expand collapses";
    EXPECT_FALSE(database->SelectTreeGroup(VID_GENRES, FID_SONG_GENRE, nullptr, nullptr));
}

TEST_F(MusicDatabaseTest, TheAlbumsListInUtf16OrderAndFollowTheEnginesWrites)
{
    // Albums the engine adds while the page is open, as it adds them: the list shows
    // them at the next query, in UTF-16 order, where a surrogate pair comes before
    // U+FF21 (SQLite's UTF-8 order puts it after).
    const TableSpec &groups = store->tables().groups;
    // Each call mounts the volume anew and lets go of table and volume on return, before the next
    // query runs. A failing ASSERT in here leaves just the lambda, not the test.
    auto addAlbums = [&](const Names &names) {
        std::uint32_t error = 1;
        auto engine = platform::cedb::CeVolume::Mount(kVolumePath, error);
        ASSERT_TRUE(engine) << error;
        auto table = engine->OpenDatabase(groups.name(), groups.sortSpec(0), error);
        ASSERT_TRUE(table) << error;
        for (const std::u16string &name : names) {
            platform::cedb::PropValue type{groups.getEDBPropertyID(FID_GROUP_TYPE), true, 0, {}};
            platform::cedb::PropValue text{groups.getEDBPropertyID(FID_GROUP_NAME), true, 0, name};
            ASSERT_NE(0u, table->WriteRecordProps(0, {type, text}));
        }
    };
    const MusicWhereConditions none;
    ASSERT_TRUE(database->SelectGroup(VID_ALBUMS, FID_SONG_ALBUM, &none));
    EXPECT_EQ((Names{u"Blue", u"Cold", u"Dune"}), Titles(database->GetCurGroupList()));
    addAlbums({u"\xFF21", u"\xD83D\xDE00", u"blue", u"caf\xE9"});
    ASSERT_TRUE(database->SelectGroup(VID_ALBUMS, FID_SONG_ALBUM, &none));
    // Code units decide: B is 0x42, b is 0x62, the pair starts with 0xD83D and the last name is
    // 0xFF21. In UTF-8 the pair starts with byte F0 and U+FF21 with EF, which would swap the last
    // two. Blue and blue stay two albums, as case counts.
    EXPECT_EQ((Names{u"Blue", u"Cold", u"Dune", u"blue", u"caf\xE9", u"\xD83D\xDE00", u"\xFF21"}),
              Titles(database->GetCurGroupList()));
}

TEST_F(MusicDatabaseTest, ShuffleIsAPermutationWithTheChosenSongFirst)
{
    ASSERT_TRUE(database->Select(TID_SONG, nullptr));
    const int n = database->GetListCount();
    ASSERT_EQ(7, n);
    for (int chosen = 0; chosen < n; ++chosen) {
        ASSERT_TRUE(database->ShuffleNowPlayingList(chosen));
        std::vector<std::int32_t> order = database->PlayOrder();
        // The play order is indexed by list position and holds the turn at which that song plays,
        // so 0 at the chosen index means that it plays first.
        EXPECT_EQ(0, order[static_cast<std::size_t>(chosen)]);
        std::sort(order.begin(), order.end());
        std::vector<std::int32_t> identity(static_cast<std::size_t>(n));
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(identity, order);
    }
    // Two songs: nothing changes, not even the table.
    const auto bob = Conditions({u"Bob"});
    ASSERT_TRUE(database->Select(VID_SONGS_OF_ARTIST, &bob));
    // With two songs the call still succeeds, but the chosen song at index 1 isn't moved to the
    // front.
    EXPECT_TRUE(database->ShuffleNowPlayingList(1));
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), database->PlayOrder());
}

TEST_F(MusicDatabaseTest, NowPlayingRoundTripKeepsSongsAndPlayOrder)
{
    ASSERT_TRUE(database->Select(TID_SONG, nullptr));
    // Nothing else is called to save the list: the shuffle itself leaves songs and play order
    // where a second MusicDatabase over the same store finds them.
    ASSERT_TRUE(database->ShuffleNowPlayingList(3));
    const std::vector<std::int32_t> order = database->PlayOrder();
    const Names titles = Titles(database->GetCurMusicList());

    MusicDatabase reader(*store);
    ASSERT_TRUE(reader.SelectPlayingList());
    EXPECT_EQ(7, reader.GetNowPlayingCount());
    EXPECT_EQ(titles, Titles(reader.GetCurMusicList()));
    EXPECT_EQ(order, reader.PlayOrder());
    const auto song = reader.SongAt(0);
    EXPECT_EQ(u"Blue", std::u16string(song->Album.view()));
    EXPECT_EQ(u"Ann", std::u16string(song->Artist.view()));
    EXPECT_EQ(u"\\art\\blue.jpg", std::u16string(song->ArtPath.view()));
    // Alpha's genre is Jazz in the library, so the empty text shows that the now-playing list
    // doesn't bring the genre back.
    EXPECT_EQ(u"", std::u16string(song->Genre.view()));

    // The columns 0x10 and 0x20 hold the album and the title, in that order.
    QueryRequest request;
    request.viewId = TID_NOWPLAYING;
    request.externalFieldIds = FID_NOWPLAYING_TITLE | FID_NOWPLAYING_ALBUM;
    ASSERT_EQ(Database::OK, store->query(request));
    EXPECT_EQ(u"Blue", std::u16string(request.records[0][0].text));
    EXPECT_EQ(u"Alpha", std::u16string(request.records[0][1].text));

    MusicDatabase empty(*store);
    EXPECT_FALSE(empty.SetPlayingList());
}

TEST_F(MusicDatabaseTest, AlbumArtRunsFollowThePlayOrder)
{
    const auto ann = Conditions({u"Ann"});
    ASSERT_TRUE(database->Select(VID_SONGS_OF_ARTIST, &ann)); // arts: blue, blue, blue, cold
    // A run is a stretch of neighbouring songs with the same art, shown by its first song.
    // GetAlbumArtIndex turns a song's list index into its run: Bravo at 2 falls in run 0, Kilo at
    // 3 in run 1, and 9 is past the list.
    EXPECT_EQ((Names{u"Zulu", u"Kilo"}), Titles(database->GetCurAlbumArtList()));
    EXPECT_EQ(0, database->GetAlbumArtIndex(2));
    EXPECT_EQ(1, database->GetAlbumArtIndex(3));
    EXPECT_EQ(-1, database->GetAlbumArtIndex(9));
    EXPECT_FALSE(database->CheckGroupMusics(0)) << "none of the files exists";
    EXPECT_FALSE(database->CheckGroupMusics(5));

    // A, A, B, A: three runs.
    const auto jazz = Conditions({u"Jazz"});
    ASSERT_TRUE(database->Select(VID_SONGS_OF_GENRE, &jazz)); // Zulu, Alpha, Bravo (blue), Lima (none)
    database->SetShuffleFlag(true);
    // The shuffle is random but the outcome isn't: Lima is put first and has no art, so it forms
    // run 0 alone, and the three songs with the blue art follow in whatever order. The index 3
    // asked for below is still Lima's place in the list, not its turn.
    ASSERT_TRUE(database->ShuffleNowPlayingList(3));
    auto runs = database->GetCurAlbumArtList();
    EXPECT_EQ(u"Lima", std::u16string(runs->GetItem(0)->Title.view())) << "the song that plays first";
    EXPECT_EQ(0, database->GetAlbumArtIndex(3));
}

TEST_F(MusicDatabaseTest, PlaylistsWithTheirIds)
{
    auto playlists = database->GetAllPlaylists();
    ASSERT_EQ(2, playlists->GetCount());
    // Mix was added first, yet Alarm leads, so the order isn't that of adding. The UID is ID
    // followed by the playlist's number, and the type 1 given to Alarm shows up as IsWmp.
    EXPECT_EQ(u"Alarm", std::u16string(playlists->GetItem(0)->Name.view()));
    EXPECT_TRUE(playlists->GetItem(0)->IsWmp);
    EXPECT_EQ(u"ID3", std::u16string(playlists->GetItem(0)->UID.view()));
    EXPECT_EQ(u"\\My Music\\alarm.wpl", std::u16string(playlists->GetItem(0)->PLPath.view()));
    EXPECT_EQ(u"ID12", std::u16string(playlists->GetItem(1)->UID.view()));
}

} // namespace
