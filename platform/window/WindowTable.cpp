/*
 * Keeps the process-wide record of window classes and windows behind one mutex, so different
 * threads can look up and change them. A handle is a number from a rising counter, which keys the
 * window map. Some entries are proxies that stand for another process's window: they carry its pid
 * and remote handle, and several searches leave them out. Teardown takes two steps, BeginDestroy
 * marking the entry so that searches pass over it and Remove erasing it. Lookups hand back copies
 * or shared pointers, not references into the map, so results stay usable after the lock is
 * released.
 */
#include "platform/window/WindowTable.h"

#include "platform/text/CaseMapping.h"
#include "platform/window/MessageQueue.h"

#include <algorithm>

namespace platform::window {
namespace {

// A handle is a map key and is not dereferenced here, so a stale or invented one simply fails the
// lookup.
uintptr_t Key(HWND handle) { return reinterpret_cast<uintptr_t>(handle); }

} // namespace

WindowTable &WindowTable::Instance()
{
    static WindowTable *table = new WindowTable; // outlives threads ending at exit
    return *table;
}

// Class names are keyed by this folded form, while a window keeps its className as given, so both
// sides of a comparison must be folded first.
std::u16string WindowTable::FoldCase(std::u16string_view text)
{
    std::u16string folded(text);
    platform::text::ToUpper(folded.data(), folded.size());
    return folded;
}

bool WindowTable::AddClass(std::u16string_view name, WNDPROC proc, UINT style)
{
    if (name.empty() || !proc)
        return false;
    std::lock_guard lock(m_mutex);
    // emplace leaves an existing entry alone, so registering a name again, even in other letter
    // case, returns false and the first procedure stays.
    return m_classes.emplace(FoldCase(name), Class{proc, style}).second;
}

bool WindowTable::RemoveClass(std::u16string_view name)
{
    const std::u16string folded = FoldCase(name);
    std::lock_guard lock(m_mutex);
    // A class stays while a window uses it, including one marked as destroying, which counts until
    // Remove erases it.
    for (const auto &[key, window] : m_windows) {
        if (FoldCase(window.className) == folded)
            return false;
    }
    return m_classes.erase(folded) == 1;
}

WNDPROC WindowTable::ClassProc(std::u16string_view name)
{
    const std::u16string folded = FoldCase(name);
    std::lock_guard lock(m_mutex);
    auto found = m_classes.find(folded);
    return found == m_classes.end() ? nullptr : found->second.proc;
}

// Turns a double click into a plain press unless the window's class was registered with
// CS_DBLCLKS. An unknown window or class also gets the plain press; other messages pass through
// unchanged.
UINT WindowTable::PressMessage(HWND handle, UINT message)
{
    if (message != WM_LBUTTONDBLCLK)
        return message;
    std::lock_guard lock(m_mutex);
    const auto window = m_windows.find(reinterpret_cast<uintptr_t>(handle));
    if (window == m_windows.end())
        return WM_LBUTTONDOWN;
    const auto found = m_classes.find(FoldCase(window->second.className));
    return found != m_classes.end() && (found->second.style & CS_DBLCLKS) ? message : WM_LBUTTONDOWN;
}

HWND WindowTable::Add(Window window)
{
    std::lock_guard lock(m_mutex);
    const uintptr_t key = m_nextHandle++;
    m_windows.emplace(key, std::move(window));
    return reinterpret_cast<HWND>(key);
}

void WindowTable::Remove(HWND handle)
{
    std::lock_guard lock(m_mutex);
    m_windows.erase(Key(handle));
}

bool WindowTable::Exists(HWND handle)
{
    std::lock_guard lock(m_mutex);
    return m_windows.count(Key(handle)) == 1;
}

// The shared pointer keeps the queue alive for the caller even if the window is removed right
// after the lock is released. Unknown handles and proxies give null.
std::shared_ptr<MessageQueue> WindowTable::QueueOf(HWND handle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    return found == m_windows.end() ? nullptr : found->second.queue;
}

WNDPROC WindowTable::ProcOf(HWND handle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    return found == m_windows.end() ? nullptr : found->second.proc;
}

bool WindowTable::Get(HWND handle, Window &out)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found == m_windows.end())
        return false;
    out = found->second;
    return true;
}

// Test and mark happen under one lock, so when two threads destroy the same window only one gets
// true. The entry still answers ProcOf and QueueOf until Remove.
bool WindowTable::BeginDestroy(HWND handle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found == m_windows.end() || found->second.destroying)
        return false;
    found->second.destroying = true;
    return true;
}

bool WindowTable::SetUserData(HWND handle, intptr_t value, intptr_t *previous)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found == m_windows.end())
        return false;
    // The old value is read under the same lock as the write, so no other change slips in between.
    // For an unknown handle, previous is left untouched.
    if (previous)
        *previous = found->second.userData;
    found->second.userData = value;
    return true;
}

bool WindowTable::GetUserData(HWND handle, intptr_t &out)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found == m_windows.end())
        return false;
    out = found->second.userData;
    return true;
}

void WindowTable::SetSize(HWND handle, int width, int height)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found != m_windows.end()) {
        found->second.width = width;
        found->second.height = height;
    }
}

HWND WindowTable::FindByClass(std::u16string_view className, const char16_t *title)
{
    const std::u16string folded = FoldCase(className);
    std::lock_guard lock(m_mutex);
    // The oldest match wins, as a program's main window is its first.
    uintptr_t best = 0;
    for (const auto &[key, window] : m_windows) {
        // Proxies are skipped, so a find asked by a peer is answered only with this process's own
        // windows.
        if (window.destroying || window.remotePid != 0 || FoldCase(window.className) != folded)
            continue;
        // A null or empty title matches any window of the class; otherwise the title must be
        // equal, letter case included.
        if (title && *title && window.title != title)
            continue;
        if (best == 0 || key < best)
            best = key;
    }
    return reinterpret_cast<HWND>(best);
}

HWND WindowTable::FindBySdlWindowId(uint32_t id)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[key, window] : m_windows) {
        // The id counts only while sdlWindow is set, so an entry without an SDL window cannot
        // match by the number it holds.
        if (window.sdlWindow && window.sdlWindowId == id)
            return reinterpret_cast<HWND>(key);
    }
    return nullptr;
}

LRESULT WindowTable::Call(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // ProcOf releases the lock before the procedure runs, so the procedure may call back into the
    // table. It runs on the caller's thread, not through the window's queue.
    WNDPROC proc = ProcOf(handle);
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

HWND WindowTable::FindByNativeWindow(unsigned long nativeWindow)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[key, window] : m_windows) {
        if (nativeWindow && window.nativeWindow == nativeWindow && window.remotePid == 0)
            return reinterpret_cast<HWND>(key);
    }
    return nullptr;
}

HWND WindowTable::FindOnDesktopAt(int x, int y)
{
    std::lock_guard lock(m_mutex);
    uintptr_t best = 0;
    for (const auto &[key, window] : m_windows) {
        if (!window.onDesktop || !window.visible || window.destroying)
            continue;
        // The right and bottom edges are outside: a window at x 10 with width 100 covers 10 to
        // 109.
        if (x < window.x || y < window.y || x >= window.x + window.width || y >= window.y + window.height)
            continue;
        // Where windows overlap, the highest handle wins, which is the one added last: of 5 and 9,
        // 9 is returned.
        best = std::max(best, key);
    }
    return reinterpret_cast<HWND>(best);
}

std::vector<HWND> WindowTable::TopLevelWindows()
{
    std::lock_guard lock(m_mutex);
    std::vector<HWND> out;
    for (const auto &[key, window] : m_windows) {
        if (window.remotePid == 0 && !window.owner && !window.destroying)
            out.push_back(reinterpret_cast<HWND>(key));
    }
    // Handles rise as windows are added, so sorting gives oldest first, whatever order the map
    // yields.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<HWND> WindowTable::OwnedBy(HWND owner)
{
    std::lock_guard lock(m_mutex);
    std::vector<HWND> out;
    for (const auto &[key, window] : m_windows) {
        if (owner && window.owner == owner && !window.destroying)
            out.push_back(reinterpret_cast<HWND>(key));
    }
    return out;
}

std::vector<WindowTable::Window> WindowTable::DesktopWindows()
{
    std::lock_guard lock(m_mutex);
    std::vector<Window> out;
    for (const auto &[key, window] : m_windows) {
        if (window.onDesktop && window.visible && !window.destroying)
            out.push_back(window);
    }
    return out;
}

// Search and insert share one lock, so repeated or simultaneous requests for the same remote
// window get the same local handle. The handle comes from the counter Add uses, so it cannot clash
// with a local window even if the remote number does; RemoteOf translates it back.
HWND WindowTable::Proxy(int pid, uint64_t remoteHandle)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[key, window] : m_windows) {
        if (window.remotePid == pid && window.remoteHandle == remoteHandle)
            return reinterpret_cast<HWND>(key);
    }
    const uintptr_t key = m_nextHandle++;
    Window proxy;
    proxy.remotePid = pid;
    proxy.remoteHandle = remoteHandle;
    m_windows.emplace(key, std::move(proxy));
    return reinterpret_cast<HWND>(key);
}

bool WindowTable::RemoteOf(HWND handle, int &pid, uint64_t &remoteHandle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    if (found == m_windows.end() || found->second.remotePid == 0)
        return false;
    pid = found->second.remotePid;
    remoteHandle = found->second.remoteHandle;
    return true;
}

bool WindowTable::SetVisible(HWND handle, bool visible, bool *wasVisible)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(Key(handle));
    // A proxy's visibility is not kept here, so the call refuses it just like an unknown handle.
    if (found == m_windows.end() || found->second.remotePid != 0)
        return false;
    if (wasVisible)
        *wasVisible = found->second.visible;
    found->second.visible = visible;
    return true;
}

void WindowTable::DropWindowsOf(const MessageQueue *queue)
{
    std::lock_guard lock(m_mutex);
    // Entries without a queue, such as proxies, stay, and a null argument removes nothing.
    std::erase_if(m_windows, [&](const auto &entry) { return entry.second.queue && entry.second.queue.get() == queue; });
}

} // namespace platform::window
