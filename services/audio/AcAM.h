#pragma once
// The shell's client of the music engine: starts and finds the engine, keeps what
// it knows of the engine's state, reads its state values and writes commands
// through the registry channel (EngineChannel.h). One per process.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/audio/EngineChannel.h"
#include "services/audio/EngineRegistry.h"

namespace Trelin::Services::AudioManager {

class AcAM {
public:
    // The client of the service registry in force, made on first use.
    static AcAM &Instance();

    AcAM() = default;
    virtual ~AcAM() = default;
    AcAM(const AcAM &) = delete;
    AcAM &operator=(const AcAM &) = delete;

    virtual void SetHooked(bool hooked) { m_bHooked = hooked; }
    virtual bool IsHooked() const { return m_bHooked; }
    virtual void SetStatus(MP_STATUS status) { m_eStatus = status; }
    virtual MP_STATUS GetStatus() const { return m_eStatus; }

    virtual int Launch();
    virtual bool Hook();
    virtual int UnHook();
    virtual int StartPlay();
    virtual int PlayPause();
    virtual int Stop();
    virtual int Forward();
    virtual int Rewind();
    virtual int VolumeUp();
    virtual int VolumeDown();
    virtual int ReloadList(std::uint32_t n);
    virtual int ReloadListPlay(std::uint32_t n);
    virtual bool GetTitle(char16_t *buffer, std::uint32_t size);
    virtual bool GetAlbum(char16_t *buffer, std::uint32_t size);
    virtual bool GetArtist(char16_t *buffer, std::uint32_t size);
    virtual bool GetPosition(std::uint32_t &out);
    virtual int SetPosition(std::uint32_t seconds);
    virtual bool GetDuration(std::uint32_t &out);
    virtual std::uint32_t GetVolume();
    virtual int ToggleSettingBit0();
    virtual std::uint32_t GetSettingBit0();
    virtual std::uint32_t GetForward();
    virtual std::uint32_t GetRewind();
    virtual std::uint32_t GetNowPlayingIndex();
    virtual int SetNowPlayingIndex(std::uint32_t index);
    virtual MP_REPEAT_STATUS GetRepeat();
    virtual int SetRepeat(MP_REPEAT_STATUS mode);
    virtual bool GetShuffle();
    virtual int SetShuffle(bool on);
    virtual int EditPlaylist(std::uint32_t n);
    virtual int AddPlaylist();
    virtual int DeletePlaylist(std::uint32_t n);
    virtual int RenamePlaylist(std::uint32_t n);
    virtual int CopytoPlaylist(std::uint32_t n);
    virtual int AddtoPlaylist(std::u16string_view text);
    virtual int ShowDRMInfo(std::u16string_view text);
    virtual int Activated();
    virtual int OpenSonviaMusic();
    virtual int OpenSonviaMusic_by_Artist(std::u16string_view artist);

    std::uint32_t HookedVolume() const { return m_dwVolume; }
    EngineRegistry &Writer() { return m_writer; }

    // How long Launch looks for the engine's window: tries, one every interval.
    static constexpr int kLaunchTries = 50;
    static constexpr int kLaunchIntervalMs = 100;

protected:
    int SendCommand(std::uint16_t id);
    int SendCommandValue(std::uint16_t id, std::uint32_t value);
    int SendCommandString(std::uint16_t id, std::u16string_view text);

private:
    bool ReadText(std::u16string_view name, char16_t *buffer, std::uint32_t size);
    int SendVolume(std::int64_t volume);

    // Written by the registry's notification thread, read by the UI thread.
    std::atomic<bool> m_bHooked{false};
    std::atomic<MP_STATUS> m_eStatus{MP_STATUS_STOPPED};
    std::uint32_t m_dwVolume = 0;
    EngineRegistry m_writer;
};

// True when a window of the engine's class exists.
bool EngineWindowExists();
// Starts the engine's program with its parameter, then looks for its window up to
// tries times, interval ms apart; true when it appeared.
bool StartEngineAndWait(int tries, int intervalMs, bool lookFirst);

} // namespace Trelin::Services::AudioManager
