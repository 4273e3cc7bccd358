#pragma once
// The process's one FreeType library. FreeType objects made from it are not
// thread-safe; the lock guards face creation and release.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace platform::gdi {

FT_Library FreeTypeLibrary();
std::mutex &FreeTypeLock();

} // namespace platform::gdi
