#include "platform/display/Display.h"

#include "platform/window/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform::display {

using platform::window::WindowTable;

void ConfigureRasteriser()
{
    // GL here is Mesa's software rasteriser standing in for the phone's graphics chip.
    // It bins and rasterises on threads of its own, one a core by default
    // (bench/raster/matrix, side by side). Held to two, a busy page (a thousand
    // sprites) took twice a raw GL loop's frame once the cores were free; on four it
    // takes about the raw loop's own. Each thread more costs CPU a frame in handing the
    // bins out, which a light frame (a list dragged) pays for nothing: on eight cores
    // the drag took as much CPU a frame as qmlscene's, or more, and a thousand sprites
    // gained a fifth. So a thread a core, up to four. What the threads keep of a shown
    // frame goes back when the page comes to rest (GLESStage::Rest).
    // Read when the GL display is first opened; a value the user set is kept.
    static const bool rasteriserThreads = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        return setenv("LP_NUM_THREADS", std::to_string(std::clamp(cores, 1u, kMostRasteriserThreads)).c_str(), 0) == 0;
    }();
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
