// The player: engine value changes become events on the UI thread with the texts
// the pages show; requests become engine commands.
#include <gtest/gtest.h>

#include "EngineKeyFixture.h"
#include "MusicLibraryFixture.h"
#include "services/audio/MusicPlayer.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ReplacedDispatcher.h"

namespace {

using namespace audiotest;
using namespace Trelin::Services::AudioManager;

TEST(MusicPlayerPositionTest, PositionTexts)
{
    struct Case {
        std::uint32_t position, duration;
        std::u16string text, remaining;
        double fraction;
    };
    // At 75 of 200 seconds 125 remain, hence -2:05, and 75 / 200 is 0.375. A position past the
    // duration gives empty texts, and a duration of 0 gives the fraction 0 instead of a division
    // by zero.
    for (const Case &c : {Case{75, 200, u"1:15", u"-2:05", 0.375}, Case{201, 200, u"", u"", 0},
                          Case{0, 0, u"0:00", u"-0:00", 0}, Case{200, 200, u"3:20", u"-0:00", 1}}) {
        const MusicPlayer::PositionTexts texts = MusicPlayer::FormatPosition(c.position, c.duration);
        EXPECT_EQ(c.text, texts.position) << c.position;
        EXPECT_EQ(c.remaining, texts.remaining) << c.position;
        EXPECT_DOUBLE_EQ(c.fraction, texts.fraction) << c.position;
    }
}

class MusicPlayerTest : public MusicLibraryFixture {
protected:
    // The dispatcher has to be registered before the player takes its handle. The check of the
    // watch count stops the test here if a watch is missing; later it would show as an event that
    // doesn't come.
    void SetUp() override
    {
        MusicLibraryFixture::SetUp();
        ASSERT_TRUE(ui.IsRegistered());
        player = std::make_unique<MusicPlayer>(client, *store, ui.Get().GetHandle());
        ASSERT_EQ(MusicPlayer::kWatchCount, player->WatchedCount());
    }
    void TearDown() override { player.reset(); }

    TestUiDispatcher ui;
    AcAM client;
    std::unique_ptr<MusicPlayer> player;
};

// Keeps what each event brought, in order of arrival. The texts are copied, so they can be read
// after the handler returns.
struct Recorder {
    std::vector<std::int32_t> statuses;
    std::vector<std::pair<std::u16string, std::u16string>> positions;
    std::vector<double> fractions;
    std::vector<std::pair<std::u16string, std::uint32_t>> durations;
    std::vector<std::pair<std::int32_t, bool>> settings;
    std::vector<std::u16string> messages;
    int lists = 0;
    void Status(std::int32_t s) { statuses.push_back(s); }
    void Position(Bstrlib::BString p, Bstrlib::BString r, double f)
    {
        positions.emplace_back(p.view(), r.view());
        fractions.push_back(f);
    }
    void Duration(Bstrlib::BString t, std::uint32_t d) { durations.emplace_back(t.view(), d); }
    void Setting(std::int32_t repeat, bool shuffle) { settings.emplace_back(repeat, shuffle); }
    void Message(Bstrlib::BString m) { messages.emplace_back(m.view()); }
    void List() { ++lists; }
};

TEST_F(MusicPlayerTest, EngineChangesArriveAsEventsOnTheUiThread)
{
    Recorder r;
    player->onPlayStatusChange.Connect(&r, &Recorder::Status);
    player->onPositionChange.Connect(&r, &Recorder::Position);
    player->onDurationChange.Connect(&r, &Recorder::Duration);
    player->onSettingChange.Connect(&r, &Recorder::Setting);
    player->onMessageStr.Connect(&r, &Recorder::Message);
    player->onListChange.Connect(&r, &Recorder::List);

    // The duration goes in first because the remaining time and the fraction of the position event
    // are worked out from it: 200 - 75 = 125, or 2:05. The duration event shows the full 200
    // seconds as -3:20.
    SetEngine(u"duration", 200);
    SetEngine(u"position", 75);
    ASSERT_TRUE(ui.RunUntil([&] { return !r.positions.empty() && !r.durations.empty(); }));
    EXPECT_EQ((std::pair<std::u16string, std::u16string>{u"1:15", u"-2:05"}), r.positions[0]);
    EXPECT_DOUBLE_EQ(0.375, r.fractions[0]);
    EXPECT_EQ((std::pair<std::u16string, std::uint32_t>{u"-3:20", 200}), r.durations[0]);

    // One number carries both settings: 66 arrives as repeat on without shuffle, 68 as repeat one
    // with shuffle. Waiting for the first event before the second write keeps the two apart.
    SetEngine(u"setting", 66);
    ASSERT_TRUE(ui.RunUntil([&] { return r.settings.size() == 1; }));
    SetEngine(u"setting", 68);
    ASSERT_TRUE(ui.RunUntil([&] { return r.settings.size() == 2; }));
    EXPECT_EQ((std::pair<std::int32_t, bool>{MP_REPEAT_ON, false}), r.settings[0]);
    EXPECT_EQ((std::pair<std::int32_t, bool>{MP_REPEAT_ONE, true}), r.settings[1]);
    EXPECT_TRUE(player->Database().GetShuffle());

    // An empty message fires nothing; the next one does, and alone.
    SetEngineText(u"Message_String", u"");
    SetEngineText(u"Message_String", u"Card removed");
    SetEngine(u"Media_update_tickcount", 5);
    ASSERT_TRUE(ui.RunUntil([&] { return !r.messages.empty() && r.lists == 1; }));
    EXPECT_EQ((std::vector<std::u16string>{u"Card removed"}), r.messages);

    // Status 0 and 9 change nothing; 2 is ready; 7 unhooks.
    client.SetHooked(true);
    SetEngine(u"status", 0);
    SetEngine(u"status", 9);
    SetEngine(u"status", ENGINE_READY);
    SetEngine(u"status", ENGINE_CLOSED);
    // Four writes give two events. The wait counts those two, and the exact list then shows that 0
    // and 9 brought none.
    ASSERT_TRUE(ui.RunUntil([&] { return r.statuses.size() == 2; }));
    EXPECT_EQ((std::vector<std::int32_t>{MP_STATUS_READY, MP_STATUS_CLOSE}), r.statuses);
    EXPECT_FALSE(client.IsHooked());
    EXPECT_EQ(MP_STATUS_CLOSE, player->GetStatus());
}

TEST_F(MusicPlayerTest, PostedEventsDoNotOutliveThePlayer)
{
    Recorder r;
    player->onPositionChange.Connect(&r, &Recorder::Position);
    // Read before the write, so that a higher count afterwards means that the change was queued.
    const std::size_t before = ui.Wakes();
    SetEngine(u"position", 3);
    // Wait until the change is queued, then drop the player before it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ui.Wakes() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GT(ui.Wakes(), before);
    // The event is queued but hasn't run, since nothing here processes the dispatcher before this
    // line. Processing it after the player's end must not call the recorder.
    player.reset();
    ui.Get().ProcessAll();
    EXPECT_TRUE(r.positions.empty());
}

// The player may outlive the dispatcher it was made with: an engine change that
// comes later, and the player's own end, reach no dispatcher made in its place.
TEST_F(MusicPlayerTest, NothingReachesADispatcherMadeWhereItsOwnWas)
{
    // The player made here takes its handle from a dispatcher that is replaced while the player
    // lives; the fixture's own player stays with ui.
    ReplacedDispatcher dispatchers;
    auto late = std::make_unique<MusicPlayer>(client, *store, dispatchers.Get().GetHandle());
    dispatchers.Replace();
    // The next dispatcher hands out the same ids: an entry of the id the player
    // took must not be cancelled by the player's end.
    constexpr int kIds = 16;
    int ran = 0;
    // Sixteen entries with ids 0 to 15 cover the low ids a new dispatcher hands out. If the
    // player's end cancelled its old id here, fewer than 16 would run.
    for (std::uint32_t id = 0; id < kIds; ++id)
        dispatchers.Get().Post(id, [&] { ++ran; });
    const std::uint32_t position = 3;
    // The change is handed over directly as raw bytes, so it comes after the replacement for
    // certain, with no registry watch to wait for.
    late->OnEngineValueChanged(1, reinterpret_cast<const std::uint8_t *>(&position), sizeof position);
    late.reset();
    EXPECT_EQ(dispatchers.PostsReachingTheNextOne(), kIds) << "the player posted to the next dispatcher";
    dispatchers.Get().ProcessAll();
    EXPECT_EQ(ran, kIds) << "the player cancelled an entry of the next dispatcher";
}

TEST_F(MusicPlayerTest, RequestsBecomeEngineCommands)
{
    struct Case {
        std::function<void()> request;
        std::uint32_t id;
        std::uint32_t value;
    };
    const std::vector<Case> cases = {
        {[&] { player->EditPlaylist(u"ID12"); }, 20, 12},
        {[&] { player->DeletePlaylist(u"12"); }, 23, 0},
        {[&] { player->RenamePlaylist(u"I"); }, 22, 0},
        {[&] { player->SetTimePos(95); }, 17, 95},
        {[&] { player->SetCurTrackIndex(4); }, 18, 4},
        {[&] { player->SetRepeat(MP_REPEAT_ON); }, 11, 1},
        {[&] { player->ReloadListPlay(2); }, 28, 2},
    };
    for (const Case &c : cases) {
        c.request();
        // The command is read right after the request, with no waiting. Just its low 16 bits are
        // compared with the id.
        EXPECT_EQ(c.id, Engine(u"command") & 0xFFFF);
        EXPECT_EQ(c.value, Engine(u"command_value")) << c.id;
    }
}

TEST_F(MusicPlayerTest, ShuffleOnShufflesFromTheEngineSongAndOffRestoresTheOrder)
{
    ASSERT_TRUE(player->Database().Select(TID_SONG, nullptr));
    // Set before the shuffle, because SetShuffle takes the song to play first from the engine's
    // index. In the list by title, 4 is Lima, and its entry in the play order becomes 0.
    SetEngine(u"nowplaying_index", 4);
    player->SetShuffle(true);
    EXPECT_EQ(10u, Engine(u"command") & 0xFFFF);
    EXPECT_EQ(1u, Engine(u"command_value"));
    EXPECT_EQ(0, player->Database().PlayOrder()[4]);
    player->SetShuffle(false);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}), player->Database().PlayOrder());
    EXPECT_EQ(0u, Engine(u"command_value"));
}

TEST_F(MusicPlayerTest, CurrentSongInformation)
{
    ASSERT_TRUE(player->Database().Select(TID_SONG, nullptr));
    SetEngine(u"nowplaying_index", 1);
    SetEngine(u"duration", 245);
    MusicPropertyInfo info;
    ASSERT_TRUE(player->GetCurInfo(&info));
    EXPECT_EQ(u"Bravo", std::u16string(info.Title.view()));
    // 245 seconds are 4 * 60 + 5. The minutes have two digits here, unlike in the position texts.
    EXPECT_EQ(u"04:05", std::u16string(info.Length.view()));
    EXPECT_EQ(u"a3.ogg", std::u16string(info.GetFilename().view()));
    EXPECT_EQ(u"Jazz", std::u16string(info.Genre.view()));
    // The list has 7 songs, so 70 is out of range: GetCurInfo answers false and GetSongTitle an
    // empty text.
    SetEngine(u"nowplaying_index", 70);
    EXPECT_FALSE(player->GetCurInfo(&info));
    EXPECT_EQ(u"", std::u16string(player->GetSongTitle(70).view()));
    EXPECT_EQ(u"Kilo", std::u16string(player->GetSongTitle(3).view()));
}

} // namespace
