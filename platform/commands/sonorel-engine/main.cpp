// The music engine: a program of its own that indexes the music folders into the
// library volume, plays the now-playing list, and meets the shell in the registry
// (HKLM "\Software\Qxv\Sonorel_Eng\information"): it publishes its state there and
// follows the command words the shell writes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "EngineLibrary.h"
#include "EnginePlayer.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/fs/CePath.h"
#include "platform/registry/RegistryApi.h"
#include "platform/window/Window.h"

namespace {

namespace reg = platform::registry;
namespace win = platform::window;

constexpr char16_t kKey[] = u"\\Software\\Qxv\\Sonorel_Eng\\information";
constexpr win::UINT kCommandMessage = 0x8001;
constexpr win::UINT kCloseMessage = 0x8002;

enum Status : std::uint32_t { SEARCHING = 1, READY = 2, NOMUSIC = 3, PLAYING = 4, PAUSED = 5, STOPPED = 6, CLOSED = 7 };

void Put(const char16_t *name, std::uint32_t value) { reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kKey, name, value); }
void PutText(const char16_t *name, const std::u16string &text) { reg::SetString(reg::HKEY_LOCAL_MACHINE, kKey, name, text); }
std::uint32_t Get(const char16_t *name, std::uint32_t fallback = 0)
{
    std::uint32_t value = fallback;
    reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, kKey, name, value);
    return value;
}
struct Engine {
    sonorel::EnginePlayer player;
    std::vector<sonorel::Song> library;  // every song, by path
    std::vector<std::u16string> list;     // the now-playing list
    std::vector<std::size_t> order;       // play order: positions into list
    std::size_t at = 0;                   // index into order
    std::uint32_t setting = 0;
    std::uint32_t volume = 80;
    std::uint32_t status = SEARCHING;
    std::uint32_t lastWord = 0xFFFFFFFF;
    std::uint32_t lastPosition = 0xFFFFFFFF;

    void SetStatus(std::uint32_t s)
    {
        status = s;
        Put(u"status", s);
    }

    const sonorel::Song *Find(const std::u16string &path) const
    {
        for (const auto &song : library)
            if (song.path == path)
                return &song;
        return nullptr;
    }

    void Index()
    {
        SetStatus(SEARCHING);
        Put(u"Media_searching", 1);
        const auto storages = sonorel::FindStorages();
        std::vector<std::vector<sonorel::Song>> songs;
        std::u16string cards;
        library.clear();
        for (const auto &storage : storages) {
            songs.push_back(sonorel::ScanFolder(storage.folder));
            library.insert(library.end(), songs.back().begin(), songs.back().end());
            if (storage.name != u"device")
                cards += storage.name + u";";
        }
        PutText(u"available_storage_card", cards);
        // Without its volume the shell's pages can list nothing: the engine says so
        // rather than ready.
        const bool written = sonorel::WriteVolume(storages, songs);
        if (!written)
            platform::debug::Write(u"Sonorel_eng: the library's volume cannot be written; a folder on its way may "
                                   u"be a link\n");
        Put(u"Media_searching", 0);
        Put(u"Media_update_tickcount", platform::clock::TickCount());
        SetStatus(library.empty() || !written ? NOMUSIC : READY);
    }

    void Reorder()
    {
        order.resize(list.size());
        std::iota(order.begin(), order.end(), 0);
        if ((setting & 4) && order.size() > 1) {
            std::mt19937 random(platform::clock::TickCount());
            std::shuffle(order.begin(), order.end(), random);
        }
        at = 0;
    }

    void LoadList(bool all)
    {
        list.clear();
        if (!all)
            list = sonorel::ReadNowPlaying();
        if (list.empty())
            for (const auto &song : library)
                list.push_back(song.path);
        Reorder();
    }

    bool Start(std::size_t index)
    {
        if (list.empty())
            return false;
        at = std::min(index, order.size() - 1);
        const std::u16string &path = list[order[at]];
        if (!player.Load(path))
            return false;
        player.SetVolume(volume);
        const sonorel::Song *song = Find(path);
        PutText(u"title", song ? song->title : path);
        PutText(u"artist", song ? song->artist : u"");
        PutText(u"album", song ? song->album : u"");
        Put(u"duration", player.DurationSeconds());
        Put(u"position", 0);
        lastPosition = 0;
        Put(u"nowplaying_index", static_cast<std::uint32_t>(order[at]));
        Put(u"available", (at + 1 < order.size() ? 1u : 0u) | (at > 0 ? 2u : 0u));
        player.Play();
        SetStatus(PLAYING);
        return true;
    }

    void Step(int by)
    {
        if (order.empty())
            return;
        const long next = static_cast<long>(at) + by;
        if (next < 0 || next >= static_cast<long>(order.size())) {
            if (!(setting & 2)) {
                player.Stop();
                SetStatus(STOPPED);
                return;
            }
            Start(next < 0 ? order.size() - 1 : 0);
            return;
        }
        Start(static_cast<std::size_t>(next));
    }

    void Command(std::uint32_t word, std::uint32_t value)
    {
        if (word == lastWord || word == 0xFFFFFFFF)
            return;
        lastWord = word;
        switch (word & 0xFFFF) {
        case 1:
            if (status == PAUSED) {
                player.Play();
                SetStatus(PLAYING);
            } else if (status != PLAYING) {
                if (list.empty())
                    LoadList(false);
                Start(at);
            }
            break;
        case 2: LoadList(true); Start(0); break;
        case 3: player.Pause(); SetStatus(PAUSED); break;
        case 4: player.Stop(); SetStatus(STOPPED); break;
        case 5: Step(1); break;
        case 7: Step(-1); break;
        case 9: setting = (setting & ~1u) | (value & 1); Put(u"setting", setting); break;
        case 10:
            setting = value ? (setting | 4) : (setting & ~4u);
            Put(u"setting", setting);
            break;
        case 11:
            setting &= ~(2u | 64u);
            setting |= value == 1 ? 2u : (value == 2 ? 64u : 0u);
            Put(u"setting", setting);
            break;
        case 13: volume = std::min<std::uint32_t>(value, 100); player.SetVolume(volume); Put(u"volumn", volume); break;
        case 17: player.Seek(value); Put(u"position", player.PositionSeconds()); break;
        case 18: {
            const auto found = std::find(order.begin(), order.end(), static_cast<std::size_t>(value));
            if (found != order.end())
                Start(static_cast<std::size_t>(found - order.begin()));
            break;
        }
        case 19: LoadList(false); break;
        case 28: {
            // The shell's play order is in its list already: play it in list order.
            list = sonorel::ReadNowPlaying();
            order.resize(list.size());
            std::iota(order.begin(), order.end(), 0);
            Start(std::min<std::size_t>(value, list.empty() ? 0 : list.size() - 1));
            break;
        }
        default: break;
        }
    }

    void Tick()
    {
        if (status != PLAYING)
            return;
        if (player.Finished()) {
            if (setting & 64)
                Start(at);
            else
                Step(1);
            return;
        }
        const std::uint32_t position = player.PositionSeconds();
        if (position != lastPosition) {
            lastPosition = position;
            Put(u"position", position);
        }
    }
};

Engine *g_engine = nullptr;
// The program that started the engine (the shell): the engine ends with it, so that
// no engine outlives the shell that would command it (a closed or killed shell's
// engine is handed to another parent).
pid_t g_starter = 0;

// The argument of the next command word. The shell writes a command's argument
// before its word, and the registry reports the changes of both values in the
// order they were written, each with its value: a word takes the argument
// reported before it (an argument written again unchanged is reported by nobody,
// and is still the one held here). Nothing depends on when the engine gets to run.
class PendingArgument {
public:
    void Reported(std::uint32_t value)
    {
        std::lock_guard lock(m_mutex);
        m_value = value;
        m_reported = true;
    }
    // The value stored before the watch began, unless a change came first.
    void Start(std::uint32_t value)
    {
        std::lock_guard lock(m_mutex);
        if (!m_reported)
            m_value = value;
    }
    std::uint32_t Value()
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    std::mutex m_mutex;
    std::uint32_t m_value = 0;
    bool m_reported = false;
};

// Where the command watch sends the words it reports. The watch begins before the
// window is made: the shell writes its first command as soon as it finds the
// window, and a word written before the watch began would never be reported. A
// word reported before the window is there waits here, and is posted, in order,
// once the window opens the way.
class CommandWay {
public:
    void Reported(std::uint32_t word, std::uint32_t argument)
    {
        std::lock_guard lock(m_mutex);
        if (m_window)
            win::PostMessage(m_window, kCommandMessage, word, win::LPARAM(argument));
        else
            m_early.emplace_back(word, argument);
    }
    void Open(win::HWND window)
    {
        std::lock_guard lock(m_mutex);
        m_window = window;
        for (const auto &[word, argument] : m_early)
            win::PostMessage(m_window, kCommandMessage, word, win::LPARAM(argument));
        m_early.clear();
    }

private:
    std::mutex m_mutex;
    win::HWND m_window = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_early;
};

std::uint32_t DWordOf(const std::uint8_t *data, std::uint32_t size)
{
    std::uint32_t value = 0;
    if (data && size >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    return value;
}

win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (message == kCommandMessage && g_engine) {
        g_engine->Command(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
        return 0;
    }
    if (message == kCloseMessage || message == 0x0010 /* WM_CLOSE */) {
        win::PostQuitMessage(0);
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

void TickProc(win::HWND, win::UINT, uintptr_t, uint32_t)
{
    if (getppid() != g_starter) {
        win::PostQuitMessage(0);
        return;
    }
    if (g_engine)
        g_engine->Tick();
}

} // namespace

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    g_starter = getppid();
    reg::Key key;
    if (reg::CreateKey(reg::HKEY_LOCAL_MACHINE, kKey, key) != reg::ERROR_SUCCESS)
        return 1;
    reg::CloseKey(key);
    if (win::FindWindow(u"SONOREL_ENG"))
        return 0; // one engine at a time
    Engine engine;
    g_engine = &engine;
    engine.setting = Get(u"setting");
    engine.volume = Get(u"volumn", 80);
    Put(u"volumn", engine.volume);
    engine.lastWord = Get(u"command", 0xFFFFFFFF);
    if (!win::RegisterClass(u"SONOREL_ENG", &Procedure))
        return 1;
    // Commands arrive on the registry's thread, each with its argument; they run on
    // this one, in order. The watches come before the window (see CommandWay) and
    // before the index announces the engine ready, so that a command written as
    // soon as the shell finds the engine waits in the queue instead of being
    // missed. Both report on the registry's one notification thread, in the order
    // of the writes.
    PendingArgument argument;
    CommandWay way;
    reg::Notification argumentWatch = 0;
    reg::NotifyCallback(
        reg::HKEY_LOCAL_MACHINE, kKey, u"command_value",
        [&argument](reg::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
            argument.Reported(DWordOf(data, size));
        },
        0, argumentWatch);
    argument.Start(Get(u"command_value"));
    reg::Notification watch = 0;
    reg::NotifyCallback(
        reg::HKEY_LOCAL_MACHINE, kKey, u"command",
        [&way, &argument](reg::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
            if (data && size >= 4)
                way.Reported(DWordOf(data, size), argument.Value());
        },
        0, watch);
    win::HWND window = win::CreateWindow(u"SONOREL_ENG");
    if (!window) {
        reg::CloseNotification(watch);
        reg::CloseNotification(argumentWatch);
        return 1;
    }
    way.Open(window);
    engine.Index();
    engine.LoadList(false);
    win::SetTimer(nullptr, 0, 250, &TickProc);
    win::Message message;
    while (win::GetMessage(message) > 0)
        win::DispatchMessage(message);
    reg::CloseNotification(watch);
    reg::CloseNotification(argumentWatch);
    engine.player.Stop();
    engine.SetStatus(CLOSED);
    g_engine = nullptr;
    win::DestroyWindow(window);
    return 0;
}
