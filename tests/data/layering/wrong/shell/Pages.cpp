// The shell reaching up into its script modules.
#include "shell/Pages.h"
#include "swig/core/trelinluabindings.h"
