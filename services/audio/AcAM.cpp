/*
 * Controls a separate music engine program through registry values and starts it when its window
 * is not found. Commands go out as numbers through m_writer, some with a value or a text, while
 * the getters for track, position and settings read what is in the registry at the time of the
 * call. Hook turns the published status into the cached m_eStatus and m_bHooked. PlayPause decides
 * from that cache, so it needs Hook or SetStatus to have run for its choice to match the engine,
 * whereas StartPlay reads the registry afresh.
 */
#include "services/audio/AcAM.h"

#include "services/common/ServiceRegistry.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/fs/CePath.h"
#include "platform/process/Program.h"
#include "platform/window/Window.h"
#include "services/audio/EngineTrace.h"

#include <filesystem>

namespace Trelin::Services::AudioManager {

bool EngineWindowExists()
{
    return platform::window::FindWindow(kEngineWindowClass) != nullptr;
}

// Looks before each sleep, so the call ends as soon as a look finds the window; with 50 tries at
// 100 ms it blocks the calling thread for about 5 seconds before giving up. Without lookFirst the
// program is started even if its window already exists.
bool StartEngineAndWait(int tries, int intervalMs, bool lookFirst)
{
    if (lookFirst && EngineWindowExists())
        return true;
    platform::process::StartProgram(kEngineProgram, kEngineParameter);
    for (int i = 0; i < tries; ++i) {
        if (EngineWindowExists())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return false;
}

AcAM &AcAM::Instance()
{
    return ServiceRegistry::Current().Get<AcAM>([] { return std::unique_ptr<AcAM>(new AcAM); });
}

int AcAM::SendCommand(std::uint16_t id)
{
    m_writer.Send(id);
    return 1;
}

int AcAM::SendCommandValue(std::uint16_t id, std::uint32_t value)
{
    m_writer.SendValue(id, value);
    return 1;
}

int AcAM::SendCommandString(std::uint16_t id, std::u16string_view text)
{
    // The engine copies the text into a path buffer of 260 units: a longer one
    // would overrun it, so it is not sent.
    if (text.size() > kMaxCommandText) {
        EngineTrace(u"AcAM::SendCommandString() text of %u units refused", static_cast<unsigned>(text.size()));
        return 0;
    }
    m_writer.SendString(id, text);
    return 1;
}

int AcAM::Launch()
{
    EngineTrace(u"AcAM::Launch");
    StartEngineAndWait(kLaunchTries, kLaunchIntervalMs, true);
    return 1;
}

bool AcAM::Hook()
{
    EngineRegistry::ReadDWORD(u"volumn", m_dwVolume);
    // The preset 1 is ENGINE_SEARCHING: when the window exists but the status cannot be read,
    // m_bHooked keeps its value and m_eStatus becomes MP_STATUS_SEARCHING.
    std::uint32_t status = 1;
    if (EngineWindowExists()) {
        if (EngineRegistry::ReadDWORD(u"status", status))
            m_bHooked = status != ENGINE_CLOSED;
    } else {
        // Without a window, a status still in the registry is not consulted; the engine counts as
        // closed.
        status = ENGINE_CLOSED;
        m_bHooked = false;
    }
    EngineTrace(u"AcAM::Hook() dwStatus = %d, m_bHooked = %d, m_dwVolume = %d", static_cast<int>(status),
                m_bHooked ? 1 : 0, static_cast<int>(m_dwVolume));
    MP_STATUS mapped;
    // MapEngineStatus rejects 0, so it is handled here; a value above 7 leaves m_eStatus as it
    // was.
    if (status == ENGINE_NONE) {
        m_eStatus = MP_STATUS_UNKNOWN;
    } else if (MapEngineStatus(status, mapped)) {
        m_eStatus = mapped;
        if (status == ENGINE_CLOSED)
            m_bHooked = false;
    }
    return m_bHooked;
}

int AcAM::UnHook()
{
    EngineTrace(u"AcAM::UnHook()");
    m_bHooked = false;
    return 1;
}

// Chooses from the registry's status, not from m_eStatus: ready sends 2, paused or stopped sends
// 1, and playing sends nothing yet returns 1. A status that cannot be read stays 0 and ends in the
// default.
int AcAM::StartPlay()
{
    std::uint32_t status = 0;
    EngineRegistry::ReadDWORD(u"status", status);
    EngineTrace(u"AcAM::StartPlay() dwStatus = %d", static_cast<int>(status));
    switch (status) {
    case ENGINE_READY: return SendCommand(2);
    case ENGINE_PLAYING: return 1;
    case ENGINE_PAUSED:
    case ENGINE_STOPPED: return SendCommand(1);
    default: return 0;
    }
}

int AcAM::PlayPause()
{
    // One copy serves all the comparisons, since another thread may change m_eStatus between them.
    const MP_STATUS status = m_eStatus;
    EngineTrace(u"AcAM::PlayPause() m_eStatus = %d", static_cast<int>(status));
    if (status == MP_STATUS_STOPPED || status == MP_STATUS_PAUSED)
        return SendCommand(1);
    if (status == MP_STATUS_PLAYING)
        return SendCommand(3);
    return 0;
}

int AcAM::Stop()
{
    EngineTrace(u"AcAM::Stop()");
    return SendCommand(4);
}

int AcAM::Forward()
{
    EngineTrace(u"AcAM::Forward()");
    return SendCommand(5);
}

int AcAM::Rewind()
{
    EngineTrace(u"AcAM::Rewind()");
    return SendCommand(7);
}

int AcAM::SendVolume(std::int64_t volume)
{
    // Clamped: the engine takes the word as it is, and 97 + 5 or 3 - 5 would leave
    // its scale (the latter as a huge unsigned number).
    return SendCommandValue(13, static_cast<std::uint32_t>(std::clamp<std::int64_t>(volume, 0, kMaxVolume)));
}

int AcAM::VolumeUp()
{
    std::uint32_t volume = 0;
    EngineRegistry::ReadDWORD(u"volumn", volume);
    EngineTrace(u"AcAM::VolumeUp() current dwVolume = %d", static_cast<int>(volume));
    // At 100 nothing is sent; 98 passes, becomes 103 and goes out as 100. A failed read leaves 0,
    // so the command then asks for 5.
    if (volume > 99)
        return 0;
    return SendVolume(static_cast<std::int64_t>(volume) + 5);
}

int AcAM::VolumeDown()
{
    std::uint32_t volume = 0;
    EngineRegistry::ReadDWORD(u"volumn", volume);
    EngineTrace(u"AcAM::VolumeDown() current dwVolume = %d", static_cast<int>(volume));
    if (volume == 0)
        return 0;
    // Widened to signed before subtracting, so 2 gives -3, which SendVolume raises to 0, instead
    // of wrapping.
    return SendVolume(static_cast<std::int64_t>(volume) - 5);
}

int AcAM::ReloadList(std::uint32_t n) { return SendCommandValue(19, n); }
int AcAM::ReloadListPlay(std::uint32_t n) { return SendCommandValue(28, n); }

bool AcAM::ReadText(std::u16string_view name, char16_t *buffer, std::uint32_t size)
{
    std::u16string text;
    // The terminator needs a unit too, so a text of 10 units needs a size of 11. A longer text is
    // refused rather than cut, and the buffer is left untouched.
    if (!buffer || size == 0 || !EngineRegistry::ReadString(name, text) || text.size() >= size)
        return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return true;
}

bool AcAM::GetTitle(char16_t *buffer, std::uint32_t size) { return ReadText(u"title", buffer, size); }
bool AcAM::GetAlbum(char16_t *buffer, std::uint32_t size) { return ReadText(u"album", buffer, size); }
bool AcAM::GetArtist(char16_t *buffer, std::uint32_t size) { return ReadText(u"artist", buffer, size); }
bool AcAM::GetPosition(std::uint32_t &out) { return EngineRegistry::ReadDWORD(u"position", out); }
int AcAM::SetPosition(std::uint32_t seconds) { return SendCommandValue(17, seconds); }
bool AcAM::GetDuration(std::uint32_t &out) { return EngineRegistry::ReadDWORD(u"duration", out); }

namespace {
// A value that cannot be read comes back as 0, so callers see a missing "setting" as all bits
// clear.
std::uint32_t Read(std::u16string_view name)
{
    std::uint32_t value = 0;
    EngineRegistry::ReadDWORD(name, value);
    return value;
}
} // namespace

std::uint32_t AcAM::GetVolume() { return Read(u"volumn"); }

int AcAM::ToggleSettingBit0()
{
    // Sends the wanted state rather than a request to flip: a setting of 0x5 has the bit set, so 0
    // goes out.
    return SendCommandValue(9, (Read(u"setting") & kSettingBit0) ? 0 : 1);
}

std::uint32_t AcAM::GetSettingBit0() { return Read(u"setting") & kSettingBit0; }

std::uint32_t AcAM::GetForward()
{
    const std::uint32_t available = Read(u"available");
    EngineTrace(u"AcAM::GetForward() dwStatus = %d", static_cast<int>(available));
    return available & 1;
}

std::uint32_t AcAM::GetRewind()
{
    const std::uint32_t available = Read(u"available");
    EngineTrace(u"AcAM::GetRewind() dwStatus = %d", static_cast<int>(available));
    // The bit is returned in place, not as 0 or 1: with available at 3, GetForward gives 1 and
    // this gives 2.
    return available & 2;
}

std::uint32_t AcAM::GetNowPlayingIndex() { return Read(u"nowplaying_index"); }
int AcAM::SetNowPlayingIndex(std::uint32_t index) { return SendCommandValue(18, index); }
MP_REPEAT_STATUS AcAM::GetRepeat() { return RepeatFromSetting(Read(u"setting")); }
int AcAM::SetRepeat(MP_REPEAT_STATUS mode) { return SendCommandValue(11, static_cast<std::uint32_t>(mode)); }
bool AcAM::GetShuffle() { return (Read(u"setting") & kSettingShuffle) != 0; }
int AcAM::SetShuffle(bool on) { return SendCommandValue(10, on ? 1 : 0); }
int AcAM::EditPlaylist(std::uint32_t n) { return SendCommandValue(20, n); }
int AcAM::AddPlaylist() { return SendCommand(21); }
int AcAM::DeletePlaylist(std::uint32_t n) { return SendCommandValue(23, n); }
int AcAM::RenamePlaylist(std::uint32_t n) { return SendCommandValue(22, n); }
int AcAM::CopytoPlaylist(std::uint32_t n) { return SendCommandValue(25, n); }
int AcAM::AddtoPlaylist(std::u16string_view text) { return SendCommandString(24, text); }
int AcAM::ShowDRMInfo(std::u16string_view text) { return SendCommandString(26, text); }
int AcAM::Activated() { return SendCommand(27); }

namespace {
bool StoreClientExists()
{
    std::error_code ec;
    // The overload with an error code returns false when the check itself fails, where the other
    // would throw.
    return std::filesystem::exists(platform::fs::HostPath(kStoreClientProgram), ec);
}
} // namespace

int AcAM::OpenSonviaMusic()
{
    EngineTrace(u"AcAM::OpenSonviaMusic");
    if (!StoreClientExists()) {
        EngineTrace(u"bexlo.exe is not exist.");
        return 0;
    }
    platform::process::StartProgram(kStoreClientProgram, std::vector<std::u16string>{u"catalog"});
    return 1;
}

int AcAM::OpenSonviaMusic_by_Artist(std::u16string_view artist)
{
    EngineTrace(u"AcAM::OpenSonviaMusic_by_Artist");
    if (!StoreClientExists()) {
        EngineTrace(u"bexlo.exe is not exist.");
        return 0;
    }
    // The parameter is built in 260 units: an artist that does not fit is refused
    // rather than cut to another artist's name.
    const std::u16string parameter = u"catalog_albums|" + std::u16string(artist);
    // The prefix takes 15 units, so an artist may have up to 244; an empty name is refused as
    // well.
    if (artist.empty() || parameter.size() > kMaxCommandText)
        return 0;
    platform::process::StartProgram(kStoreClientProgram, std::vector<std::u16string>{parameter});
    return 1;
}

} // namespace Trelin::Services::AudioManager
