#pragma once
// The shell's core script module: its classes, functions and constants go
// straight into the globals of a script state, beside the engine's module.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin {

// Opens the module into the state; the stack is left as it was.
void OpenCoreScriptModule(lua_State *state);

namespace swig {

// The module that the shell's binding files register with.
lodrin::swig::Module &CoreModule();

// One per binding file: the module's opening refers to each, so that a program
// linking the shell's library takes every file's registrations along.
void LinkSharedTypesBinding();
void LinkConstantsBinding();
void LinkNavigationBinding();
void LinkRequestBinding();
void LinkPageBinding();
void LinkDialogBinding();
void LinkApplicationBinding();
void LinkTimeBinding();
void LinkNumberUtilitiesBinding();
void LinkShellBinding();
void LinkStoreBinding();
void LinkTimerBinding();
void LinkXmlBinding();
void LinkQueryConditionBinding();
void LinkMailConditionBinding();
void LinkHttpFileDownloaderBinding();
void LinkPhoneServiceBinding();

} // namespace swig

} // namespace Trelin
