/*
 * Carries engine state in and page requests out. Each registry watch passes its row number to
 * OnEngineValueChanged, which decodes the raw bytes on the notifying thread and posts a closure
 * that raises the matching event. Requests take the other direction, straight to the client, and
 * the basic transport calls first make sure it is hooked. Song texts come from the database's
 * current list, with the engine supplying only an index. The shuffle flag lives in that database
 * and is set at construction, by SetShuffle and by a reported setting change.
 */
#include "services/audio/MusicPlayer.h"

#include <cstring>
#include <utility>

#include "foundation/CThreadDispatcher.h"
#include "platform/debug/DebugOutput.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Format.h"
#include "services/audio/MusicConfig.h"
#include "services/audio/PlaylistId.h"
#include "services/common/ServiceRegistry.h"
#include "services/audio/store/Database.h"

namespace Trelin::Services::AudioManager {

namespace reg = platform::registry;

namespace {

struct WatchRow {
    const char16_t *subKey;
    const char16_t *value;
};

// The row number is the id that OnEngineValueChanged switches on, so rows and cases must be
// reordered together. Rows 3 to 7, album to volumn, have no case there and raise no event.
constexpr WatchRow kWatchRows[MusicPlayer::kWatchCount] = {
    {kEngineKey, u"status"},
    {kEngineKey, u"position"},
    {kEngineKey, u"duration"},
    {kEngineKey, u"album"},
    {kEngineKey, u"artist"},
    {kEngineKey, u"title"},
    {kEngineKey, u"available"},
    {kEngineKey, u"volumn"},
    {kEngineKey, u"setting"},
    {kEngineKey, u"nowplaying_index"},
    {kEngineKey, u"user_playlist_update_tickcount"},
    {kEngineKey, u"Media_update_tickcount"},
    {kEngineKey, u"Media_searching"},
    {kEngineKey, u"Message_String"},
    {u"\\Software\\Qxv\\Trelin\\Music", u"assign_playmedia_path"},
};

// Copies the bytes instead of casting the pointer, since nothing here promises that the data is
// aligned. On false, value is left as it was.
bool DWordOf(const std::uint8_t *data, std::uint32_t size, std::uint32_t &value)
{
    if (!data || size < 4)
        return false;
    std::memcpy(&value, data, 4);
    return true;
}

// The size counts bytes, so an odd last byte is dropped. The text ends at the first NUL if there
// is one: six bytes holding "ab" and a terminator give "ab". Missing or too short data reads as
// empty.
Bstrlib::BString TextOf(const std::uint8_t *data, std::uint32_t size)
{
    if (!data || size < 2)
        return Bstrlib::BString(u"");
    std::u16string text(reinterpret_cast<const char16_t *>(data), size / 2);
    const auto nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return Bstrlib::BString(text);
}

} // namespace

MusicPlayer &MusicPlayer::Instance()
{
    return ServiceRegistry::Current().Get<MusicPlayer>([] {
        // Made after the client and the store, so it ends before them.
        AcAM &client = AcAM::Instance();
        amdb::Database &store = amdb::Database::Instance();
        return std::make_unique<MusicPlayer>(client, store, CThreadDispatcher::FindHandle());
    });
}

MusicPlayer *MusicPlayer::Existing()
{
    return ServiceRegistry::Current().Find<MusicPlayer>();
}

void MusicPlayer::Release()
{
    ServiceRegistry::Current().End<MusicPlayer>();
}

MusicPlayer::MusicPlayer(AcAM &client, amdb::Database &store, DispatcherHandle dispatcher)
    : m_client(client), m_database(store), m_dispatcher(std::move(dispatcher))
{
    // The id has to exist before the first watch is registered, because a callback may arrive on
    // another thread while the loop is still running, and its Post uses the id.
    m_dispatchId = m_dispatcher.NewDispatchId();
    for (int id = 0; id < kWatchCount; ++id) {
        const reg::Status status = reg::NotifyCallback(
            reg::HKEY_LOCAL_MACHINE, kWatchRows[id].subKey, kWatchRows[id].value,
            [this, id](reg::Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
                OnEngineValueChanged(id, data, size);
            },
            static_cast<std::uintptr_t>(id), m_watches[static_cast<std::size_t>(id)]);
        // The first failure ends the registration. Its slot is set to 0 so that the destructor
        // does not try to close it, and the later slots are still 0 from their initialiser. If row
        // 5 fails, rows 0 to 4 stay watched and WatchedCount gives 5.
        if (status != reg::ERROR_SUCCESS) {
            m_watches[static_cast<std::size_t>(id)] = 0;
            break;
        }
    }
    // The database starts with shuffle off, so it takes over the client's state now instead of
    // waiting for the setting value to change.
    m_database.SetShuffleFlag(m_client.GetShuffle());
}

MusicPlayer::~MusicPlayer()
{
    // Closing a watch guarantees no later callback; then nothing posted may run.
    for (auto &watch : m_watches) {
        if (watch && reg::CloseNotification(watch) == reg::ERROR_SUCCESS)
            watch = 0;
    }
    // This must follow the closes: a callback still running during them could post under the id
    // after an earlier cancel, and that closure would hold a dangling pointer to the player.
    m_dispatcher.CancelAll(m_dispatchId);
}

int MusicPlayer::WatchedCount() const
{
    int n = 0;
    for (auto watch : m_watches)
        n += watch ? 1 : 0;
    return n;
}

void MusicPlayer::Post(std::function<void()> call)
{
    m_dispatcher.Post(m_dispatchId, std::move(call));
}

// Subtracts first and reads the difference as signed, so a position just past the end shows up as
// negative. For position 75 of 200 the texts are "1:15" and "-2:05" and the fraction is 0.375.
MusicPlayer::PositionTexts MusicPlayer::FormatPosition(std::uint32_t position, std::uint32_t duration)
{
    PositionTexts texts;
    const auto remain = static_cast<std::int32_t>(duration - position);
    if (remain < 0)
        return texts;
    const auto left = static_cast<std::uint32_t>(remain);
    texts.position = platform::text::FormatString(u"%d:%02d", position / 60, position % 60);
    texts.remaining = platform::text::FormatString(u"-%d:%02d", left / 60, left % 60);
    // At position 0 of duration 0 this avoids 0/0, which would hand listeners a NaN.
    texts.fraction = duration == 0 ? 0.0 : static_cast<double>(position) / static_cast<double>(duration);
    return texts;
}

// Values are decoded before posting and captured by copy, so no closure refers to the data buffer
// once this call has returned. A number that is too short is dropped without an event.
void MusicPlayer::OnEngineValueChanged(int id, const std::uint8_t *data, std::uint32_t size)
{
    std::uint32_t value = 0;
    switch (id) {
    case 0: {
        MP_STATUS status;
        // The mapping has to succeed before value is used as an index: kNames has eight entries,
        // so MapEngineStatus must refuse anything above 7. The null entries are statuses that
        // leave no trace line.
        if (!DWordOf(data, size, value) || !MapEngineStatus(value, status))
            return;
        static constexpr const char16_t *kNames[] = {nullptr, nullptr, u"[MZP_STATUS_READY]", nullptr,
                                                     u"[MZP_STATUS_PLAY]", u"[MZP_STATUS_PAUSE]", u"[MZP_STATUS_STOP]",
                                                     u"<-- UNHOOKED!!! -->"};
        if (kNames[value])
            platform::debug::Write(kNames[value]);
        // Dropping the hook makes the next transport call go through Hook again, which launches
        // the engine first. Both client updates come before the post, so they are in place when
        // listeners run.
        if (value == ENGINE_CLOSED)
            m_client.SetHooked(false);
        m_client.SetStatus(status);
        Post([this, status] { onPlayStatusChange.invoke(status); });
        return;
    }
    case 1: {
        if (!DWordOf(data, size, value))
            return;
        // If the client leaves this at 0, a position of a few seconds counts as past the end, and
        // the event goes out with empty texts.
        std::uint32_t duration = 0;
        m_client.GetDuration(duration);
        PositionTexts texts = FormatPosition(value, duration);
        Post([this, texts] {
            onPositionChange.invoke(Bstrlib::BString(texts.position), Bstrlib::BString(texts.remaining), texts.fraction);
        });
        return;
    }
    case 2: {
        if (!DWordOf(data, size, value))
            return;
        // Written in the form of a remaining time at position 0, so 185 seconds give "-3:05"; the
        // plain number goes along as the second argument.
        const std::u16string text = platform::text::FormatString(u"-%d:%02d", value / 60, value % 60);
        Post([this, text, value] { onDurationChange.invoke(Bstrlib::BString(text), value); });
        return;
    }
    case 8: {
        if (!DWordOf(data, size, value))
            return;
        // One number carries both settings, so a change of either reports the two together.
        const MP_REPEAT_STATUS repeat = RepeatFromSetting(value);
        const bool shuffle = (value & kSettingShuffle) != 0;
        Post([this, repeat, shuffle] {
            // Set inside the closure because the database belongs to the UI thread, and ahead of
            // the event so that listeners already find the new flag.
            m_database.SetShuffleFlag(shuffle);
            onSettingChange.invoke(repeat, shuffle);
        });
        return;
    }
    case 9:
        if (DWordOf(data, size, value))
            Post([this, value] { onPlayingIndexChange.invoke(value); });
        return;
    case 10:
    // Either counter means that the lists have changed; its value is not looked at, so even an
    // empty payload raises the event.
    case 11:
        Post([this] { onListChange.invoke(); });
        return;
    case 12:
        if (DWordOf(data, size, value))
            Post([this, value] { onMediaSearching.invoke(value); });
        return;
    case 13: {
        Bstrlib::BString text = TextOf(data, size);
        // An empty message is not announced.
        if (text.length() > 0)
            Post([this, text] { onMessageStr.invoke(text); });
        return;
    }
    case 14: {
        Bstrlib::BString text = TextOf(data, size);
        if (text.length() == 0)
            return;
        // Runs on the notifying thread, before the path is posted, so the hook attempt is over
        // when listeners receive it. Its result is not used: the path is announced either way.
        Hook();
        Post([this, text] { onPlaySpecificMediaPath.invoke(text); });
        return;
    }
    default:
        return;
    }
}

// False covers two cases: the client was already hooked and nothing was launched, or the launch
// did not return 1.
bool MusicPlayer::Launch()
{
    if (m_client.IsHooked())
        return false;
    return m_client.Launch() == 1;
}

// The launch result is not examined; the client's own Hook decides what the caller gets.
bool MusicPlayer::Hook()
{
    if (!m_client.IsHooked())
        m_client.Launch();
    return m_client.Hook();
}

// Spares an already hooked client another Hook call. A failed hook does not stop the command that
// follows, whose own result is what the caller sees.
void MusicPlayer::TransportHook()
{
    if (!m_client.IsHooked())
        Hook();
}

bool MusicPlayer::StartPlay()
{
    TransportHook();
    return m_client.StartPlay() == 1;
}

bool MusicPlayer::PlayPause()
{
    TransportHook();
    return m_client.PlayPause() == 1;
}

bool MusicPlayer::Stop()
{
    TransportHook();
    return m_client.Stop() == 1;
}

bool MusicPlayer::Forward()
{
    TransportHook();
    return m_client.Forward() == 1;
}

bool MusicPlayer::Rewind()
{
    TransportHook();
    return m_client.Rewind() == 1;
}

// The result is true whatever the client does, so it says only that the request was handed over.
// Unlike the transport calls, this one does not hook first; the two reload calls below behave the
// same way.
bool MusicPlayer::SetTimePos(std::uint32_t seconds)
{
    m_client.SetPosition(seconds);
    return true;
}

bool MusicPlayer::ReloadList(std::uint32_t n)
{
    m_client.ReloadList(n);
    return true;
}

bool MusicPlayer::ReloadListPlay(std::uint32_t n)
{
    m_client.ReloadListPlay(n);
    return true;
}

void MusicPlayer::SetRepeat(std::int32_t mode) { m_client.SetRepeat(static_cast<MP_REPEAT_STATUS>(mode)); }
void MusicPlayer::SetCurTrackIndex(std::uint32_t index) { m_client.SetNowPlayingIndex(index); }

// The flag and play order are settled before the client is told. Turning shuffle on passes the
// engine's current index to the reordering; turning it off restores the plain order. A setting
// change reported by the engine only sets the flag and does not reorder, so this is the path that
// keeps the two in step.
void MusicPlayer::SetShuffle(bool on)
{
    m_database.SetShuffleFlag(on);
    if (on)
        m_database.ShuffleNowPlayingList(static_cast<std::int32_t>(m_client.GetNowPlayingIndex()));
    else
        m_database.ResetPlayOrder();
    m_client.SetShuffle(on);
}

void MusicPlayer::AddPlaylist() { m_client.AddPlaylist(); }
void MusicPlayer::Activated() { m_client.Activated(); }
// Pages name a playlist by its uid text, while the client wants a number; this call and the next
// three convert it through PlaylistIdOfUid.
void MusicPlayer::EditPlaylist(const Bstrlib::BString &uid)
{
    m_client.EditPlaylist(static_cast<std::uint32_t>(PlaylistIdOfUid(uid.view())));
}
void MusicPlayer::DeletePlaylist(const Bstrlib::BString &uid)
{
    m_client.DeletePlaylist(static_cast<std::uint32_t>(PlaylistIdOfUid(uid.view())));
}
void MusicPlayer::RenamePlaylist(const Bstrlib::BString &uid)
{
    m_client.RenamePlaylist(static_cast<std::uint32_t>(PlaylistIdOfUid(uid.view())));
}
void MusicPlayer::CopytoPlaylist(const Bstrlib::BString &uid)
{
    m_client.CopytoPlaylist(static_cast<std::uint32_t>(PlaylistIdOfUid(uid.view())));
}
void MusicPlayer::AddtoPlaylist(const Bstrlib::BString &text) { m_client.AddtoPlaylist(text.view()); }
void MusicPlayer::ShowDRMInfo(const Bstrlib::BString &text) { m_client.ShowDRMInfo(text.view()); }
bool MusicPlayer::OpenSonviaMusic() { return m_client.OpenSonviaMusic() == 1; }
bool MusicPlayer::OpenSonviaMusic_by_Artist(const Bstrlib::BString &artist)
{
    return m_client.OpenSonviaMusic_by_Artist(artist.view()) == 1;
}

// Gives 0 when the client stores nothing, so a caller cannot tell an unknown duration from an
// empty one.
std::uint32_t MusicPlayer::GetCurTrackDuration()
{
    std::uint32_t value = 0;
    m_client.GetDuration(value);
    return value;
}

std::uint32_t MusicPlayer::GetCurTrackPosition()
{
    std::uint32_t value = 0;
    m_client.GetPosition(value);
    return value;
}

namespace {
// The member pointer lets the five getters share one lookup and one answer for a position outside
// the list. The shared pointer keeps the record alive while its text is copied.
template <class Field>
Bstrlib::BString SongField(const Trelin::database::MusicDatabase &database, std::int32_t index, Field field)
{
    auto song = database.SongAt(index);
    return song ? (*song).*field : Bstrlib::BString(u"");
}
} // namespace

Bstrlib::BString MusicPlayer::GetSongTitle(std::int32_t i) const { return SongField(m_database, i, &database::MusicInfo::Title); }
Bstrlib::BString MusicPlayer::GetSongArtist(std::int32_t i) const { return SongField(m_database, i, &database::MusicInfo::Artist); }
Bstrlib::BString MusicPlayer::GetSongAlbum(std::int32_t i) const { return SongField(m_database, i, &database::MusicInfo::Album); }
Bstrlib::BString MusicPlayer::GetSongAlbumArt(std::int32_t i) const { return SongField(m_database, i, &database::MusicInfo::ArtPath); }
Bstrlib::BString MusicPlayer::GetSongFilePath(std::int32_t i) const { return SongField(m_database, i, &database::MusicInfo::FilePath); }

bool MusicPlayer::GetCurInfo(MusicPropertyInfo *info)
{
    if (!info)
        return false;
    // The engine reports only an index, so the song is right only while the database's current
    // list is the one being played.
    auto song = m_database.SongAt(static_cast<std::int32_t>(m_client.GetNowPlayingIndex()));
    if (!song)
        return false;
    info->Title = song->Title;
    info->Artist = song->Artist;
    info->Album = song->Album;
    info->Genre = song->Genre;
    info->Composer = song->Composer;
    info->Location = song->FilePath;
    const std::uint32_t duration = GetCurTrackDuration();
    // Minutes are padded here, unlike in the position texts: 185 seconds give "03:05".
    info->Length = Bstrlib::BString(platform::text::FormatString(u"%02d:%02d", duration / 60, duration % 60));
    return true;
}

} // namespace Trelin::Services::AudioManager
