#include "platform/display/Display.h"

#include "platform/window/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform::display {

using platform::window::WindowTable;

int RasteriserThreads(unsigned cores)
{
    // GL here is Mesa's software rasteriser standing in for the phone's graphics chip;
    // it reads how many threads it rasterises on once, when it loads, for every frame
    // to come. On an idle desktop a person waits for the frame: a page of 1,000 sprites
    // came 1.4 to 1.8 times sooner on two threads than on the drawing thread alone,
    // and no sooner on four or eight. The CPU a frame costs is what a drag pays: on two
    // threads a drag's frame cost about as much as on none (within a few per cent),
    // a small page's frame up to half as much again, more threads more. On a busy
    // machine the threads win nothing. With fewer than four cores they would take
    // turns with the drawing thread and the rest of the shell, so the frame is
    // rasterised where it is drawn.
    return cores >= 4 ? 2 : 0;
}

void ConfigureRasteriser()
{
    // Read when the GL display is first opened; a value the user set is kept.
    static const bool rasteriserThreads = [] {
        const std::string threads = std::to_string(RasteriserThreads(std::thread::hardware_concurrency()));
        return setenv("LP_NUM_THREADS", threads.c_str(), 0) == 0;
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
