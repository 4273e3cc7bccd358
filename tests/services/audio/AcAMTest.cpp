// The engine client: command words and their sequence, the status it starts and
// maps, volume steps, and the music-store client's absence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineKeyFixture.h"
#include "platform/fs/CePath.h"
#include "platform/window/Window.h"
#include "services/audio/AcAM.h"
#include "tests/support/DebugCapture.h"

namespace {

using namespace Trelin::Services::AudioManager;
using namespace audiotest;

// A client of its own for each test, so that the sequence starts at 0.
class AcAMTest : public ::testing::Test {
protected:
    // With the key emptied, Engine gives 0xDEADBEEF for a value until something writes it, which
    // is how the tests tell that nothing was sent.
    void SetUp() override { ResetEngineKey(); }
    AcAM client;
};

TEST_F(AcAMTest, CommandWordsCarryTheSequenceAndWrap)
{
    EXPECT_EQ(0, client.StartPlay()) << "no status is not a state to start from";
    EXPECT_EQ(0xDEADBEEFu, Engine(u"command"));
    SetEngine(u"status", ENGINE_PAUSED);
    EXPECT_EQ(1, client.StartPlay());
    // A command word has the sequence in its high 16 bits and the command in its low 16. The first
    // play is 0 << 16 | 1, the second 1 << 16 | 1 = 65537. The refused StartPlay above used up no
    // sequence number.
    EXPECT_EQ(1u, Engine(u"command"));
    EXPECT_EQ(1, client.StartPlay());
    EXPECT_EQ(65537u, Engine(u"command"));

    client.Writer().SetSequence(65535);
    client.Forward();
    EXPECT_EQ(0xFFFF0005u, Engine(u"command"));
    client.Rewind();
    EXPECT_EQ(7u, Engine(u"command")) << "after 65,536 commands the sequence is 0 again";
}

TEST_F(AcAMTest, StartPlayFollowsTheEngineStatus)
{
    struct Case {
        std::uint32_t status;
        int result;
        std::uint32_t command; // 0xDEADBEEF: nothing sent
    };
    // Ready sends command 2, paused and stopped send 1. Playing succeeds without sending, as there
    // is nothing to start, while the last two states fail without sending.
    for (const Case &c : {Case{ENGINE_READY, 1, 2}, Case{ENGINE_PLAYING, 1, 0xDEADBEEF}, Case{ENGINE_PAUSED, 1, 1},
                          Case{ENGINE_STOPPED, 1, 1}, Case{ENGINE_NOMUSIC, 0, 0xDEADBEEF},
                          Case{ENGINE_SEARCHING, 0, 0xDEADBEEF}}) {
        ResetEngineKey();
        // One client serves all cases, so the sequence is put back to 0; otherwise the second
        // command sent would carry 1 in its high half and not match the bare number.
        client.Writer().SetSequence(0);
        SetEngine(u"status", c.status);
        EXPECT_EQ(c.result, client.StartPlay()) << c.status;
        EXPECT_EQ(c.command, Engine(u"command")) << c.status;
    }
}

TEST_F(AcAMTest, PlayPauseGoesByTheKnownStatus)
{
    // The registry has no status value throughout this test, so PlayPause can only be going by
    // what SetStatus stored. Playing sends 3; stopped sends 1, with sequence 1 by then.
    client.SetStatus(MP_STATUS_READY);
    EXPECT_EQ(0, client.PlayPause());
    EXPECT_EQ(0xDEADBEEFu, Engine(u"command"));
    client.SetStatus(MP_STATUS_PLAYING);
    EXPECT_EQ(1, client.PlayPause());
    EXPECT_EQ(3u, Engine(u"command"));
    client.SetStatus(MP_STATUS_STOPPED);
    EXPECT_EQ(1, client.PlayPause());
    EXPECT_EQ(65537u, Engine(u"command"));
}

TEST_F(AcAMTest, VolumeStepsStayWithinTheScale)
{
    struct Case {
        std::uint32_t volume;
        bool up;
        int result;
        std::uint32_t sent;
    };
    // A step is 5 and is cut off at 0 and 100: 97 up would be 102 and sends 100, 3 down sends 0,
    // 50 down sends 45. At the limit itself the call returns 0 and sends nothing.
    for (const Case &c : {Case{100, true, 0, 0xDEADBEEF}, Case{95, true, 1, 100}, Case{97, true, 1, 100},
                          Case{0, false, 0, 0xDEADBEEF}, Case{3, false, 1, 0}, Case{50, false, 1, 45}}) {
        ResetEngineKey();
        // The value name is spelled this way in the engine's channel, and the client reads it
        // under that spelling.
        SetEngine(u"volumn", c.volume);
        EXPECT_EQ(c.result, c.up ? client.VolumeUp() : client.VolumeDown()) << c.volume;
        EXPECT_EQ(c.sent, Engine(u"command_value")) << c.volume;
    }
}

TEST_F(AcAMTest, ArgumentsFollowTheirCommand)
{
    client.SetRepeat(MP_REPEAT_ONE);
    EXPECT_EQ(11u, Engine(u"command"));
    EXPECT_EQ(2u, Engine(u"command_value"));
    client.AddtoPlaylist(u"\\My Music\\s\u00f6ng.mp3");
    EXPECT_EQ((1u << 16 | 24u), Engine(u"command"));
    EXPECT_EQ(u"\\My Music\\s\u00f6ng.mp3", EngineText(u"command_value_string"));
    // A text that does not fit the engine's 260-unit path buffer is not sent.
    EXPECT_EQ(0, client.ShowDRMInfo(std::u16string(260, u'x')));
    // The refused text left the old word in place and took no sequence number, so the next command
    // has sequence 2. The longest text accepted is 259 units, which leaves one for the terminator.
    EXPECT_EQ((1u << 16 | 24u), Engine(u"command"));
    EXPECT_EQ(1, client.ShowDRMInfo(std::u16string(259, u'x')));
    EXPECT_EQ((2u << 16 | 26u), Engine(u"command"));
}

TEST_F(AcAMTest, ReadersDecodeTheSettingBits)
{
    struct Case {
        std::uint32_t setting;
        MP_REPEAT_STATUS repeat;
        bool shuffle;
    };
    // Bit 64 turns repeat on, and bit 2 beside it tells all from one: 66 is 64 + 2, repeat on; 68
    // is 64 + 4, repeat one with shuffle. Bit 4 is shuffle and does not affect repeat.
    for (const Case &c : {Case{66, MP_REPEAT_ON, false}, Case{68, MP_REPEAT_ONE, true}, Case{0, MP_REPEAT_OFF, false},
                          Case{4, MP_REPEAT_OFF, true}}) {
        SetEngine(u"setting", c.setting);
        EXPECT_EQ(c.repeat, client.GetRepeat()) << c.setting;
        EXPECT_EQ(c.shuffle, client.GetShuffle()) << c.setting;
    }
    SetEngine(u"setting", 1);
    // Bit 0 is set, so the toggle sends 0 as the argument to clear it.
    client.ToggleSettingBit0();
    EXPECT_EQ(0u, Engine(u"command_value"));
    SetEngine(u"available", 2);
    EXPECT_EQ(0u, client.GetForward());
    EXPECT_NE(0u, client.GetRewind());
}

TEST_F(AcAMTest, HookWithoutEngineWindowReportsClosed)
{
    // Set beforehand so that the check below shows Hook clearing the flag, not merely leaving it
    // unset. The playing status in the registry counts for nothing without the window.
    client.SetHooked(true);
    SetEngine(u"status", ENGINE_PLAYING);
    EXPECT_FALSE(client.Hook());
    EXPECT_FALSE(client.IsHooked());
    EXPECT_EQ(MP_STATUS_CLOSE, client.GetStatus());
}

TEST_F(AcAMTest, HookMapsTheEngineStatusWhileItsWindowExists)
{
    namespace win = platform::window;
    ASSERT_TRUE(win::RegisterClass(kEngineWindowClass,
                                   [](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
                                       return win::DefWindowProc(w, m, wp, lp);
                                   }));
    win::HWND window = win::CreateWindow(kEngineWindowClass);
    ASSERT_NE(nullptr, window);
    struct Case {
        std::uint32_t engine;
        MP_STATUS status;
        bool hooked;
    };
    // The window exists in every case, so the last one shows that a closed status alone is enough
    // for Hook to fail, whereas an engine status of none still hooks, as unknown.
    for (const Case &c : {Case{ENGINE_READY, MP_STATUS_READY, true}, Case{ENGINE_PLAYING, MP_STATUS_PLAYING, true},
                          Case{ENGINE_NONE, MP_STATUS_UNKNOWN, true}, Case{ENGINE_CLOSED, MP_STATUS_CLOSE, false}}) {
        SetEngine(u"status", c.engine);
        SetEngine(u"volumn", 40);
        EXPECT_EQ(c.hooked, client.Hook()) << c.engine;
        EXPECT_EQ(c.status, client.GetStatus()) << c.engine;
    }
    EXPECT_EQ(40u, client.HookedVolume());
    // Destroyed before its class is unregistered, as a class that still has windows cannot be
    // removed.
    win::DestroyWindow(window);
    win::UnregisterClass(kEngineWindowClass);
}

TEST_F(AcAMTest, MusicStoreClientMissingOrWithoutArtist)
{
    const std::string host = platform::fs::HostPath(kStoreClientProgram);
    std::filesystem::remove(host);
    testsupport::DebugCapture capture;
    EXPECT_EQ(0, client.OpenSonviaMusic());
    EXPECT_EQ(0, client.OpenSonviaMusic_by_Artist(u"Someone"));
    EXPECT_EQ(2u, capture.Count(u"bexlo.exe is not exist.\r\n"));

    // The program file now exists, so the 0 below comes from the empty artist and not from a
    // missing client. It is removed again afterwards.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host) << "#!/bin/sh\n";
    EXPECT_EQ(0, client.OpenSonviaMusic_by_Artist(u""));
    std::filesystem::remove(host);
}

} // namespace
