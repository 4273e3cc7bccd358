#pragma once
// The script class "timer" for the shell's script module.
#include "foundation/SwigModule.h"

namespace lodrin::swig {

// Registers the class (and the event type its OnElapsed hands out) with the module
// before the module is first opened. Only the first module given is bound.
void BindTimer(Module &module);

} // namespace lodrin::swig
