#include "services/contacts/Store.h"
#include "shell/Pages.h"
#include "tavra/swig/tavraluabindings.h"
