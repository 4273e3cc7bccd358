// Script classes "MusicConfig" (the persisted settings), "MusicBrowseStack" and
// "MusicBrowseStackData" (the browse history) and "MusicPropertyInfo" (a song's
// properties as the player fills them).
#include "foundation/SwigBinding.h"
#include "services/audio/MusicBrowseStack.h"
#include "services/audio/MusicConfig.h"
#include "services/audio/MusicPropertyInfo.h"
#include "swig/CountedValue.h"
#include "swig/audio_manager/audio_managerluabindings.h"

#include <new>

namespace Trelin::swig {

// Keeps this object file, and so the registrations below, in the link when OpenAudioManagerModule
// refers to it.
void LinkMusicSettingsBinding() {}

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::AudioManager::MusicBrowseStack;
using Trelin::Services::AudioManager::MusicBrowseStackData;
using Trelin::Services::AudioManager::MusicConfig;
using Trelin::Services::AudioManager::MusicPropertyInfo;

// Returns a reference to the one settings object; the class table below has no destructor, so a
// script's handle never frees it.
MusicConfig &ConfigInstance() { return MusicConfig::Instance(); }
MusicBrowseStack &StackInstance() { return MusicBrowseStack::Instance(); }

// An index outside the table is an error the page sees (the table has 18 rows).
std::u16string GetSetting(MusicConfig &self, int index) { return self.GetSetting(index); }
void SetSetting(MusicConfig &self, int index, std::u16string text) { self.SetSetting(index, text); }

// The stack takes a reference of its own; nil is refused.
void Push(MusicBrowseStack &self, MusicBrowseStackData &data) { self.Push(MusicBrowseStack::DataPtr(&data)); }

// The member to call is a template argument, not a runtime one, so every instance is a plain Lua C
// function that fits directly into the methods table. Pop is the member used below.
template <MusicBrowseStack::DataPtr (MusicBrowseStack::*Take)()>
int TakeTop(lua_State *L)
{
    // The lambda's result becomes the function's result, which Lua reads as the number of values
    // left on the stack for the caller.
    return Guard(L, [L]() -> int {
        MusicBrowseStack *self = SelfArg<MusicBrowseStack>(L);
        // Take returns a counted pointer. Its reference has to pass to the script, because a
        // popped entry may have no other holder and would otherwise be freed along with the
        // temporary.
        PushAdopted(L, AdoptReference<MusicBrowseStackData>([&] { return (self->*Take)(); }));
        return 1;
    });
}

// The declared return type turns whatever the member returns into a counted pointer of its own,
// giving PeekTop a reference it can hand over without using up the stack's.
MusicBrowseStack::DataPtr Peek(MusicBrowseStack &self) { return self.Peek(); }

// Peek's counterpart to TakeTop. The script gets a reference in its own right, so its entry stays
// valid even if the stack is cleared later.
int PeekTop(lua_State *L)
{
    return Guard(L, [L]() -> int {
        MusicBrowseStack *self = SelfArg<MusicBrowseStack>(L);
        PushAdopted(L, AdoptReference<MusicBrowseStackData>([&] { return Peek(*self); }));
        return 1;
    });
}

// A new entry holds the script's one reference.
int NewData(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // If the allocation fails, this is null and PushCounted receives the null pointer; no
        // exception is thrown for it.
        auto *data = new (std::nothrow) MusicBrowseStackData;
        PushCounted(L, data);
        return 1;
    });
}

// Settings are reached by index through the two wrappers, and the singleton has neither
// constructor nor destructor here. The CONFIG_ constants registered in
// audio_managerluabindings.cpp name the indexes.
const ClassBinding<MusicConfig> s_config(AudioManagerModule(), {
    .name = "MusicConfig",
    .pretty = "Trelin::Services::AudioManager::MusicConfig *",
    .methods = {
        {"GetSetting", Function<&GetSetting>},
        {"SetSetting", Function<&SetSetting>},
    },
});

// The destructor is ReleaseCounted, not DeleteObject, because an entry may be held by the stack
// and by a script at once. After Push(data), the script can drop its handle and the stack's own
// reference keeps the entry alive; deleting it outright would leave the stack with a dangling
// pointer.
const ClassBinding<MusicBrowseStackData> s_data(AudioManagerModule(), {
    .name = "MusicBrowseStackData",
    .pretty = "Trelin::Services::AudioManager::MusicBrowseStackData *",
    .constructor = &NewData,
    .destructor = &ReleaseCounted<MusicBrowseStackData>,
    .attributes = {
        {"Value", FieldGet<&MusicBrowseStackData::Value>, FieldSet<&MusicBrowseStackData::Value>},
        {"Link", FieldGet<&MusicBrowseStackData::Link>, FieldSet<&MusicBrowseStackData::Link>},
        {"Title", FieldGet<&MusicBrowseStackData::Title>, FieldSet<&MusicBrowseStackData::Title>},
    },
});

// Peek and Pop are complete Lua functions and are entered as they are, since they must manage
// references; the other methods go through the generic wrappers. The attribute "empty" is a
// read-only form of GetEmpty.
const ClassBinding<MusicBrowseStack> s_stack(AudioManagerModule(), {
    .name = "MusicBrowseStack",
    .pretty = "Trelin::Services::AudioManager::MusicBrowseStack *",
    .methods = {
        {"Push", Function<&Push>},
        {"Peek", &PeekTop},
        {"Pop", &TakeTop<&MusicBrowseStack::Pop>},
        {"Clear", Method<&MusicBrowseStack::Clear>},
        {"Serialize", Method<&MusicBrowseStack::Serialize>},
        {"GetEmpty", Method<&MusicBrowseStack::GetEmpty>},
    },
    .attributes = {{"empty", Method<&MusicBrowseStack::GetEmpty>, &RefuseImmutable}},
});

// A script creates an empty record, passes it to MusicPlayer's GetCurInfo to be filled, and then
// reads it. The script has no way to write the fields: every attribute has RefuseImmutable as its
// setter. Filename goes through a member function where the others read a field directly.
const ClassBinding<MusicPropertyInfo> s_properties(AudioManagerModule(), {
    .name = "MusicPropertyInfo",
    .pretty = "Trelin::Services::AudioManager::MusicPropertyInfo *",
    .constructor = Constructor<MusicPropertyInfo>,
    .destructor = DeleteObject<MusicPropertyInfo>,
    .methods = {
        {"GetTitle", FieldGet<&MusicPropertyInfo::Title>},
        {"GetLength", FieldGet<&MusicPropertyInfo::Length>},
        {"GetFilename", Method<&MusicPropertyInfo::GetFilename>},
        {"GetArtist", FieldGet<&MusicPropertyInfo::Artist>},
        {"GetAlbum", FieldGet<&MusicPropertyInfo::Album>},
        {"GetGenre", FieldGet<&MusicPropertyInfo::Genre>},
        {"GetComposer", FieldGet<&MusicPropertyInfo::Composer>},
        {"GetLocation", FieldGet<&MusicPropertyInfo::Location>},
    },
    .attributes = {
        {"Title", FieldGet<&MusicPropertyInfo::Title>, &RefuseImmutable},
        {"Length", FieldGet<&MusicPropertyInfo::Length>, &RefuseImmutable},
        {"Filename", Method<&MusicPropertyInfo::GetFilename>, &RefuseImmutable},
        {"Artist", FieldGet<&MusicPropertyInfo::Artist>, &RefuseImmutable},
        {"Album", FieldGet<&MusicPropertyInfo::Album>, &RefuseImmutable},
        {"Genre", FieldGet<&MusicPropertyInfo::Genre>, &RefuseImmutable},
        {"Composer", FieldGet<&MusicPropertyInfo::Composer>, &RefuseImmutable},
        {"Location", FieldGet<&MusicPropertyInfo::Location>, &RefuseImmutable},
    },
});

// Neither singleton class has a constructor in its table, so these two functions are how scripts
// get hold of them here.
const FunctionBinding s_configInstance(AudioManagerModule(), "MusicConfig_Instance", Function<&ConfigInstance>);
const FunctionBinding s_stackInstance(AudioManagerModule(), "MusicBrowseStack_Instance", Function<&StackInstance>);

} // namespace

} // namespace Trelin::swig
