#pragma once
// A small remote control of the music engine for the home page: six of the
// engine's state values as live registry values, and transport commands written
// with the controller's own command counter. One per service registry, made on first use.
#include <cstdint>
#include <memory>

#include "foundation/BString.h"
#include "foundation/RegistryKey.h"
#include "services/audio/EngineRegistry.h"
#include "services/machine_status/registryvalue/RegistryValue.h"

namespace Qxv::Services::Launcher {

class PlayerController {
public:
    static PlayerController &Instance();

    PlayerController();
    PlayerController(const PlayerController &) = delete;
    PlayerController &operator=(const PlayerController &) = delete;

    std::shared_ptr<RegistryKey> m_key;
    Trelin::Services::RegistryValue<Bstrlib::BString> Title;
    Trelin::Services::RegistryValue<Bstrlib::BString> ArtistName;
    Trelin::Services::RegistryValue<std::uint32_t, Bstrlib::BString> RemainTime;
    Trelin::Services::RegistryValue<std::uint32_t, Bstrlib::BString> Duration;
    Trelin::Services::RegistryValue<std::uint32_t> PlayingIndex;
    Trelin::Services::RegistryValue<std::uint32_t> Status;

    int Play();
    int Pause();
    int PlayNextSong();
    int PlayPreviousSong();
    bool LoadAllSongs();
    bool IsNextSong();
    bool IsPrevSong();
    bool IsAduioEngin();
    bool LaunchAudio();

    // 1 when the command was written, 0 when the engine's key cannot be opened or
    // the write fails.
    int SetCommand(std::uint16_t cmd);

    // The remaining time of the engine's song, "-m:ss"; empty once the position has
    // passed the duration (the difference would wrap to a huge number).
    static Bstrlib::BString RemainingText(std::uint32_t duration, std::uint32_t position);

private:
    Trelin::Services::AudioManager::EngineRegistry m_writer;
};

} // namespace Qxv::Services::Launcher
