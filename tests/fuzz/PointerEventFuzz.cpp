// Pointer events of the X server as the desktop reads them off its input window. Any
// client of the display can send the window an event with whatever fields it likes,
// so each input is a run of raw event records decoded one after another (the
// decoder keeps the click count from one to the next).
#include "platform/window/PointerDecoder.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    platform::window::PointerDecoder decoder;
    platform::window::DesktopInput input;
    for (size_t at = 0; at < size; at += sizeof(XEvent)) {
        XEvent event{};
        std::memcpy(&event, data + at, std::min(sizeof event, size - at));
        if (decoder.Decode(event, input) && input.clicks < 1)
            __builtin_trap(); // a press always counts at least one click
    }
    return 0;
}
