#pragma once
// The key record handed to keyboard handlers and to the scene tree's key routing.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

struct TAVRA_API Key {
    // A KeyCode value or any key number the host sends.
    uint32_t Code = 0;
    // The one-character text of the code's low 16 bits, when the movie builds it.
    Bstrlib::BString Char;
    // The key is auto-repeating.
    bool Repeat = false;

    static void *s_pvSwigType;
};

} // namespace tavra
