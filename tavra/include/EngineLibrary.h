#pragma once
// The engine's start-up and shutdown, called by the host once each: they start
// and stop the image library and register the compressed texture format with it.
// Counted: only the first start and the matching last stop do anything.
#include "tavra/include/TavraExport.h"

extern "C" {

// Always true.
TAVRA_API bool tavraInitialize();
TAVRA_API void tavraDeinitialize();

}

namespace tavra {

// Starts not yet matched by a stop.
TAVRA_API int EngineStartCount();

} // namespace tavra
