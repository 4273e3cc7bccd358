/*
 * Two independent parts. The driver part hands out handles and appends the keys sent through them
 * to a list, all in one process-wide record whose mutex each device function takes. The Home key
 * part is an input filter on the desktop that reads the registry at each press, so changed
 * registrations apply without attaching again.
 */
#include "platform/shell/KeyboardDevice.h"

#include "platform/registry/RegistryApi.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <cstring>
#include <mutex>

namespace platform::shell {
namespace window = platform::window;
namespace registry = platform::registry;
namespace {

constexpr window::WPARAM kHome = 0x24;

struct Driver {
    std::mutex mutex;
    int nextHandle = 1;
    std::vector<int> open;
    std::vector<DriverKey> keys;
};

// Allocated once and never deleted, so it stays usable while other static objects are being
// destroyed.
Driver &TheDriver()
{
    static Driver *driver = new Driver;
    return *driver;
}

// Posts the Home key's message to every registered class; true when one was registered.
bool PressHome()
{
    registry::Key key;
    if (registry::OpenKey(registry::HKEY_CURRENT_USER, kHomeKeyRegistryKey, 0, key) != registry::ERROR_SUCCESS)
        return false;
    bool any = false;
    for (uint32_t index = 0;; ++index) {
        std::u16string name;
        uint32_t type = 0;
        if (registry::EnumValue(key, index, name, &type) != registry::ERROR_SUCCESS)
            break;
        uint32_t message = 0;
        uint32_t size = sizeof message;
        // Values that are not a DWORD, or that cannot be read, are skipped without ending the
        // enumeration.
        if (type != registry::REG_DWORD ||
            registry::QueryValue(key, name, &type, reinterpret_cast<uint8_t *>(&message), &size) != registry::ERROR_SUCCESS)
            continue;
        // Set before the window is looked up: a registered class with no window open still makes
        // the result true.
        any = true;
        if (const window::HWND target = window::FindWindow(name))
            window::PostMessage(target, message, 0, 0);
    }
    registry::CloseKey(key);
    return any;
}

bool OnInput(const window::DesktopInput &input)
{
    using Kind = window::DesktopInput::Kind;
    if ((input.kind != Kind::KeyDown && input.kind != Kind::KeyUp) || input.key != kHome)
        return false;
    // Holding the key posts once, as repeats and the release fall through to false.
    if (input.kind == Kind::KeyDown && !input.repeat)
        return PressHome();
    return false;
}

} // namespace

int OpenDevice(std::u16string_view name)
{
    if (window::WindowTable::FoldCase(name) != u"KBD1:")
        return -1;
    Driver &driver = TheDriver();
    std::lock_guard lock(driver.mutex);
    // Numbers are not reused after a close, so a stale handle does not match a newer one.
    const int handle = driver.nextHandle++;
    driver.open.push_back(handle);
    return handle;
}

bool DeviceIoControl(int device, uint32_t code, const void *input, uint32_t inputSize, void *, uint32_t)
{
    Driver &driver = TheDriver();
    std::lock_guard lock(driver.mutex);
    if (std::find(driver.open.begin(), driver.open.end(), device) == driver.open.end())
        return false;
    if (code != IOCTL_KBD_SEND_KEY || !input || inputSize != 4)
        return false;
    uint32_t value;
    std::memcpy(&value, input, 4);
    // The high half is the key and the low half the state: 0x00720001 is recorded as key 0x72,
    // down.
    driver.keys.push_back({value >> 16, (value & 0xFFFF) == 1});
    return true;
}

bool CloseDevice(int device)
{
    Driver &driver = TheDriver();
    std::lock_guard lock(driver.mutex);
    // False for a handle that is unknown or already closed.
    return std::erase(driver.open, device) == 1;
}

std::vector<DriverKey> DriverKeys()
{
    Driver &driver = TheDriver();
    std::lock_guard lock(driver.mutex);
    return driver.keys;
}

void ClearDriverKeys()
{
    Driver &driver = TheDriver();
    std::lock_guard lock(driver.mutex);
    driver.keys.clear();
}

void AttachHomeKey()
{
    window::Desktop::Instance().AddInputFilter(OnInput);
}

} // namespace platform::shell
