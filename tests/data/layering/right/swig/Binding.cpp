#include "services/contacts/Store.h"
#include "shell/Pages.h"
#include "swig/core/trelinluabindings.h"
