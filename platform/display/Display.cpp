#include "platform/display/Display.h"

#include "platform/window/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <atomic>
#include <cstdlib>

namespace platform::display {

using platform::window::WindowTable;

void ConfigureRasteriser()
{
    // GL here is Mesa's software rasteriser standing in for the phone's graphics chip.
    // It rasterises on the thread that draws the frame (bench/raster/matrix, side by
    // side). On an idle machine a busy page (a thousand sprites) took 1.35 times a raw
    // GL loop's frame that way, and 0.83 of it on two threads of Mesa's own, at the
    // same CPU a frame; under load both are well under the raw loop's, and the drag on
    // a list stays under qmlscene's CPU a frame either way (four threads: above it).
    // Two threads stay off for now: with them, the calls page's test of the list's
    // place after Back failed now and then (the picture after Back not the one before),
    // which on one thread it has not; until that is understood, a frame is drawn as the
    // tests have always seen it. GLESStage::Rest hands back what the driver keeps of
    // the last frame when the page comes to rest, on any setting. Read when the GL
    // display is first opened; a value the user set is kept.
    static const bool rasteriserThreads = setenv("LP_NUM_THREADS", "0", 0) == 0;
    (void)rasteriserThreads;
}

void *NativeDisplay()
{
    ConfigureRasteriser();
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

namespace platform::display {
namespace {

std::atomic<int> g_orientation{0};
std::atomic<uint32_t> g_lastEscape{0};

} // namespace

int GetOrientation()
{
    return g_orientation.load();
}

int SetOrientation(int degrees, uint32_t flags)
{
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
        return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    const int previous = g_orientation.exchange(degrees);
    if (previous != degrees || (flags & CDS_RESET)) {
        // The setting-change notice goes to every top-level window, as a broadcast does.
        for (const platform::window::HWND window : WindowTable::Instance().TopLevelWindows())
            platform::window::PostMessage(window, platform::window::WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    }
    return DISP_CHANGE_SUCCESSFUL;
}

int DriverEscape(uint32_t code)
{
    if (code == 0)
        return 0;
    g_lastEscape.store(code);
    return 1;
}

uint32_t LastDriverEscape()
{
    return g_lastEscape.load();
}

} // namespace platform::display
