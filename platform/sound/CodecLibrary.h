#pragma once
// Loading a decoder library by name: the phone keeps a codec loaded while a
// user of it lives. Here nothing is mapped; the layer counts who holds which
// codec so that tests can see it loaded and released.
#include <string>

namespace platform::sound {

using HMODULE = struct CodecModule__ *;

// Null for an empty name.
HMODULE LoadCodecLibrary(const char16_t *name);
// False for a handle that is not loaded.
bool FreeCodecLibrary(HMODULE module);
int LoadedCodecCount(const std::u16string &name);

} // namespace platform::sound
