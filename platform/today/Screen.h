#pragma once
// The phone's screen as the home screen's process sees it: its device context (the
// system font and the display's vertical resolution), the work area between the task
// bar and the menu bar, and the escapes sent to the display driver. The home screen
// host sets what the screen is like (tests set their own).
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/today/DeviceContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::today {

struct ScreenSettings {
    // False: the screen's device context cannot be had (Context answers null).
    bool available = true;
    // The system font's cell height in pixels (its ascent plus descent).
    int fontHeight = 20;
    int verticalResolution = 640;
};

class Screen {
public:
    static void Configure(const ScreenSettings &settings);
    static ScreenSettings Settings();

    // The screen's context (no target to draw into); null when it cannot be had.
    static std::unique_ptr<DeviceContext> Context();
    // The system font of the settings (shared, made on first use).
    static std::shared_ptr<platform::gdi::Font> SystemFont();
    // The desktop less its task bar above and its menu bar below.
    static platform::gdi::Rect WorkArea();
    // A system metric the shell offers for a menu's height, for when the screen's
    // context cannot be had.
    static int MenuHeight();

    // Escapes sent to the display driver through any context, oldest first.
    static void RecordEscape(uint32_t code);
    static std::vector<uint32_t> Escapes();
};

} // namespace platform::today
