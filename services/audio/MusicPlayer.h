#pragma once
// The music pages' view of the music engine: follows fifteen of the engine's
// registry values, turns each change into an event on the UI thread, and forwards
// transport, playlist and setting requests to the engine through its client.
// Posts go under the player's own dispatch id, cancelled when it is destroyed, so
// no posted call reaches a player that is gone.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/BString.h"
#include "foundation/DispatcherHandle.h"
#include "foundation/Event.h"
#include "services/audio/RealEventArgument.h"
#include "platform/registry/RegistryTypes.h"
#include "services/audio/AcAM.h"
#include "services/audio/MusicDatabase.h"
#include "services/audio/MusicPropertyInfo.h"

namespace Trelin::Services::AudioManager {

class MusicPlayer {
public:
    static constexpr int kWatchCount = 15;

    // The player of the service registry in force, made on first use (UI thread),
    // with the dispatcher registered then. It ends with that registry, before the
    // client and store it uses; Release ends it earlier. It posts to the dispatcher
    // through a handle, so a registry change that comes after the dispatcher has
    // gone posts nowhere.
    static MusicPlayer &Instance();
    static MusicPlayer *Existing();
    static void Release();

    // Tests hand in their client, store and dispatcher.
    MusicPlayer(AcAM &client, amdb::Database &store, DispatcherHandle dispatcher);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer &) = delete;
    MusicPlayer &operator=(const MusicPlayer &) = delete;

    Trelin::database::MusicDatabase &Database() { return m_database; }

    bool Launch();
    bool Hook();
    bool IsHooked() const { return m_client.IsHooked(); }

    bool StartPlay();
    bool PlayPause();
    bool Stop();
    bool Forward();
    bool Rewind();

    bool SetTimePos(std::uint32_t seconds);
    bool ReloadList(std::uint32_t n);
    bool ReloadListPlay(std::uint32_t n);
    void SetRepeat(std::int32_t mode);
    void SetCurTrackIndex(std::uint32_t index);
    void SetShuffle(bool on);
    void AddPlaylist();
    void Activated();
    void EditPlaylist(const Bstrlib::BString &uid);
    void DeletePlaylist(const Bstrlib::BString &uid);
    void RenamePlaylist(const Bstrlib::BString &uid);
    void CopytoPlaylist(const Bstrlib::BString &uid);
    void AddtoPlaylist(const Bstrlib::BString &text);
    void ShowDRMInfo(const Bstrlib::BString &text);
    bool OpenSonviaMusic();
    bool OpenSonviaMusic_by_Artist(const Bstrlib::BString &artist);

    std::int32_t GetStatus() const { return m_client.GetStatus(); }
    bool GetShuffle() { return m_client.GetShuffle(); }
    std::int32_t GetRepeat() { return m_client.GetRepeat(); }
    std::uint32_t GetCurTrackIndex() { return m_client.GetNowPlayingIndex(); }
    std::uint32_t GetCurTrackDuration();
    std::uint32_t GetCurTrackPosition();

    // Of the song at that position of the database's current list; "" outside it.
    Bstrlib::BString GetSongTitle(std::int32_t index) const;
    Bstrlib::BString GetSongArtist(std::int32_t index) const;
    Bstrlib::BString GetSongAlbum(std::int32_t index) const;
    Bstrlib::BString GetSongAlbumArt(std::int32_t index) const;
    Bstrlib::BString GetSongFilePath(std::int32_t index) const;
    // Fills info with the song the engine plays; false (info untouched) when the
    // engine's index is outside the current list.
    bool GetCurInfo(MusicPropertyInfo *info);

    // Texts of a position change; both empty (and the fraction 0) when the position
    // is past the duration.
    struct PositionTexts {
        std::u16string position;
        std::u16string remaining;
        double fraction = 0;
    };
    static PositionTexts FormatPosition(std::uint32_t position, std::uint32_t duration);

    lodrin::event<void(Bstrlib::BString, Bstrlib::BString, double)> onPositionChange;
    lodrin::event<void(Bstrlib::BString, std::uint32_t)> onDurationChange;
    lodrin::event<void(std::int32_t)> onPlayStatusChange;
    lodrin::event<void(std::uint32_t)> onPlayingIndexChange;
    lodrin::event<void(std::int32_t, bool)> onSettingChange;
    lodrin::event<void()> onListChange;
    lodrin::event<void(std::uint32_t)> onMediaSearching;
    lodrin::event<void(Bstrlib::BString)> onMessageStr;
    lodrin::event<void(Bstrlib::BString)> onPlaySpecificMediaPath;

    // The registry's notification thread calls this for watch row id.
    void OnEngineValueChanged(int id, const std::uint8_t *data, std::uint32_t size);
    int WatchedCount() const;

private:
    void Post(std::function<void()> call);
    void TransportHook();

    AcAM &m_client;
    Trelin::database::MusicDatabase m_database;
    DispatcherHandle m_dispatcher;
    std::uint32_t m_dispatchId = 0;
    std::array<platform::registry::Notification, kWatchCount> m_watches{};
};

} // namespace Trelin::Services::AudioManager
