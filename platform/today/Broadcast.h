#pragma once
// A message posted to every top-level window, as the phone's broadcast handle does.
// Only this process's windows hear it: a setting change of the home screen concerns
// the home screen's process, and other processes' windows cannot be listed here.
#include "platform/window/WindowTypes.h"

namespace platform::today {

// The number of windows it was posted to.
int PostToTopLevelWindows(platform::window::UINT message, platform::window::WPARAM wParam,
                          platform::window::LPARAM lParam);

} // namespace platform::today
