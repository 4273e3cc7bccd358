/*
 * Gathers the Lua module "audio_manager_svc" from static binding objects, which register with one
 * shared module object as they are constructed. The objects here add the shared service classes,
 * the list generators for songs, tree rows and playlists, and the constants; the module's other
 * binding files add their classes and functions in the same way. OpenAudioManagerModule is the
 * final step: it refers to the binding files so that they are linked in, then opens the collected
 * module on a Lua state. Registration must therefore be finished before the opener runs.
 */
#include "swig/audio_manager/audio_managerluabindings.h"

#include "foundation/SwigBinding.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/MusicConfig.h"
#include "services/audio/MusicGenerators.h"
#include "services/audio/MusicTreeInfo.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

// C++ leaves the order of static initialisation between source files open, so a module at
// namespace scope could be used before it was built. Here the first binding to ask for it builds
// it, whichever file that is in. The module is then complete before that binding is, and since
// statics are destroyed in reverse order, it also outlives the binding at exit.
lodrin::swig::Module &AudioManagerModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("audio_manager_svc");
    return module;
}

// Has the signature of a Lua C function, so it fits the setter place of an attribute. The value
// being assigned is not looked at, so even assigning an equal value raises the error.
int RefuseImmutable(lua_State *L)
{
    lua_pushliteral(L, "This variable is immutable");
    // Raises the value on top of the stack, so the message has to be pushed first. Control does
    // not come back from here, which is why no return statement follows.
    lodrin::swig::RaiseTop(L);
}

namespace {

using namespace lodrin::swig;
using namespace Trelin::Services::AudioManager;
using Trelin::database::MusicInfo;
using Trelin::database::MusicTreeInfo;
using Trelin::database::PlaylistInfo;

// Comes first among the objects of this file, and statics in one file are built in order of
// definition, so these classes are registered before the generators below.
const CommonServiceClasses s_common(AudioManagerModule());

// One object registers three related types for songs: the collection, the generator base and the
// library generator. The short names are run together because a Lua identifier cannot contain "::"
// or angle brackets; the pretty strings carry the C++ spelling.
const GeneratorBinding<MusicInfo> s_songGenerators(AudioManagerModule(), {
    .collection = "ICollectionMusicInfo",
    .collectionPretty = "ICollection<Trelin::database::MusicInfo > *",
    .base = "ItemGeneratorBaseMusicInfo",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::MusicInfo > *",
    .library = "LibraryGeneratorMusicInfo",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::MusicInfo > *",
    .serviceArguments = true,
});

// The same three types for tree rows. The record's name is part of every script name, which keeps
// these apart from the song and playlist types in the shared module.
const GeneratorBinding<MusicTreeInfo> s_treeGenerators(AudioManagerModule(), {
    .collection = "ICollectionMusicTreeInfo",
    .collectionPretty = "ICollection<Trelin::database::MusicTreeInfo > *",
    .base = "ItemGeneratorBaseMusicTreeInfo",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::MusicTreeInfo > *",
    .library = "LibraryGeneratorMusicTreeInfo",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::MusicTreeInfo > *",
    .serviceArguments = true,
});

const GeneratorBinding<PlaylistInfo> s_playlistGenerators(AudioManagerModule(), {
    .collection = "ICollectionPlaylistInfo",
    .collectionPretty = "ICollection<Trelin::database::PlaylistInfo > *",
    .base = "ItemGeneratorBasePlaylistInfo",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::PlaylistInfo > *",
    .library = "LibraryGeneratorPlaylistInfo",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::PlaylistInfo > *",
    .serviceArguments = true,
});

// The values come from MusicConfig's own enumerators, so scripts and C++ cannot disagree on an
// index. Eighteen names stand before CONFIG_STRING_SETTINGS_MAX, matching the 18 rows of the
// settings table. A new setting needs a line here as well, or a page reading its name finds nil.
const ConstantBinding s_settings(AudioManagerModule(), {
    {"CONFIG_GROUP", MusicConfig::CONFIG_GROUP},
    {"CONFIG_NOWPLAYING_ORDER", MusicConfig::CONFIG_NOWPLAYING_ORDER},
    {"CONFIG_NOWPLAYING_GROUP", MusicConfig::CONFIG_NOWPLAYING_GROUP},
    {"CONFIG_NOWPLAYING_ARTIST", MusicConfig::CONFIG_NOWPLAYING_ARTIST},
    {"CONFIG_NOWPLAYING_ALBUM", MusicConfig::CONFIG_NOWPLAYING_ALBUM},
    {"CONFIG_NOWPLAYING_GENRE", MusicConfig::CONFIG_NOWPLAYING_GENRE},
    {"CONFIG_NOWPLAYING_COMPOSER", MusicConfig::CONFIG_NOWPLAYING_COMPOSER},
    {"CONFIG_NOWPLAYING_PLAYLIST", MusicConfig::CONFIG_NOWPLAYING_PLAYLIST},
    {"CONFIG_CURRENT_ARTIST", MusicConfig::CONFIG_CURRENT_ARTIST},
    {"CONFIG_CURRENT_ALBUM", MusicConfig::CONFIG_CURRENT_ALBUM},
    {"CONFIG_CURRENT_GENRE", MusicConfig::CONFIG_CURRENT_GENRE},
    {"CONFIG_CURRENT_COMPOSER", MusicConfig::CONFIG_CURRENT_COMPOSER},
    {"CONFIG_CURRENT_PLAYLIST", MusicConfig::CONFIG_CURRENT_PLAYLIST},
    {"CONFIG_CURRENT_PLAYLIST_NAME", MusicConfig::CONFIG_CURRENT_PLAYLIST_NAME},
    {"CONFIG_WHEEL_SKIP_VALUE", MusicConfig::CONFIG_WHEEL_SKIP_VALUE},
    {"CONFIG_CURRENT_PLAYINDEX", MusicConfig::CONFIG_CURRENT_PLAYINDEX},
    {"CONFIG_CURRENT_SCROLLVALUE", MusicConfig::CONFIG_CURRENT_SCROLLVALUE},
    {"CONFIG_ASSIGN_PLAYMEDIA_PATH", MusicConfig::CONFIG_ASSIGN_PLAYMEDIA_PATH},
    {"CONFIG_STRING_SETTINGS_MAX", MusicConfig::CONFIG_STRING_SETTINGS_MAX},
});

// Taken from the C++ constants, so a changed value reaches scripts with the next build. The TID_,
// VID_ and FID_ entries of s_library are written as numbers and have to be kept in step by hand.
const ConstantBinding s_player(AudioManagerModule(), {
    {"MP_STATUS_UNKNOWN", MP_STATUS_UNKNOWN},
    {"MP_STATUS_SEARCHING", MP_STATUS_SEARCHING},
    {"MP_STATUS_STOPPED", MP_STATUS_STOPPED},
    {"MP_STATUS_PLAYING", MP_STATUS_PLAYING},
    {"MP_STATUS_PAUSED", MP_STATUS_PAUSED},
    {"MP_STATUS_NOMUSIC", MP_STATUS_NOMUSIC},
    {"MP_STATUS_CLOSE", MP_STATUS_CLOSE},
    {"MP_STATUS_READY", MP_STATUS_READY},
    {"MP_REPEAT_OFF", MP_REPEAT_OFF},
    {"MP_REPEAT_ON", MP_REPEAT_ON},
    {"MP_REPEAT_ONE", MP_REPEAT_ONE},
});

// The library's tables, views, field bits, song states and tree rows.
const ConstantBinding s_library(AudioManagerModule(), {
    {"TID_NULL", 0}, {"TID_SONG", 1}, {"TID_NOWPLAYING", 2}, {"TID_PLAYLIST", 3}, {"TID_PLAYLISTSONGS", 4},
    {"VID_SONG_OF_FILEPATH", 5}, {"VID_ARTISTS", 6}, {"VID_ALBUMS", 7}, {"VID_GENRES", 8},
    {"VID_COMPOSERS", 9}, {"VID_SONGS_OF_ARTIST", 10}, {"VID_SONGS_OF_ALBUM", 11},
    {"VID_SONGS_OF_GENRE", 12}, {"VID_SONGS_OF_COMPOSER", 13}, {"VID_SONGS_OF_TYPE", 14},
    {"VID_ALBUMS_OF_ARTIST", 15}, {"VID_ARTISTS_OF_GENRE", 16}, {"VID_ARTISTS_OF_COMPOSER", 17},
    {"VID_ALBUMS_OF_COMPOSER", 18}, {"VID_ALBUMS_OF_GENRE", 19}, {"VID_SONGS_OF_ARTIST_ALBUM", 20},
    {"VID_SONGS_OF_GENRE_ARTIST", 21}, {"VID_SONGS_OF_GENRE_ALBUM", 22},
    {"VID_SONGS_OF_COMPOSER_ARTIST", 23}, {"VID_SONGS_OF_COMPOSER_ALBUM", 24},
    {"VID_ALBUMS_OF_GENRE_ARTIST", 25}, {"VID_SONGS_OF_GENRE_ARTIST_ALBUM", 26},
    {"VID_SONGS_OF_PLAYLIST", 27}, {"VID_SONGS_INFO_OF_PLAYLIST", 28},
    {"FID_NULL", 0}, {"FID_SONG_FILEPATH", 2}, {"FID_SONG_ALBUM", 4}, {"FID_SONG_TITLE", 8},
    {"FID_SONG_ARTIST", 16}, {"FID_SONG_GENRE", 32}, {"FID_SONG_COMPOSER", 64}, {"FID_SONG_TYPE", 128},
    {"FID_SONG_STATUS", 256}, {"FID_SONG_TRACK_INDEX", 512}, {"FID_SONG_ALBUM_ART", 1024},
    {"FID_NOWPLAYING_INDEX", 2}, {"FID_NOWPLAYING_FILEPATH", 4}, {"FID_NOWPLAYING_SHUFFLE_INDEX", 8},
    {"FID_NOWPLAYING_TITLE", 16}, {"FID_NOWPLAYING_ALBUM", 32}, {"FID_NOWPLAYING_ARTIST", 64},
    {"FID_NOWPLAYING_ALBUM_ART", 128},
    {"FID_PLAYLIST_NAME", 2}, {"FID_PLAYLIST_TYPE", 4}, {"FID_PLAYLIST_UID", 8}, {"FID_PLAYLIST_PL_FILEPATH", 16},
    {"FID_PLAYLISTSONGS_PLAYLIST_UID", 2}, {"FID_PLAYLISTSONGS_SONG_INDEX", 4},
    {"FID_PLAYLISTSONGS_SONG_FILEPATH", 8}, {"FID_PLAYLISTSONGS_SONG_TITLE", 16},
    {"SONG_STATUS_DRM_VALID", 128}, {"SONG_STATUS_DRM_INVALID", 256},
    {"FOLD_NONE", MusicTreeInfo::FOLD_NONE}, {"FOLD_COLLAPSED", MusicTreeInfo::FOLD_COLLAPSED},
    {"FOLD_EXPANDED", MusicTreeInfo::FOLD_EXPANDED},
    {"TYPE_NONE", MusicTreeInfo::TYPE_NONE}, {"TYPE_ALLSONGS", MusicTreeInfo::TYPE_ALLSONGS},
    {"TYPE_ARTIST", MusicTreeInfo::TYPE_ARTIST}, {"TYPE_ALBUM", MusicTreeInfo::TYPE_ALBUM},
});

} // namespace

int OpenAudioManagerModule(lua_State *state)
{
    // These calls matter for the references they create. A new binding file needs its own Link
    // function called here; without it, a static library's linker may leave the file out, and its
    // classes would be missing at run time with no build error.
    LinkMusicPlayerBinding();
    LinkMusicSettingsBinding();
    LinkMusicHelperBinding();
    LinkMusicDatabaseBinding();
    LinkMusicRecordsBinding();
    // By now the static objects have registered, so this call publishes the whole collection to
    // the given state.
    AudioManagerModule().Open(state);
    // With no result from the opener, require() gives true unless package.loaded was set for the
    // name, so pages use the globals and not require's return value.
    return 0;
}

} // namespace Trelin::swig
