// The script module "audio_manager_svc" from Lua: its constants, the process's
// player with its read-only and writable attributes and its events, settings
// and browse history, library queries and records, and the errors scripts see.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/LuaStateRecord.h"
#include "services/audio/MusicConfig.h"
#include "tests/services/audio/EngineKeyFixture.h"
#include "tests/services/audio/MusicLibraryFixture.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace audiotest;
using testsupport::CoreScriptState;

// The player is the process's and lives to its end: so does the dispatcher it posts to.
TestUiDispatcher &Ui()
{
    // Created on first use and never deleted, so no destructor runs at exit while the player may
    // still post to it.
    static TestUiDispatcher *ui = new TestUiDispatcher;
    return *ui;
}

// The suite fills the volume once, and each test gets a Lua state of its own. The player, the
// engine's values and the configuration carry over from test to test, so a test must set what it
// checks.
class AudioManagerModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This first call to Ui() creates the dispatcher, so it exists before any fixture
        // constructor asks for the player.
        ASSERT_TRUE(Ui().IsRegistered());
        ResetEngineKey();
        SetEngineText(u"available_storage_card", u"Card;");
        auto writer = LibraryWriter::Create(kVolumePath);
        ASSERT_TRUE(writer);
        // The number near the end of each record decides the expected order: Zulu (1), Alpha (2),
        // then Bravo (3) from the card. That differs from both the order of insertion and the
        // alphabet, so an unsorted result fails. Bob's song must stay out of the queries for Ann.
        ASSERT_TRUE(writer->AddSongs(u"device",
                                     {Song(u"\\My Music\\a1.ogg", u"Blue", u"Alpha", u"Ann", u"Jazz", u"Cole", 2, u"\\art\\blue.jpg"),
                                      Song(u"\\My Music\\a2.ogg", u"Blue", u"Zulu", u"Ann", u"Jazz", u"Cole", 1, u"\\art\\blue.jpg"),
                                      Song(u"\\My Music\\b1.ogg", u"", u"Mike", u"Bob", u"Rock", u"Dan", 0, u"")}));
        // Ann's third song lies on the card, so a query for her has to join the songs of both
        // storages.
        ASSERT_TRUE(writer->AddSongs(u"Card", {Song(u"\\Storage Card\\My Music\\a3.ogg", u"Blue", u"Bravo", u"Ann",
                                                    u"Jazz", u"Cole", 3, u"\\art\\blue.jpg")}));
        PlaylistEntry mix;
        mix.name = u"Mix";
        // Scripts see this id as the text "ID12", both in a playlist's UID and in the argument of
        // EditPlaylist.
        mix.id = 12;
        mix.songs = {{u"\\My Music\\a2.ogg", u"Zulu"}};
        ASSERT_TRUE(writer->AddPlaylist(mix));
    }

    AudioManagerModuleTest()
    {
        // State and record are tied together before the module loads, so whatever script code runs
        // from here on finds the record in place.
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        // Require and Run return the error text, and empty text means success. A constructor
        // cannot use ASSERT_ macros, which return from the function, so these are EXPECT_.
        EXPECT_EQ(s.Require("audio_manager_svc"), "");
        EXPECT_EQ(s.Run("player = MusicPlayer_Instance()"), "");
    }

    std::string Eval(const std::string &expression) { return s.Eval(expression); }

    CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(AudioManagerModuleTest, ConstantsArePlainNumbers)
{
    // Eval gives a value as text, so each constant is compared in the form a script would print.
    const std::pair<const char *, const char *> cases[] = {
        {"MP_STATUS_READY", "7"},          {"CONFIG_STRING_SETTINGS_MAX", "18"},
        {"MP_REPEAT_ONE", "2"},            {"VID_SONGS_INFO_OF_PLAYLIST", "28"},
        {"FID_SONG_ALBUM_ART", "1024"},    {"FID_NOWPLAYING_ALBUM_ART", "128"},
        {"SONG_STATUS_DRM_INVALID", "256"}, {"TYPE_ALBUM", "3"},
        {"CONFIG_ASSIGN_PLAYMEDIA_PATH", "17"}, {"TID_PLAYLISTSONGS", "4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

TEST_F(AudioManagerModuleTest, PlayerIsOneAndItsReadOnlyAttributesRefuseWrites)
{
    // swig_equals compares the native objects behind two script values, so it holds even if each
    // call wraps the player anew.
    EXPECT_EQ(Eval("swig_equals(player, MusicPlayer_Instance())"), "true");
    // The event is in this list too: scripts connect handlers to it but cannot replace it.
    for (const char *attribute : {"Status", "CurTrackDuration", "CurTrackPosition", "onPositionChange"})
        EXPECT_NE(s.Run(std::string("player.") + attribute + " = 1").find("This variable is immutable"),
                  std::string::npos)
            << attribute;

    // Writable attributes run their setters: engine commands.
    EXPECT_EQ(s.Run("player.Shuffle = true"), "");
    // Only the low 16 bits of the command word are compared; the bits above them are masked off.
    EXPECT_EQ(10u, Engine(u"command") & 0xFFFF);
    EXPECT_EQ(1u, Engine(u"command_value"));
    // The fraction is cut off, not rounded: 3.9 must reach the engine as 3, not 4.
    EXPECT_EQ(s.Run("player.CurTrackIndex = 3.9"), "");
    EXPECT_EQ(18u, Engine(u"command") & 0xFFFF);
    EXPECT_EQ(3u, Engine(u"command_value"));
    // The "ID" prefix is dropped and the number after it, 12, goes out as the command's value.
    EXPECT_EQ(s.Run("player:EditPlaylist('ID12')"), "");
    EXPECT_EQ(20u, Engine(u"command") & 0xFFFF);
    EXPECT_EQ(12u, Engine(u"command_value"));

    // Live readers.
    SetEngine(u"setting", 68);
    SetEngine(u"duration", 245);
    // The single setting value 68 yields both Repeat 2 and shuffle on. The next test sends 66,
    // which reads as repeat 1 and shuffle off.
    EXPECT_EQ(Eval("player.Repeat"), "2");
    EXPECT_EQ(Eval("player:GetShuffle()"), "true");
    EXPECT_EQ(Eval("player.CurTrackDuration"), "245");
}

TEST_F(AudioManagerModuleTest, EngineChangesReachScriptHandlers)
{
    // The handlers are globals because disconnect below needs the same function values that were
    // connected.
    ASSERT_EQ(s.Run(R"(
        seen = {}
        onPosition = function(position, remaining, fraction)
            seen.position = position .. ' ' .. remaining .. ' ' .. fraction end
        onSetting = function(repeatMode, shuffle) seen.setting = repeatMode .. ' ' .. tostring(shuffle) end
        player.onPositionChange:connect(onPosition)
        player.onSettingChange:connect(onSetting))"),
              "");
    // With a duration of 200 and a position of 75, the handler gets 1:15 played, 200 - 75 = 125 or
    // -2:05 remaining, and the fraction 75 / 200 = 0.375.
    SetEngine(u"duration", 200);
    SetEngine(u"position", 75);
    SetEngine(u"setting", 66);
    // A change an earlier test made may still be on its way and reach the handlers
    // first: wait for the last one made here, as events keep their order.
    const bool seen = Ui().RunUntil(
        [&] { return Eval("seen.position") == "1:15 -2:05 0.375" && Eval("seen.setting") == "1 false"; });
    // The player outlives this state: its handlers go with it.
    EXPECT_EQ(s.Run("player.onPositionChange:disconnect(onPosition); player.onSettingChange:disconnect(onSetting)"), "");
    // Checked only after the handlers are disconnected: ASSERT_TRUE returns at once, and a timeout
    // would otherwise leave the player holding handlers of a closed state.
    ASSERT_TRUE(seen);
    EXPECT_EQ(Eval("seen.position"), "1:15 -2:05 0.375");
    EXPECT_EQ(Eval("seen.setting"), "1 false");
}

TEST_F(AudioManagerModuleTest, WrongObjectsAndNativeFailuresBecomeScriptErrors)
{
    // Argument numbers count the object before a colon as 1, so the nil in player:GetCurInfo(nil)
    // is argument 2. Setting 18 equals CONFIG_STRING_SETTINGS_MAX, the first index out of range.
    const std::pair<const char *, const char *> cases[] = {
        {"player:GetCurInfo(nil)", "Invalid argument 2"},
        {"player.GetStatus(MusicInfo())", "Invalid argument 1"},
        {"player:Database():SelectTreeGroup(6, 0, MusicInfo(), nil)", "Invalid argument 4"},
        {"MusicBrowseStack_Instance():Push(nil)", "Invalid argument 2"},
        {"MusicHelper_IntDevide(4, 0)", "IntDevide"},
        {"MusicConfig_Instance():GetSetting(18)", "GetSetting"},
        {"MusicHelper_GetStringWidth(nil, 'x')", "Invalid argument 1"},
        {"player:Database():SelectGroup(VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, nil)", "parameter error."},
    };
    // The second Run, in the message, is evaluated only when the check has failed.
    for (const auto &c : cases)
        EXPECT_NE(s.Run(c.first).find(c.second), std::string::npos) << c.first << ": " << s.Run(c.first);
}

TEST_F(AudioManagerModuleTest, SettingsBrowseHistoryAndHelpers)
{
    // The index 14.7 is cut to 14 on writing and on reading, so both reads below find the same
    // setting.
    EXPECT_EQ(s.Run("config = MusicConfig_Instance(); config:SetSetting(14.7, 'five')"), "");
    EXPECT_EQ(Eval("config:GetSetting(14)"), "five");
    EXPECT_EQ(Eval("config:GetSetting(14.7)"), "five");

    // Clear comes first because the stack is a shared instance that may hold earlier entries. The
    // collection at the end drops the script's own values, so the entries must live on in the
    // stack.
    ASSERT_EQ(s.Run(R"(
        stack = MusicBrowseStack_Instance()
        stack:Clear()
        for _, v in ipairs({'artists', 'Ann'}) do
            local d = MusicBrowseStackData(); d.Value = v; d.Title = 'T' .. v; stack:Push(d)
        end
        collectgarbage())"),
              "");
    EXPECT_EQ(Eval("stack:Serialize()"), "artists|Ann");
    EXPECT_EQ(Eval("stack:Peek().Title"), "TAnn");
    EXPECT_EQ(Eval("stack:Pop().Value"), "Ann");
    EXPECT_EQ(Eval("stack.empty"), "false");
    EXPECT_NE(s.Run("stack.empty = true").find("This variable is immutable"), std::string::npos);
    // This pops the last entry, "artists"; Peek on the empty stack then gives nil and no error.
    EXPECT_EQ(Eval("(function() stack:Pop() return stack:Peek() end)()"), "nil");

    // The division cuts towards zero: -7 / 2 gives -3, where rounding down would give -4. LogicAnd
    // works on bits: 110 and 011 leave 010, which is 2. The file's backslash is escaped twice,
    // once for C++ and once for Lua.
    const std::pair<const char *, const char *> cases[] = {
        {"MusicHelper_FormatTime(75)", "1:15"},
        {"MusicHelper_IntDevide(-7, 2)", "-3"},
        {"MusicHelper_LogicAnd(6, 3)", "2"},
        {"MusicHelper_Random(0)", "0"},
        {"MusicHelper_FileExists('\\\\no such file')", "false"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

TEST_F(AudioManagerModuleTest, LibraryQueriesHandOutRecordsAndCountedResults)
{
    ASSERT_EQ(s.Run(R"(
        db = MusicDatabase()
        where = MusicWhereConditions()
        where:AddCondition('Ann')
        selected = db:Select(VID_SONGS_OF_ARTIST, where)
        songs = db.CurMusicList
        db = nil
        collectgarbage())"),
              "");
    EXPECT_EQ(Eval("selected"), "true");
    // The result keeps its records after the database is gone.
    EXPECT_EQ(Eval("songs:GetItem(0).Album"), "Blue");
    EXPECT_EQ(Eval("swig_type(songs)"), "Trelin::database::IQueryResult<Trelin::database::MusicInfo > *");
    // An index past the end gives nil, which the loop below relies on to skip the places after the
    // last song.
    EXPECT_EQ(Eval("songs:GetItem(99)"), "nil");
    EXPECT_EQ(Eval("songs:GetItem(0).Title .. songs:GetItem(1).Title .. songs:GetItem(2).Title"), "ZuluAlphaBravo");
    // The condition is added to the one already in "where", so the query now takes the artist
    // 'Ann' and the album 'Blue', in that order.
    ASSERT_EQ(s.Run(R"(
        where:AddCondition('Blue')
        local r = MusicDatabase():GetList(VID_SONGS_OF_ARTIST_ALBUM, where)
        album = {}
        for i = 0, 9 do local m = r:GetItem(i) if m then album[#album + 1] = m.Title end end)"),
              "");
    EXPECT_EQ(Eval("table.concat(album, ' ')"), "Zulu Alpha Bravo");

    ASSERT_EQ(s.Run("lists = MusicDatabase().AllPlaylists"), "");
    EXPECT_EQ(Eval("lists:GetItem(0).Name .. ' ' .. lists:GetItem(0).UID"), "Mix ID12");

    // Records made by scripts.
    EXPECT_EQ(Eval("(function() local m = MusicInfo(); m.Title = 'x'; m:SetState(3) return m:GetTitle() .. m.State end)()"),
              "x3");
    // A missing parent reaches the script as nil, not as an object wrapped around a null pointer.
    EXPECT_EQ(Eval("MusicTreeInfo().Parent"), "nil");
    EXPECT_EQ(Eval("MusicPropertyInfo().Filename"), "");
    EXPECT_NE(s.Run("MusicPropertyInfo().Title = 'x'").find("This variable is immutable"), std::string::npos);
    // This is a plain function, so counting starts at its first parameter: the error names the
    // second nil, not the first.
    EXPECT_NE(s.Run("LibraryGeneratorMusicInfo(nil, nil, 'lib', 1)").find("Invalid argument 2"), std::string::npos);
}

} // namespace
