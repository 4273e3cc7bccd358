// Script class "MusicPlayer": the process's music player, its transport and
// playlist requests, the engine's state read live and its nine events.
#include "foundation/SwigBinding.h"
#include "services/audio/MusicPlayer.h"
#include "swig/DependentEvent.h"
#include "swig/audio_manager/audio_managerluabindings.h"

namespace Trelin::swig {

// The body is empty because the reference is what counts: OpenAudioManagerModule calls this
// function, so a linker taking objects from a static library must pull this one in. The binding
// objects below come along with it. They sit in an unnamed namespace, so no other file could name
// them to get the same effect.
void LinkMusicPlayerBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::AudioManager::MusicPlayer;
using Trelin::Services::AudioManager::MusicPropertyInfo;

// Wraps the singleton accessor as a free function returning a reference, the form that Function<>
// takes at the end of this file. Scripts thus work on the same player object as the C++ code, not
// on a player of their own.
MusicPlayer &Instance() { return MusicPlayer::Instance(); }

// The record to fill must be given: nil is refused.
bool GetCurInfo(MusicPlayer &self, MusicPropertyInfo &info) { return self.GetCurInfo(&info); }

// There is no constructor or destructor here, so a script can neither create the player nor end
// its life. The strings are the script's names and the pointers the C++ members: renaming a member
// breaks the build here, while changing a string breaks pages only when they run. Attributes reuse
// the methods' getters, so Status and GetStatus() give the same reading. Assigning to Shuffle runs
// SetShuffle, but assigning to Status or to an event name runs RefuseImmutable and raises an
// error. GetCurInfo goes through the wrapper above because the member itself takes a pointer.
const ClassBinding<MusicPlayer> s_player(AudioManagerModule(), {
    .name = "MusicPlayer",
    .pretty = "Trelin::Services::AudioManager::MusicPlayer *",
    .methods = {
        {"Launch", Method<&MusicPlayer::Launch>},
        {"Hook", Method<&MusicPlayer::Hook>},
        {"IsHooked", Method<&MusicPlayer::IsHooked>},
        {"ReloadList", Method<&MusicPlayer::ReloadList>},
        {"ReloadListPlay", Method<&MusicPlayer::ReloadListPlay>},
        {"Database", Method<&MusicPlayer::Database>},
        {"GetSongTitle", Method<&MusicPlayer::GetSongTitle>},
        {"GetSongArtist", Method<&MusicPlayer::GetSongArtist>},
        {"GetSongAlbum", Method<&MusicPlayer::GetSongAlbum>},
        {"GetSongAlbumArt", Method<&MusicPlayer::GetSongAlbumArt>},
        {"GetSongFilePath", Method<&MusicPlayer::GetSongFilePath>},
        {"GetCurInfo", Function<&GetCurInfo>},
        {"ShowDRMInfo", Method<&MusicPlayer::ShowDRMInfo>},
        {"Activated", Method<&MusicPlayer::Activated>},
        {"EditPlaylist", Method<&MusicPlayer::EditPlaylist>},
        {"AddPlaylist", Method<&MusicPlayer::AddPlaylist>},
        {"DeletePlaylist", Method<&MusicPlayer::DeletePlaylist>},
        {"RenamePlaylist", Method<&MusicPlayer::RenamePlaylist>},
        {"CopytoPlaylist", Method<&MusicPlayer::CopytoPlaylist>},
        {"AddtoPlaylist", Method<&MusicPlayer::AddtoPlaylist>},
        {"OpenSonviaMusic", Method<&MusicPlayer::OpenSonviaMusic>},
        {"OpenSonviaMusic_by_Artist", Method<&MusicPlayer::OpenSonviaMusic_by_Artist>},
        {"StartPlay", Method<&MusicPlayer::StartPlay>},
        {"PlayPause", Method<&MusicPlayer::PlayPause>},
        {"Stop", Method<&MusicPlayer::Stop>},
        {"Forward", Method<&MusicPlayer::Forward>},
        {"Rewind", Method<&MusicPlayer::Rewind>},
        {"SetTimePos", Method<&MusicPlayer::SetTimePos>},
        {"GetStatus", Method<&MusicPlayer::GetStatus>},
        {"GetShuffle", Method<&MusicPlayer::GetShuffle>},
        {"SetShuffle", Method<&MusicPlayer::SetShuffle>},
        {"GetRepeat", Method<&MusicPlayer::GetRepeat>},
        {"SetRepeat", Method<&MusicPlayer::SetRepeat>},
        {"GetCurTrackIndex", Method<&MusicPlayer::GetCurTrackIndex>},
        {"SetCurTrackIndex", Method<&MusicPlayer::SetCurTrackIndex>},
        {"GetCurTrackDuration", Method<&MusicPlayer::GetCurTrackDuration>},
        {"GetCurTrackPosition", Method<&MusicPlayer::GetCurTrackPosition>},
    },
    .attributes = {
        {"onPositionChange", DependentEvent<&MusicPlayer::onPositionChange>, &RefuseImmutable},
        {"onDurationChange", DependentEvent<&MusicPlayer::onDurationChange>, &RefuseImmutable},
        {"onPlayStatusChange", DependentEvent<&MusicPlayer::onPlayStatusChange>, &RefuseImmutable},
        {"onPlayingIndexChange", DependentEvent<&MusicPlayer::onPlayingIndexChange>, &RefuseImmutable},
        {"onSettingChange", DependentEvent<&MusicPlayer::onSettingChange>, &RefuseImmutable},
        {"onListChange", DependentEvent<&MusicPlayer::onListChange>, &RefuseImmutable},
        {"onMediaSearching", DependentEvent<&MusicPlayer::onMediaSearching>, &RefuseImmutable},
        {"onMessageStr", DependentEvent<&MusicPlayer::onMessageStr>, &RefuseImmutable},
        {"onPlaySpecificMediaPath", DependentEvent<&MusicPlayer::onPlaySpecificMediaPath>, &RefuseImmutable},
        {"Status", Method<&MusicPlayer::GetStatus>, &RefuseImmutable},
        {"CurTrackDuration", Method<&MusicPlayer::GetCurTrackDuration>, &RefuseImmutable},
        {"CurTrackPosition", Method<&MusicPlayer::GetCurTrackPosition>, &RefuseImmutable},
        {"Shuffle", Method<&MusicPlayer::GetShuffle>, Method<&MusicPlayer::SetShuffle>},
        {"Repeat", Method<&MusicPlayer::GetRepeat>, Method<&MusicPlayer::SetRepeat>},
        {"CurTrackIndex", Method<&MusicPlayer::GetCurTrackIndex>, Method<&MusicPlayer::SetCurTrackIndex>},
    },
});

// With no constructor in the class table, this function is how a script obtains the player from
// this file's bindings. Static objects of one file are built from top to bottom, so the class is
// already registered when this line runs.
const FunctionBinding s_instance(AudioManagerModule(), "MusicPlayer_Instance", Function<&Instance>);

} // namespace

} // namespace Trelin::swig
