// Script classes of the music library's records: "MusicInfo" (a song),
// "MusicTreeInfo" (a row of the group tree), "PlaylistInfo" and the query
// values "MusicWhereConditions".
#include "foundation/SwigBinding.h"
#include "services/audio/MusicInfo.h"
#include "services/audio/MusicTreeInfo.h"
#include "services/audio/MusicWhereConditions.h"
#include "services/audio/PlaylistInfo.h"
#include "swig/audio_manager/audio_managerluabindings.h"

#include <new>

namespace Trelin::swig {

// Called by OpenAudioManagerModule to keep this object file in the link; the record classes
// register through the static objects below, not through this call.
void LinkMusicRecordsBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::MusicInfo;
using Trelin::database::MusicTreeInfo;
using Trelin::database::MusicWhereConditions;
using Trelin::database::PlaylistInfo;

// Read and write a field by methods and by an attribute of the same name.
#define TRELIN_FIELD(Class, name)                                                                                  \
    {"Get" #name, FieldGet<&Class::name>}, { "Set" #name, FieldSet<&Class::name> }
// The # operator turns the field name into the script's name, so TRELIN_ATTRIBUTE(MusicInfo,
// Title) gives {"Title", FieldGet<&MusicInfo::Title>, FieldSet<&MusicInfo::Title>}. Renaming a C++
// field therefore renames the script attribute too.
#define TRELIN_ATTRIBUTE(Class, name) { #name, FieldGet<&Class::name>, FieldSet<&Class::name> }

// Scripts may create and destroy songs. IsRealized is the one field offered as an attribute
// without a Get and Set method pair.
const ClassBinding<MusicInfo> s_song(AudioManagerModule(), {
    .name = "MusicInfo",
    .pretty = "Trelin::database::MusicInfo *",
    .constructor = Constructor<MusicInfo>,
    .destructor = DeleteObject<MusicInfo>,
    .methods = {
        TRELIN_FIELD(MusicInfo, ArtPath), TRELIN_FIELD(MusicInfo, Title), TRELIN_FIELD(MusicInfo, Artist),
        TRELIN_FIELD(MusicInfo, Album), TRELIN_FIELD(MusicInfo, Genre), TRELIN_FIELD(MusicInfo, Composer),
        TRELIN_FIELD(MusicInfo, FilePath), TRELIN_FIELD(MusicInfo, State),
    },
    .attributes = {
        TRELIN_ATTRIBUTE(MusicInfo, IsRealized), TRELIN_ATTRIBUTE(MusicInfo, ArtPath),
        TRELIN_ATTRIBUTE(MusicInfo, Title), TRELIN_ATTRIBUTE(MusicInfo, Artist),
        TRELIN_ATTRIBUTE(MusicInfo, Album), TRELIN_ATTRIBUTE(MusicInfo, Genre),
        TRELIN_ATTRIBUTE(MusicInfo, Composer), TRELIN_ATTRIBUTE(MusicInfo, FilePath),
        TRELIN_ATTRIBUTE(MusicInfo, State),
    },
    .scriptType = &MusicInfo::s_pvSwigType,
});

// Stands in for Constructor<MusicTreeInfo>, since the row is built from five arguments. They are
// fixed here and nothing is read from the Lua stack, so arguments passed by a script have no
// effect and the fields are set afterwards.
int NewTreeRow(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // With std::nothrow, a failed allocation of the row gives a null pointer, which goes on to
        // PushObject, instead of a std::bad_alloc.
        auto *row = new (std::nothrow) MusicTreeInfo(MusicTreeInfo::FOLD_NONE, 0, MusicTreeInfo::TYPE_NONE,
                                                     Bstrlib::BString(u""), nullptr);
        // The final true makes the script the row's owner, so the class's DeleteObject destructor
        // frees it.
        PushObject(L, row, Type<MusicTreeInfo>::descriptor, true);
        return 1;
    });
}

// Hands out the stored pointer itself, without copying the parent row.
MusicTreeInfo *GetParent(MusicTreeInfo &self) { return self.Parent; }

// Parent is written out by hand because TRELIN_ATTRIBUTE would add a setter as well; with
// RefuseImmutable, a script cannot move a row under another parent.
const ClassBinding<MusicTreeInfo> s_tree(AudioManagerModule(), {
    .name = "MusicTreeInfo",
    .pretty = "Trelin::database::MusicTreeInfo *",
    .constructor = &NewTreeRow,
    .destructor = DeleteObject<MusicTreeInfo>,
    .methods = {
        TRELIN_FIELD(MusicTreeInfo, Fold), TRELIN_FIELD(MusicTreeInfo, Type), TRELIN_FIELD(MusicTreeInfo, Level),
        TRELIN_FIELD(MusicTreeInfo, Title), {"GetParent", Function<&GetParent>},
    },
    .attributes = {
        TRELIN_ATTRIBUTE(MusicTreeInfo, Fold), TRELIN_ATTRIBUTE(MusicTreeInfo, Type),
        TRELIN_ATTRIBUTE(MusicTreeInfo, Level), TRELIN_ATTRIBUTE(MusicTreeInfo, Title),
        {"Parent", Function<&GetParent>, &RefuseImmutable},
    },
    .scriptType = &MusicTreeInfo::s_pvSwigType,
});

// No constructor is given, so scripts cannot make a playlist record, yet the destructor lets them
// free one they own. The fields are attributes without Get and Set methods.
const ClassBinding<PlaylistInfo> s_playlist(AudioManagerModule(), {
    .name = "PlaylistInfo",
    .pretty = "Trelin::database::PlaylistInfo *",
    .destructor = DeleteObject<PlaylistInfo>,
    .attributes = {
        TRELIN_ATTRIBUTE(PlaylistInfo, Name), TRELIN_ATTRIBUTE(PlaylistInfo, PLPath),
        TRELIN_ATTRIBUTE(PlaylistInfo, UID), TRELIN_ATTRIBUTE(PlaylistInfo, IsWmp),
    },
    .scriptType = &PlaylistInfo::s_pvSwigType,
});

#undef TRELIN_FIELD
#undef TRELIN_ATTRIBUTE

// The two kinds of condition have separate names, so a plain member address picks the function
// without the cast an overloaded name would need.
const ClassBinding<MusicWhereConditions> s_conditions(AudioManagerModule(), {
    .name = "MusicWhereConditions",
    .pretty = "Trelin::database::MusicWhereConditions *",
    .constructor = Constructor<MusicWhereConditions>,
    .destructor = DeleteObject<MusicWhereConditions>,
    .methods = {
        {"AddCondition", Method<&MusicWhereConditions::AddCondition>},
        {"AddIntCondition", Method<&MusicWhereConditions::AddIntCondition>},
    },
});

} // namespace

} // namespace Trelin::swig
