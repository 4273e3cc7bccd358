#include "platform/window/Window.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/RegisteredMessages.h"
#include "platform/window/SdlVideo.h"
#include "platform/window/WindowTable.h"

#include <atomic>

namespace platform::window {
namespace {

WindowTable &Table() { return WindowTable::Instance(); }

// Ids of timers without a window; kept clear of small ids that callers pick.
std::atomic<uintptr_t> g_nextThreadTimerId{0x7F00};

} // namespace

bool RegisterClass(std::u16string_view className, WNDPROC proc)
{
    return Table().AddClass(className, proc);
}

bool UnregisterClass(std::u16string_view className)
{
    return Table().RemoveClass(className);
}

HWND CreateWindow(std::u16string_view className, const WindowOptions &options)
{
    WindowTable::Window window;
    window.proc = Table().ClassProc(className);
    if (!window.proc)
        return nullptr;
    window.className = className;
    window.title = options.title ? options.title : u"";
    window.queue = MessageQueue::Current();
    window.width = options.width;
    window.height = options.height;
    if (options.onScreen) {
        SdlVideo::NativeWindow native;
        if (!SdlVideo::Instance().CreateWindow(window.title, options.x, options.y, options.width, options.height, native))
            return nullptr;
        window.sdlWindow = native.sdlWindow;
        window.sdlWindowId = native.sdlWindowId;
        window.nativeWindow = native.x11Window;
    }
    const HWND handle = Table().Add(std::move(window));
    if (Table().Call(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

bool DestroyWindow(HWND handle)
{
    auto queue = Table().QueueOf(handle);
    if (!queue || !queue->IsCurrentThread() || !Table().BeginDestroy(handle))
        return false;
    Table().Call(handle, WM_DESTROY, 0, 0);
    queue->KillTimers(handle);
    WindowTable::Window window;
    if (Table().Get(handle, window))
        SdlVideo::Instance().DestroyWindow(window.sdlWindow);
    Table().Remove(handle);
    return true;
}

bool IsWindow(HWND handle)
{
    return handle && Table().Exists(handle);
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(handle);
    return 0;
}

bool SetWindowUserData(HWND handle, intptr_t value)
{
    return Table().SetUserData(handle, value, nullptr);
}

intptr_t GetWindowUserData(HWND handle)
{
    intptr_t value = 0;
    Table().GetUserData(handle, value);
    return value;
}

bool PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = handle ? Table().QueueOf(handle) : MessageQueue::Current();
    return queue && queue->Post(Message{handle, message, wParam, lParam, 0});
}

bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = MessageQueue::ForThread(threadId);
    return queue && queue->Post(Message{nullptr, message, wParam, lParam, 0});
}

uint32_t GetCurrentThreadId()
{
    return MessageQueue::CurrentThreadId();
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = Table().QueueOf(handle);
    if (!queue)
        return 0;
    if (queue->IsCurrentThread())
        return Table().Call(handle, message, wParam, lParam);
    return queue->Send(Message{handle, message, wParam, lParam, 0});
}

int GetMessage(Message &out, HWND filter, UINT first, UINT last)
{
    auto queue = MessageQueue::Current();
    if (filter) {
        auto owner = Table().QueueOf(filter);
        if (owner != queue)
            return -1;
    }
    return queue->Get(out, filter, first, last);
}

bool PeekMessage(Message &out, HWND filter, UINT first, UINT last, UINT remove)
{
    auto queue = MessageQueue::Current();
    if (filter && Table().QueueOf(filter) != queue)
        return false;
    return queue->Peek(out, filter, first, last, (remove & PM_REMOVE) != 0);
}

bool TranslateMessage(const Message &message)
{
    return message.message == WM_KEYDOWN || message.message == WM_KEYUP;
}

LRESULT DispatchMessage(const Message &message)
{
    if (message.message == WM_TIMER && message.lParam != 0) {
        // Only a timer that still runs here may name code to call: a posted
        // WM_TIMER cannot make this thread jump to an address of its choosing.
        const auto proc = reinterpret_cast<TIMERPROC>(message.lParam);
        if (MessageQueue::Current()->HasTimer(message.hwnd, message.wParam, proc))
            proc(message.hwnd, WM_TIMER, message.wParam, message.time);
        return 0;
    }
    if (!message.hwnd)
        return 0;
    auto queue = Table().QueueOf(message.hwnd);
    if (!queue || !queue->IsCurrentThread())
        return 0;
    return Table().Call(message.hwnd, message.message, message.wParam, message.lParam);
}

void PostQuitMessage(int exitCode)
{
    MessageQueue::Current()->PostQuit(exitCode);
}

uintptr_t SetTimer(HWND handle, uintptr_t id, uint32_t milliseconds, TIMERPROC proc)
{
    auto queue = MessageQueue::Current();
    if (!handle) {
        uintptr_t chosen = g_nextThreadTimerId.fetch_add(1);
        if (chosen == 0)
            chosen = g_nextThreadTimerId.fetch_add(1);
        queue->SetTimer(nullptr, chosen, milliseconds, proc);
        return chosen;
    }
    if (Table().QueueOf(handle) != queue)
        return 0;
    queue->SetTimer(handle, id, milliseconds, proc);
    return id != 0 ? id : 1;
}

bool KillTimer(HWND handle, uintptr_t id)
{
    return MessageQueue::Current()->KillTimer(handle, id);
}

UINT RegisterWindowMessage(std::u16string_view name)
{
    return RegisteredMessages::Instance().Number(name);
}

HWND FindWindow(std::u16string_view className, const char16_t *title)
{
    // Windows of this process only; a lookup among other processes' windows
    // (through their sockets in the runtime folder) joins here when it is needed.
    return Table().FindByClass(className, title);
}

} // namespace platform::window
