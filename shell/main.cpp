/*
 * Prepares the start heap before anything else in main, then returns the shell's result as exit
 * code.
 */
#include "platform/process/StartHeap.h"
#include "platform/sanitizer/LibrariesStayLoaded.h"
#include "shell/ShellMain.h"
#include "swig/ShellScriptModules.h"

int main(int argc, char **argv)
{
    platform::process::PrepareStartHeap();
    return Trelin::ShellMain::ProcessEntry(argc, argv, Trelin::swig::ShellScriptModules());
}
