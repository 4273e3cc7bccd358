#pragma once
// The script module "audio_manager_svc": the music player, its settings and
// browse history, the music library's queries and records and list generators
// over them, for the music pages.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &AudioManagerModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenAudioManagerModule(lua_State *state);

// Raises "This variable is immutable": the setter of the module's read-only
// attributes.
int RefuseImmutable(lua_State *L);

// One per binding file of the module (see OpenAudioManagerModule).
void LinkMusicPlayerBinding();
void LinkMusicSettingsBinding();
void LinkMusicHelperBinding();
void LinkMusicDatabaseBinding();
void LinkMusicRecordsBinding();

} // namespace Trelin::swig
