/*
 * Holds the process-wide screen settings, the system font made from them and the recorded escapes,
 * behind one mutex. Configure only stores the settings; SystemFont notices a changed height at its
 * next call and makes the font anew. Methods that use this state take the lock themselves, so
 * Context calls Settings and SystemFont in turn without holding it.
 */
#include "platform/today/Screen.h"

#include "platform/window/Desktop.h"

#include <mutex>

namespace platform::today {
namespace {

// The strips of the task bar and the menu bar, as the desktop draws them.
constexpr int kStripHeight = 52;

struct State {
    std::mutex mutex;
    ScreenSettings settings;
    std::shared_ptr<platform::gdi::Font> font;
    int fontHeight = 0;
    std::vector<uint32_t> escapes;
};

State &TheState()
{
    static State *state = new State; // fonts may be asked for by exit-time code
    return *state;
}

} // namespace

void Screen::Configure(const ScreenSettings &settings)
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    state.settings = settings;
}

ScreenSettings Screen::Settings()
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    return state.settings;
}

std::shared_ptr<platform::gdi::Font> Screen::SystemFont()
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    // A font that could not be made is null and is tried again at the next call. Users of a
    // replaced font keep it alive through their own shared pointer.
    if (!state.font || state.fontHeight != state.settings.fontHeight) {
        platform::gdi::LogFont description;
        description.height = state.settings.fontHeight; // positive: the cell height
        description.faceName = u"DejaVu Sans";
        state.font = platform::gdi::Font::Create(description);
        state.fontHeight = state.settings.fontHeight;
    }
    return state.font;
}

std::unique_ptr<DeviceContext> Screen::Context()
{
    const ScreenSettings settings = Settings();
    if (!settings.available)
        return nullptr;
    return std::make_unique<DeviceContext>(nullptr, SystemFont(), settings.verticalResolution);
}

platform::gdi::Rect Screen::WorkArea()
{
    // The strips are taken off above and below only: the area starts at row 52 and spans the full
    // width.
    return platform::gdi::Rect{0, kStripHeight, platform::window::kDesktopWidth,
                               platform::window::kDesktopHeight - kStripHeight};
}

int Screen::MenuHeight()
{
    return 26;
}

void Screen::RecordEscape(uint32_t code)
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    // The first 1024 codes are kept and later ones are dropped, which bounds the memory used.
    if (state.escapes.size() < 1024)
        state.escapes.push_back(code);
}

std::vector<uint32_t> Screen::Escapes()
{
    State &state = TheState();
    std::lock_guard lock(state.mutex);
    return state.escapes;
}

} // namespace platform::today
