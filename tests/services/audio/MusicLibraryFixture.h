/*
 * Writes a library volume before each test and hands the tests a store over it. SetUp sets the
 * engine value that names the card, writes the songs of the two storages and two playlists through
 * a LibraryWriter, closes the writer and then makes the Database. Derived fixtures call this SetUp
 * first and build on the store. The titles, counts and orders expected in the tests follow from
 * these rows, so a changed row changes them too.
 */
#pragma once
// A small music library on the device and one storage card, with one album on
// both, album-less songs, a typed song and a playlist with a missing file; and a
// store of its own over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineKeyFixture.h"
#include "services/audio/store/Database.h"
#include "services/audio/store/LibraryWriter.h"

namespace audiotest {

using namespace Trelin::Services::AudioManager::amdb;

// Most arguments are strings, so a swapped album and title still compiles; the album comes before
// the title here.
inline SongEntry Song(std::u16string path, std::u16string album, std::u16string title, std::u16string artist,
                      std::u16string genre, std::u16string composer, int track, std::u16string art, int type = 0)
{
    SongEntry s;
    s.filePath = std::move(path);
    s.album = std::move(album);
    s.title = std::move(title);
    s.artist = std::move(artist);
    s.genre = std::move(genre);
    s.composer = std::move(composer);
    s.track = track;
    s.albumArt = std::move(art);
    s.type = type;
    return s;
}

class MusicLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineKey();
        // The semicolon ends the name; without it the card would be dropped. The name has to match
        // the storage given to AddSongs below.
        SetEngineText(u"available_storage_card", u"Card;");
        auto writer = LibraryWriter::Create(kVolumePath);
        ASSERT_TRUE(writer);
        // Zulu is track 1 and Alpha track 2, so sorting by track and sorting by title give
        // different lists.
        ASSERT_TRUE(writer->AddSongs(u"device",
                                     {Song(u"\\My Music\\a1.ogg", u"Blue", u"Alpha", u"Ann", u"Jazz", u"Cole", 2, u"\\art\\blue.jpg"),
                                      Song(u"\\My Music\\a2.ogg", u"Blue", u"Zulu", u"Ann", u"Jazz", u"Cole", 1, u"\\art\\blue.jpg"),
                                      Song(u"\\My Music\\b1.ogg", u"", u"Mike", u"Bob", u"Rock", u"Dan", 0, u""),
                                      Song(u"\\My Music\\b2.ogg", u"", u"Echo", u"Bob", u"Rock", u"Dan", 0, u""),
                                      Song(u"\\My Music\\c1.ogg", u"Cold", u"Kilo", u"Ann", u"Rock", u"Dan", 1, u"\\art\\cold.jpg", 49)}));
        ASSERT_TRUE(writer->AddSongs(u"Card",
                                     {Song(u"\\Storage Card\\My Music\\a3.ogg", u"Blue", u"Bravo", u"Ann", u"Jazz", u"Cole", 3, u"\\art\\blue.jpg"),
                                      Song(u"\\Storage Card\\My Music\\d1.ogg", u"Dune", u"Lima", u"Cat", u"Jazz", u"Cole", 1, u"")}));
        PlaylistEntry mix;
        mix.name = u"Mix";
        mix.id = 12;
        mix.songs = {{u"\\My Music\\a2.ogg", u"Zulu"}, {u"\\gone.ogg", u"Gone"}, {u"\\My Music\\b1.ogg", u"Mike"}};
        ASSERT_TRUE(writer->AddPlaylist(mix));
        PlaylistEntry player;
        player.name = u"Alarm";
        player.id = 3;
        player.type = 1;
        player.filePath = u"\\My Music\\alarm.wpl";
        ASSERT_TRUE(writer->AddPlaylist(player));
        writer.reset();
        store = std::make_unique<Database>();
    }

    // The titles of a query's records (the title in the given slot).
    static std::vector<std::u16string> Texts(const QueryRequest &request, int slot)
    {
        // A slot counts the requested fields, not the field ids: with path, album and title asked
        // for, the title is slot 2.
        std::vector<std::u16string> texts;
        for (int i = 0; i < request.recordCount; ++i)
            texts.emplace_back(request.records[i][slot].text);
        return texts;
    }

    std::unique_ptr<Database> store;
};

} // namespace audiotest
