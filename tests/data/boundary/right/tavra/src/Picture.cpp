/*
 * Passes the engine's picture path on to the platform's reader unchanged.
 */
#include "tavra/include/Picture.h"

#include <string>

// The path must not be null, since a std::string is built from it.
bool LoadPicture(const char *path) { return platform::imaging::Read(std::string(path)); }
