/*
 * Lets the launcher follow and steer the music engine through the registry. State comes out
 * through properties bound to values under one shared key, each with a function that turns the raw
 * value into what is shown. Commands go in as numbers: the playback methods and LoadAllSongs all
 * pass through SetCommand, which hands them to the writer. Availability and times are read afresh
 * from the registry when asked for.
 */
#include "services/audio/PlayerController.h"

#include "services/common/ServiceRegistry.h"

#include "platform/registry/RegistryApi.h"
#include "platform/text/Format.h"
#include "services/audio/AcAM.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/EngineTrace.h"

namespace Qxv::Services::Launcher {

using namespace Trelin::Services::AudioManager;

namespace {

Bstrlib::BString SameText(const Bstrlib::BString &text) { return text; }
std::uint32_t SameNumber(const std::uint32_t &value) { return value; }

// The result stays 0 unless ReadDWORD stores something.
std::uint32_t ReadEngine(const char16_t *name)
{
    std::uint32_t value = 0;
    EngineRegistry::ReadDWORD(name, value);
    return value;
}

// Bound to the position alone, yet the text needs the duration too, so both are read here and the
// argument is ignored.
Bstrlib::BString RemainOf(const std::uint32_t &)
{
    return PlayerController::RemainingText(ReadEngine(u"duration"), ReadEngine(u"position"));
}

Bstrlib::BString DurationOf(const std::uint32_t &)
{
    const std::uint32_t duration = ReadEngine(u"duration");
    return Bstrlib::BString(platform::text::FormatString(u"%d:%02d", duration / 60, duration % 60));
}

} // namespace

PlayerController &PlayerController::Instance()
{
    return Trelin::Services::ServiceRegistry::Current().Get<PlayerController>(
        [] { return std::unique_ptr<PlayerController>(new PlayerController); });
}

// Members are initialised in declaration order and each property takes m_key, so the key must stay
// declared ahead of them.
PlayerController::PlayerController()
    : m_key(std::make_shared<RegistryKey>(platform::registry::HKEY_LOCAL_MACHINE, Bstrlib::BString(kEngineKey))),
      Title(m_key, u"title", &SameText, nullptr, nullptr, Bstrlib::BString(u"")),
      ArtistName(m_key, u"artist", &SameText, nullptr, nullptr, Bstrlib::BString(u"")),
      RemainTime(m_key, u"position", &RemainOf), Duration(m_key, u"duration", &DurationOf),
      PlayingIndex(m_key, u"nowplaying_index", &SameNumber, nullptr, nullptr, 0),
      Status(m_key, u"status", &SameNumber, nullptr, nullptr, 0)
{
}

Bstrlib::BString PlayerController::RemainingText(std::uint32_t duration, std::uint32_t position)
{
    // Checked before subtracting, because the unsigned difference would wrap to a huge time. Equal
    // values pass and give "-0:00"; 200 and 75 give "-2:05".
    if (position > duration)
        return Bstrlib::BString(u"");
    const std::uint32_t left = duration - position;
    return Bstrlib::BString(platform::text::FormatString(u"-%d:%02d", left / 60, left % 60));
}

// Returns 1 once the command is written and 0 on failure; 1 does not say that the engine has acted
// on it.
int PlayerController::SetCommand(std::uint16_t cmd)
{
    EngineTrace(u"+[PlayerController::SetCommand] cmd: %d", static_cast<int>(cmd));
    // The key is opened only to find out whether it can be written, and is closed again at once;
    // the sending is left to m_writer.
    platform::registry::Key key;
    if (platform::registry::OpenKey(platform::registry::HKEY_LOCAL_MACHINE, kEngineKey, platform::registry::KEY_WRITE,
                                    key) != platform::registry::ERROR_SUCCESS) {
        EngineTrace(u"[PlayerController::SetCommand] <Error> Open registry failed!");
        return 0;
    }
    platform::registry::CloseKey(key);
    EngineTrace(u"[PlayerController::SetCommand] open MY_MUSIC_ENG_INFORMATION_SUBKEY successfully.");
    // Used only for the trace, and built before Send so that it shows the sequence number as it
    // stood before the call. Sequence 3 with command 5 gives 0x00030005, traced as 196613.
    const std::uint32_t word = (static_cast<std::uint32_t>(m_writer.Sequence()) << 16) | cmd;
    if (!m_writer.Send(cmd)) {
        EngineTrace(u"[PlayerController::SetCommand] <Error> set registry value failed! Creating the plyaing list failed!");
        return 0;
    }
    platform::registry::FlushKey(platform::registry::HKEY_LOCAL_MACHINE);
    EngineTrace(u"[PlayerController::SetCommand] set command to %d (%d)successfully.", static_cast<int>(word),
                static_cast<int>(cmd));
    EngineTrace(u"-[PlayerController::SetCommand] cmd: %d", static_cast<int>(cmd));
    return 1;
}

int PlayerController::Play()
{
    EngineTrace(u"[PlayerController::Play]");
    return SetCommand(1);
}

int PlayerController::Pause()
{
    EngineTrace(u"[PlayerController::Pause]");
    return SetCommand(3);
}

int PlayerController::PlayNextSong()
{
    EngineTrace(u"[PlayerController::PlayNextSong]");
    return SetCommand(5);
}

int PlayerController::PlayPreviousSong()
{
    EngineTrace(u"[PlayerController::PlayPreviousSong]");
    return SetCommand(7);
}

// True means that the command was written, not that the songs are loaded.
bool PlayerController::LoadAllSongs()
{
    EngineTrace(u"+[PlayerController::LoadAllSongs]");
    const int result = SetCommand(2);
    EngineTrace(u"_[PlayerController::LoadAllSongs] Success? %d", result);
    return result == 1;
}

// Bit 0 of the value stands for a next song and bit 1 for a previous one, so 2 means that only
// going back is possible.
bool PlayerController::IsNextSong() { return (ReadEngine(u"available") & 1) != 0; }
bool PlayerController::IsPrevSong() { return (ReadEngine(u"available") & 2) != 0; }

bool PlayerController::IsAduioEngin()
{
    EngineTrace(u"+[PlayerController::IsAduioEngin]");
    const bool exists = EngineWindowExists();
    EngineTrace(u"-[PlayerController::IsAduioEngin] Exist? %d", exists ? 1 : 0);
    return exists;
}

bool PlayerController::LaunchAudio()
{
    EngineTrace(u"+[PlayerController::LaunchAudio]");
    // The try count and interval are AcAM's, so changing them there changes this wait as well.
    const bool ok = StartEngineAndWait(AcAM::kLaunchTries, AcAM::kLaunchIntervalMs, false);
    if (ok)
        EngineTrace(u"[PlayerController::LaunchAudio] Launch audio manage engine successfully");
    EngineTrace(u"-[PlayerController::LaunchAudio]");
    return ok;
}

} // namespace Qxv::Services::Launcher
