#include "platform/display/Display.h"

#include "platform/window/SdlVideo.h"
#include "platform/window/WindowTable.h"

namespace platform::display {

using platform::window::WindowTable;

void *NativeDisplay()
{
    return platform::window::SdlVideo::Instance().NativeDisplay();
}

unsigned long NativeWindow(platform::window::HWND handle)
{
    WindowTable::Window window;
    return WindowTable::Instance().Get(handle, window) ? window.nativeWindow : 0;
}

bool ClientSize(platform::window::HWND handle, int &width, int &height)
{
    WindowTable::Window window;
    if (!WindowTable::Instance().Get(handle, window))
        return false;
    width = window.width;
    height = window.height;
    return true;
}

} // namespace platform::display
