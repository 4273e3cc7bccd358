// The music engine as a process: it indexes the music folder into the volume,
// then plays, advances and pauses on the command words of the registry channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "EngineLibrary.h"
#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"

namespace {

namespace reg = platform::registry;
constexpr char16_t kKey[] = u"\\Software\\Qxv\\Sonorel_Eng\\information";

// A small PNG's bytes (only its signature matters to the engine) as the song's cover.
const std::string kCover = std::string("\x89PNG\r\n\x1a\n", 8) + "cover bytes of our own";

// An ID3v2.3 tag with one front-cover picture, as a WAV chunk.
std::string Id3Chunk()
{
    const std::string body = std::string("\0image/png\0\x03" "Cover\0", 18) + kCover;
    auto be32 = [](std::size_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    };
    const std::string frame = "APIC" + be32(body.size()) + std::string(2, '\0') + body;
    const std::size_t n = frame.size();
    const std::string tag = std::string("ID3\x03\0\0", 6) +
                            std::string{static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                                        static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)} +
                            frame;
    std::string chunk = "id3 " + std::string{static_cast<char>(tag.size()), static_cast<char>(tag.size() >> 8),
                                              static_cast<char>(tag.size() >> 16), static_cast<char>(tag.size() >> 24)} +
                        tag;
    if (tag.size() % 2)
        chunk += '\0';
    return chunk;
}

// A mono 16-bit WAV of a tone, with a cover when asked.
void WriteTone(const std::u16string &cePath, int seconds, bool cover = false)
{
    const int rate = 8000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.2));
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    auto u32 = [](std::ofstream &o, std::uint32_t v) { o.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [](std::ofstream &o, std::uint16_t v) { o.write(reinterpret_cast<const char *>(&v), 2); };
    const std::string host = platform::fs::HostPath(cePath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream o(host, std::ios::binary);
    const std::string art = cover ? Id3Chunk() : std::string();
    o.write("RIFF", 4);
    u32(o, static_cast<std::uint32_t>(36 + art.size()) + data);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write(art.data(), static_cast<std::streamsize>(art.size()));
    o.write("data", 4);
    u32(o, data);
    o.write(reinterpret_cast<const char *>(samples.data()), data);
}

std::uint32_t Engine(const char16_t *name)
{
    std::uint32_t value = 0;
    reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, kKey, name, value);
    return value;
}

bool WaitFor(const std::function<bool()> &done, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Ends the engine when the test leaves early: a failed assertion must not leave it
// running, holding the test's output open (the run would then never end).
struct EngineGuard {
    int pid = 0;
    ~EngineGuard()
    {
        int code = 0;
        if (pid > 0 && !platform::process::WaitForProgram(pid, 0, &code)) {
            kill(pid, SIGKILL);
            platform::process::WaitForProgram(pid, 5000, &code);
        }
    }
};

TEST(MusicEngineTest, IndexesPlaysAndFollowsCommands)
{
    WriteTone(u"\\My Documents\\My Music\\Tone A.wav", 4, true);
    WriteTone(u"\\My Documents\\My Music\\Tone B.wav", 4);
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Sonorel_eng.exe", platform::text::FromUtf8(TRELIN_MUSIC_ENGINE));
    std::uint16_t sequence = 100;
    auto send = [&](std::uint16_t id) {
        const std::uint32_t word = (static_cast<std::uint32_t>(sequence++) << 16) | id;
        ASSERT_EQ(reg::ERROR_SUCCESS, reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kKey, u"command", word));
    };
    const auto started = platform::process::StartProgram(u"\\Windows\\Sonorel_eng.exe", u"minimize");
    ASSERT_TRUE(started) << started.message;
    EngineGuard guard{started.pid};
    ASSERT_TRUE(WaitFor([] { return platform::window::FindWindow(u"SONOREL_ENG") != nullptr; }));
    ASSERT_TRUE(WaitFor([] { return Engine(u"status") == 2; })) << Engine(u"status");

    std::uint32_t error = 0;
    auto volume = platform::cedb::CeVolume::Mount(u"\\Application Data\\Qxv\\Sonorel_Eng\\Sonorel_Eng.vol", error);
    ASSERT_TRUE(volume) << error;
    auto songs = volume->OpenDatabase(u"device", nullptr, error);
    ASSERT_TRUE(songs);
    EXPECT_EQ(2u, songs->RecordCount());
    // The embedded cover is kept as a file the library names.
    constexpr std::uint32_t kArt = (9u << 16) | 31u;
    std::vector<platform::cedb::PropValue> values;
    ASSERT_NE(0u, songs->Seek(platform::cedb::Seek::First));
    ASSERT_TRUE(songs->ReadRecordProps({kArt}, values));
    ASSERT_FALSE(values.empty());
    ASSERT_NE(std::u16string::npos, values[0].text.find(u"\\Sonorel_Eng\\Art\\")) << platform::text::ToUtf8(values[0].text);
    std::ifstream kept(platform::fs::HostPath(values[0].text), std::ios::binary);
    EXPECT_EQ(kCover, std::string(std::istreambuf_iterator<char>(kept), {}));

    send(2);
    ASSERT_TRUE(WaitFor([] { return Engine(u"status") == 4; }));
    EXPECT_EQ(4u, Engine(u"duration"));
    ASSERT_TRUE(WaitFor([] { return Engine(u"position") >= 1; })) << "the position advances while playing";
    send(5);
    ASSERT_TRUE(WaitFor([] { return Engine(u"nowplaying_index") == 1; }));
    send(3);
    ASSERT_TRUE(WaitFor([] { return Engine(u"status") == 5; }));

    platform::window::PostMessage(platform::window::FindWindow(u"SONOREL_ENG"), 0x0010, 0, 0);
    int code = -1;
    const bool ended = platform::process::WaitForProgram(started.pid, 20000, &code);
    EXPECT_TRUE(ended);
    if (ended)
        guard.pid = 0;
    EXPECT_EQ(0, code);
    EXPECT_EQ(7u, Engine(u"status"));
}

// The shell writes its first command the moment it finds the engine's window, as
// the home page's Play does on a phone where the engine was not running. That word
// is followed, however soon after the window it comes: each round starts the
// engine afresh and writes Play as soon as the window is found.
TEST(MusicEngineTest, ACommandWrittenAsSoonAsTheWindowIsFoundIsFollowed)
{
    WriteTone(u"\\My Documents\\My Music\\Tone A.wav", 2);
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Sonorel_eng.exe",
                                                    platform::text::FromUtf8(TRELIN_MUSIC_ENGINE));
    std::uint16_t sequence = 200;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto started = platform::process::StartProgram(u"\\Windows\\Sonorel_eng.exe", u"minimize");
        ASSERT_TRUE(started) << started.message;
        EngineGuard guard{started.pid};
        ASSERT_TRUE(WaitFor([] { return platform::window::FindWindow(u"SONOREL_ENG") != nullptr; }));
        // The engine is held still from the moment its window is found until the
        // word is written, so that the word comes before the engine's next step,
        // however busy the machine. An engine stopped while it writes to the
        // registry itself would hold the write up: it goes on after a moment.
        ASSERT_EQ(kill(started.pid, SIGSTOP), 0);
        const std::uint32_t play = (static_cast<std::uint32_t>(sequence++) << 16) | 1u;
        auto written = std::async(std::launch::async,
                                  [play] { return reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kKey, u"command", play); });
        written.wait_for(std::chrono::milliseconds(500));
        ASSERT_EQ(kill(started.pid, SIGCONT), 0);
        ASSERT_EQ(reg::ERROR_SUCCESS, written.get());
        EXPECT_TRUE(WaitFor([] { return Engine(u"status") == 4; })) << "the engine is " << Engine(u"status");

        platform::window::PostMessage(platform::window::FindWindow(u"SONOREL_ENG"), 0x0010, 0, 0);
        int code = -1;
        ASSERT_TRUE(platform::process::WaitForProgram(started.pid, 20000, &code));
        guard.pid = 0;
        ASSERT_EQ(7u, Engine(u"status"));
    }
}

TEST(MusicEngineTest, AHugeFileWithoutAudioCostsLittleAndTheOthersAreIndexed)
{
    std::filesystem::remove_all(platform::fs::HostPath(u"\\My Documents\\My Music"));
    WriteTone(u"\\My Documents\\My Music\\Tone A.wav", 1);
    // 2 GiB without a single frame (sparse: it takes no room), which the tag reader
    // would search from end to end.
    for (const char *name : {"/Silence.mp3", "/Silence.ogg", "/Silence.flac"}) {
        const std::string huge = platform::fs::HostPath(u"\\My Documents\\My Music") + name;
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(2) << 30), 0);
        ::close(fd);
    }
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Sonorel_eng.exe", platform::text::FromUtf8(TRELIN_MUSIC_ENGINE));
    const auto started = platform::process::StartProgram(u"\\Windows\\Sonorel_eng.exe", u"minimize");
    ASSERT_TRUE(started) << started.message;
    EngineGuard guard{started.pid};
    // Indexing one small song takes a moment; the deadline is far beyond that.
    ASSERT_TRUE(WaitFor([] { return Engine(u"status") == 2; }, std::chrono::seconds(60))) << Engine(u"status");

    std::uint32_t error = 0;
    auto volume = platform::cedb::CeVolume::Mount(u"\\Application Data\\Qxv\\Sonorel_Eng\\Sonorel_Eng.vol", error);
    ASSERT_TRUE(volume) << error;
    auto songs = volume->OpenDatabase(u"device", nullptr, error);
    ASSERT_TRUE(songs);
    EXPECT_EQ(1u, songs->RecordCount()) << "the tone alone: the files without audio are left out";
    constexpr std::uint32_t kPath = 31u;
    std::vector<platform::cedb::PropValue> values;
    ASSERT_NE(0u, songs->Seek(platform::cedb::Seek::First));
    ASSERT_TRUE(songs->ReadRecordProps({kPath}, values));
    ASSERT_FALSE(values.empty());
    EXPECT_NE(values[0].text.find(u"Tone A.wav"), std::u16string::npos) << platform::text::ToUtf8(values[0].text);

    platform::window::PostMessage(platform::window::FindWindow(u"SONOREL_ENG"), 0x0010, 0, 0);
    int code = -1;
    if (platform::process::WaitForProgram(started.pid, 20000, &code))
        guard.pid = 0;
    for (const char *name : {"/Silence.mp3", "/Silence.ogg", "/Silence.flac"})
        std::filesystem::remove(platform::fs::HostPath(u"\\My Documents\\My Music") + name);
}

// With the engine's folder a link to a folder outside the device root, nothing is
// removed or made through it: the volume there stays as it was, no folder or cover
// is made outside, and the engine says there is no music to list instead of ready.
TEST(MusicEngineTest, AFolderOnTheWayThatIsALinkIsNeitherEmptiedNorFilled)
{
    const std::string engineFolder = platform::fs::HostPath(u"\\Application Data\\Qxv\\Sonorel_Eng");
    const std::string outside = platform::fs::DeviceRoot() + "-outside-engine";
    std::filesystem::remove_all(engineFolder);
    std::filesystem::create_directories(std::filesystem::path(engineFolder).parent_path());
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/Sonorel_Eng.vol") << "the outside volume";
    std::filesystem::create_directory_symlink(outside, engineFolder);
    WriteTone(u"\\My Documents\\My Music\\Tone A.wav", 1, true);

    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Sonorel_eng.exe",
                                                    platform::text::FromUtf8(TRELIN_MUSIC_ENGINE));
    const auto started = platform::process::StartProgram(u"\\Windows\\Sonorel_eng.exe", u"minimize");
    ASSERT_TRUE(started) << started.message;
    EngineGuard guard{started.pid};
    EXPECT_TRUE(WaitFor([] { return Engine(u"status") == 3; }, std::chrono::seconds(60))) << Engine(u"status");

    std::ifstream kept(outside + "/Sonorel_Eng.vol", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the outside volume");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), std::filesystem::directory_iterator()), 1)
        << "nothing was made outside";

    platform::window::PostMessage(platform::window::FindWindow(u"SONOREL_ENG"), 0x0010, 0, 0);
    int code = -1;
    if (platform::process::WaitForProgram(started.pid, 20000, &code))
        guard.pid = 0;
    std::filesystem::remove(engineFolder);
    std::filesystem::remove_all(outside);
}

// The shell's music store mounts the volume at its first query and makes its
// now-playing list when it finds none. A first query that comes between the
// engine's creating the volume and its writing the songs must keep no song out.
TEST(MusicEngineTest, ANowPlayingListTheShellMadeFirstKeepsNoSongOut)
{
    namespace cedb = platform::cedb;
    constexpr char16_t kVolume[] = u"\\Application Data\\Qxv\\Sonorel_Eng\\Sonorel_Eng.vol";
    constexpr auto P = [](std::uint32_t n, std::uint16_t type) {
        return (n << 16) | type;
    };
    std::filesystem::remove(platform::fs::HostPath(kVolume));
    std::uint32_t error = 0;
    auto engine = cedb::CeVolume::Create(kVolume, error);
    ASSERT_TRUE(engine) << error;
    {
        auto shell = cedb::CeVolume::Mount(kVolume, error);
        ASSERT_TRUE(shell) << error;
        const std::uint32_t made = shell->CreateDatabase(
            u"nowplaying",
            {P(0, cedb::CEVT_I4), P(1, cedb::CEVT_LPWSTR), P(2, cedb::CEVT_I4), P(3, cedb::CEVT_LPWSTR),
             P(4, cedb::CEVT_LPWSTR), P(5, cedb::CEVT_LPWSTR), P(6, cedb::CEVT_LPWSTR)},
            {cedb::SortOrder{cedb::CEDB_SORT_UNIQUE, {{P(0, cedb::CEVT_I4), 0}}}});
        ASSERT_EQ(cedb::ERROR_SUCCESS, made);
    }
    std::vector<std::vector<sonorel::Song>> songs(1);
    for (const char16_t *title : {u"One", u"Two"}) {
        sonorel::Song song;
        song.path = std::u16string(u"\\My Documents\\My Music\\") + title + u".wav";
        song.title = title;
        song.artist = u"Someone";
        song.album = u"Something";
        songs[0].push_back(song);
    }
    ASSERT_TRUE(sonorel::WriteTables(*engine, {{u"device", u"\\My Documents\\My Music"}}, songs));
    engine.reset();

    auto shell = cedb::CeVolume::Mount(kVolume, error);
    ASSERT_TRUE(shell) << error;
    for (const auto &[table, records] :
         {std::pair<const char16_t *, std::uint32_t>{u"device", 2u}, {u"group_info", 2u}, {u"nowplaying", 0u}}) {
        auto opened = shell->OpenDatabase(table, nullptr, error);
        ASSERT_TRUE(opened) << platform::text::ToUtf8(table) << ": " << error;
        EXPECT_EQ(records, opened->RecordCount()) << platform::text::ToUtf8(table);
    }
}

} // namespace
