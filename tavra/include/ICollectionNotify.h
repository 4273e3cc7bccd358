#pragma once
// The collection-notification base lives in the foundation, which the shell's
// collections use without the engine.
#include "foundation/ICollectionNotify.h"
