// Linked into the test programs of the shell and its script modules: every script
// state a test's application or movie makes gets the modules the program's entry
// hands the shell, as in the running shell.
#include "shell/ScriptStates.h"
#include "swig/ShellScriptModules.h"

namespace {

const bool installed = (Trelin::ScriptStates::Use(Trelin::swig::ShellScriptModules()), true);

} // namespace
