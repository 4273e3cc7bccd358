/*
 * Walks the window table's top-level windows, posts the message to each and counts the posts that
 * PostMessage reports as successful, so refused ones are left out.
 */
#include "platform/today/Broadcast.h"

#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

namespace platform::today {

int PostToTopLevelWindows(platform::window::UINT message, platform::window::WPARAM wParam,
                          platform::window::LPARAM lParam)
{
    int posted = 0;
    for (const platform::window::HWND window : platform::window::WindowTable::Instance().TopLevelWindows())
        posted += platform::window::PostMessage(window, message, wParam, lParam) ? 1 : 0;
    return posted;
}

} // namespace platform::today
