#pragma once
// The table of the shell's script modules that the program hands to the shell at
// its start: the core module and every service module scripts can require.
#include "shell/ScriptModules.h"

namespace Trelin::swig {

const ScriptModules &ShellScriptModules();

} // namespace Trelin::swig
