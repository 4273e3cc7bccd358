/*
 * Announces that the device has started: it makes the registry key, runs a window on its own
 * thread to count setting changes, then creates and sets two named events. The constructor waits
 * until the thread reports whether its window exists, so m_complete covers every part. The
 * destructor stops the message loop and joins the thread.
 */
#include "platform/today/DeviceReadiness.h"

#include "platform/registry/RegistryApi.h"
#include "platform/window/Window.h"

#include <atomic>
#include <future>

namespace platform::today {
namespace {

namespace window = platform::window;

// Written on the window's thread and read from others, hence atomic. The window procedure gets no
// object, so the count is shared by the whole process.
std::atomic<int> g_settingChanges{0};

window::LRESULT UpdateWindowProc(window::HWND handle, window::UINT message, window::WPARAM wParam,
                                 window::LPARAM lParam)
{
    if (message == window::WM_SETTINGCHANGE) {
        ++g_settingChanges;
        return 0;
    }
    return window::DefWindowProc(handle, message, wParam, lParam);
}

} // namespace

DeviceReadiness::DeviceReadiness()
{
    namespace registry = platform::registry;
    registry::Key booted = registry::Key::Null;
    const bool keyMade = registry::CreateKey(registry::HKEY_LOCAL_MACHINE, kBootedKey, booted) == registry::ERROR_SUCCESS;
    // Only the key's existence matters, so the handle is closed at once.
    if (keyMade)
        registry::CloseKey(booted);

    window::RegisterClass(kUpdateWindowClass, UpdateWindowProc);
    std::promise<uint32_t> started;
    std::future<uint32_t> threadId = started.get_future();
    m_thread = std::jthread([this, &started](std::stop_token stop) {
        const window::HWND handle = window::CreateWindow(kUpdateWindowClass);
        // 0 tells the waiting constructor that there is no window.
        const uint32_t id = handle ? window::GetCurrentThreadId() : 0;
        started.set_value(id);
        if (!handle)
            return;
        // The callback runs on the thread that requests the stop, so it needs the id taken here. A
        // stop requested earlier runs it at once and is not lost.
        const std::stop_callback quit(stop, [id] { window::PostThreadMessage(id, window::WM_QUIT, 0, 0); });
        RunWindow();
        window::DestroyWindow(handle);
    });
    m_threadId = threadId.get();

    // Set once everything they announce is in place.
    m_shellReady = platform::process::NamedEvent::Create(kShellApiReadyEvent, true, true);
    m_awake = platform::process::NamedEvent::Create(kAllAwakeEvent, true, true);
    if (m_shellReady)
        m_shellReady->Set();
    if (m_awake)
        m_awake->Set();
    m_complete = keyMade && m_threadId != 0 && m_shellReady && m_awake;
}

DeviceReadiness::~DeviceReadiness()
{
    if (m_thread.joinable()) {
        // Posts WM_QUIT through the stop callback, which wakes the loop; joining without it would
        // wait forever.
        m_thread.request_stop();
        m_thread.join();
    }
}

void DeviceReadiness::RunWindow()
{
    window::Message message;
    while (window::GetMessage(message) > 0) {
        if (message.message == window::WM_QUIT)
            break;
        window::DispatchMessage(message);
    }
}

int DeviceReadiness::SettingChanges() const
{
    return g_settingChanges.load();
}

} // namespace platform::today
