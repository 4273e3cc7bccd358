#include "shell/ShellMain.h"
#include "swig/ShellScriptModules.h"
