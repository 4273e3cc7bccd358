// Script classes "MusicDatabase" (the music library's queries) and its query
// results "IQueryResultMusicInfo", "IQueryResultMusicTreeInfo" and
// "IQueryResultPlaylistInfo", each handed to the script with a reference of its own.
#include "foundation/SwigBinding.h"
#include "services/audio/MusicDatabase.h"
#include "swig/CountedValue.h"
#include "swig/DependentEvent.h"
#include "swig/audio_manager/audio_managerluabindings.h"

namespace Trelin::swig {

// An empty anchor for the linker: a reference to it from elsewhere keeps this file, and so the
// static registrations below, in the program.
void LinkMusicDatabaseBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::IQueryResult;
using Trelin::database::MusicDatabase;
using Trelin::database::MusicInfo;
using Trelin::database::MusicTreeInfo;
using Trelin::database::MusicWhereConditions;
using Trelin::database::PlaylistInfo;

// Shared last step of the query wrappers. T cannot be deduced from the callable, so callers name
// the row type, and that decides which result class the script sees.
template <class T, class Make>
void PushResult(lua_State *L, Make &&make)
{
    // The query's own return type is first turned into a counted pointer to the IQueryResult<T>
    // interface, because that is the type ResultClass registers. The reference handed over here is
    // the one its destructor, ReleaseCounted, gives back.
    PushAdopted(L, AdoptReference<IQueryResult<T>>([&] { return boost::intrusive_ptr<IQueryResult<T>>(make()); }));
}

// A result of the database's current state (no arguments).
template <class T, MusicDatabase::Result<T> (MusicDatabase::*Get)() const>
int Current(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const MusicDatabase *self = SelfArg<MusicDatabase>(L);
        PushResult<T>(L, [&] { return (self->*Get)(); });
        return 1;
    });
}

// The counterpart of Current for getters that are not const. A pointer to a non-const member
// function does not convert to a const one, so one template cannot take both kinds, and self has
// to be non-const here.
template <class T, MusicDatabase::Result<T> (MusicDatabase::*Get)()>
int Refreshed(lua_State *L)
{
    return Guard(L, [L]() -> int {
        MusicDatabase *self = SelfArg<MusicDatabase>(L);
        PushResult<T>(L, [&] { return (self->*Get)(); });
        return 1;
    });
}

int GetList(lua_State *L)
{
    return Guard(L, [L]() -> int {
        MusicDatabase *self = SelfArg<MusicDatabase>(L);
        // Arguments start at 2, since self takes index 1: a script's db:GetList(view, conditions)
        // puts view at 2 and conditions at 3.
        const int view = Arg<int>(L, 2);
        const MusicWhereConditions *conditions = Arg<const MusicWhereConditions *>(L, 3);
        PushResult<MusicInfo>(L, [&] { return self->GetList(view, conditions); });
        return 1;
    });
}

// Registers one query-result class for row type T. There is no script constructor, so scripts get
// results from the database's getters. No item or count method is listed either; those have to
// come from the ICollection<T> base, whose type name is passed in as collectionPretty.
template <class T>
struct ResultClass {
    ResultClass(const char *name, const char *pretty, const char *collectionPretty)
        : binding(AudioManagerModule(), {
              .name = name,
              .pretty = pretty,
              .destructor = &ReleaseCounted<IQueryResult<T>>,
              .methods = {{"GetQueryOutDated", DependentEvent<&IQueryResult<T>::QueryOutDated>}},
              .attributes = {{"QueryOutDated", DependentEvent<&IQueryResult<T>::QueryOutDated>, &RefuseImmutable}},
              .bases = {Base<IQueryResult<T>, ICollection<T>>(collectionPretty)},
          })
    {
    }
    ClassBinding<IQueryResult<T>> binding;
};

// The three strings are the name scripts see, the C++ type name and the type name of the base
// collection. Each of the three row types passed to PushResult in this file has such a class; a
// query with a new row type needs one as well.
const ResultClass<MusicInfo> s_songs("IQueryResultMusicInfo",
                                     "Trelin::database::IQueryResult<Trelin::database::MusicInfo > *",
                                     "ICollection<Trelin::database::MusicInfo > *");
const ResultClass<MusicTreeInfo> s_tree("IQueryResultMusicTreeInfo",
                                        "Trelin::database::IQueryResult<Trelin::database::MusicTreeInfo > *",
                                        "ICollection<Trelin::database::MusicTreeInfo > *");
const ResultClass<PlaylistInfo> s_playlists("IQueryResultPlaylistInfo",
                                            "Trelin::database::IQueryResult<Trelin::database::PlaylistInfo > *",
                                            "ICollection<Trelin::database::PlaylistInfo > *");

// Naming each wrapper once lets the table below use the same function for the method and for the
// attribute, so CurMusicList and GetCurMusicList() cannot drift apart. Both run the query getter
// and push a result with its own reference.
constexpr auto kCurMusicList = &Current<MusicInfo, &MusicDatabase::GetCurMusicList>;
constexpr auto kCurGroupList = &Current<MusicInfo, &MusicDatabase::GetCurGroupList>;
constexpr auto kCurTreeGroupList = &Current<MusicTreeInfo, &MusicDatabase::GetCurTreeGroupList>;
// These two use Refreshed because their getters are not const, so even reading the attribute calls
// a function that is allowed to change the database object.
constexpr auto kCurAlbumArtList = &Refreshed<MusicInfo, &MusicDatabase::GetCurAlbumArtList>;
constexpr auto kAllPlaylists = &Refreshed<PlaylistInfo, &MusicDatabase::GetAllPlaylists>;

// Scripts can create a MusicDatabase themselves, and DeleteObject then frees it. Results already
// handed out are released separately, through their own counts. The attributes are getters only:
// each passes RefuseImmutable where a setter would go. Count is the one whose name differs from
// its method, GetListCount. GetList is a method alone, since it needs arguments that an attribute
// read cannot carry.
const ClassBinding<MusicDatabase> s_database(AudioManagerModule(), {
    .name = "MusicDatabase",
    .pretty = "Trelin::database::MusicDatabase *",
    .constructor = Constructor<MusicDatabase>,
    .destructor = DeleteObject<MusicDatabase>,
    .methods = {
        {"Select", Method<&MusicDatabase::Select>},
        {"SelectGroup", Method<&MusicDatabase::SelectGroup>},
        {"SelectTreeGroup", Method<&MusicDatabase::SelectTreeGroup>},
        {"SelectPlayingList", Method<&MusicDatabase::SelectPlayingList>},
        {"SetPlayingList", Method<&MusicDatabase::SetPlayingList>},
        {"GetAlbumArtIndex", Method<&MusicDatabase::GetAlbumArtIndex>},
        {"GetList", &GetList},
        {"ShuffleNowPlayingList", Method<&MusicDatabase::ShuffleNowPlayingList>},
        {"GetIndexForShuffle", Method<&MusicDatabase::GetIndexForShuffle>},
        {"CheckGroupMusics", Method<&MusicDatabase::CheckGroupMusics>},
        {"GetListCount", Method<&MusicDatabase::GetListCount>},
        {"GetNowPlayingCount", Method<&MusicDatabase::GetNowPlayingCount>},
        {"GetCurMusicList", kCurMusicList},
        {"GetCurGroupList", kCurGroupList},
        {"GetCurAlbumArtList", kCurAlbumArtList},
        {"GetCurTreeGroupList", kCurTreeGroupList},
        {"GetAllPlaylists", kAllPlaylists},
    },
    .attributes = {
        {"Count", Method<&MusicDatabase::GetListCount>, &RefuseImmutable},
        {"NowPlayingCount", Method<&MusicDatabase::GetNowPlayingCount>, &RefuseImmutable},
        {"CurMusicList", kCurMusicList, &RefuseImmutable},
        {"CurGroupList", kCurGroupList, &RefuseImmutable},
        {"CurTreeGroupList", kCurTreeGroupList, &RefuseImmutable},
        {"CurAlbumArtList", kCurAlbumArtList, &RefuseImmutable},
        {"AllPlaylists", kAllPlaylists, &RefuseImmutable},
    },
});

} // namespace

} // namespace Trelin::swig
