#pragma once
// Hashed file names: on installations that flatten the product's files into the
// system folder, every file the engine opens below "\windows\" is looked for first
// as "\windows\" + the hash of its lower-cased canonical path + "_" + the host's
// tag, then under its own path.
#include "tavra/include/TavraExport.h"

extern "C" {

// Turns the redirection on for the rest of the process; the shell passes its
// product name. 0 for a null tag, one longer than 250 units, or a second call
// with a tag other than the first one; else 1.
TAVRA_API int tavraInitializeHashPaths(const char16_t *tag);

}
