#include "platform/window/Window.h"

#include "platform/window/Desktop.h"
#include "platform/window/Foreground.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/RegisteredMessages.h"
#include "platform/window/SdlVideo.h"
#include "platform/window/WindowServer.h"
#include "platform/window/WindowTable.h"

#include <unistd.h>

#include <atomic>

namespace platform::window {
namespace {

WindowTable &Table() { return WindowTable::Instance(); }

// Ids of timers without a window; kept clear of small ids that callers pick.
std::atomic<uintptr_t> g_nextThreadTimerId{0x7F00};

// Another process's answer to a lookup or a post comes within this time or not at all.
constexpr uint32_t kPeerTimeout = 2000;

bool Remote(HWND handle, int &pid, uint64_t &remote)
{
    return handle && Table().RemoteOf(handle, pid, remote);
}

// The defaults describe a window that does not exist, which is also what callers get when the peer
// gives no usable answer.
struct RemoteInfo {
    bool exists = false;
    bool visible = false;
    std::u16string className;
};

// Asks the owning process afresh at each call, so the caller may block for up to kPeerTimeout. The
// reply is read in the order it was packed: exists, visible, class name.
RemoteInfo AskInfo(int pid, uint64_t remote)
{
    WireMessage request(WireMessage::Info);
    request.PutU64(remote);
    WireMessage reply;
    RemoteInfo info;
    uint8_t exists = 0, visible = 0;
    if (WindowServer::Exchange(pid, request, reply, kPeerTimeout) && reply.GetU8(exists) && reply.GetU8(visible) &&
        reply.GetText(info.className)) {
        // Both flags are set only after the whole reply has been read, so a truncated one counts
        // as no window.
        info.exists = exists != 0;
        info.visible = visible != 0;
    }
    return info;
}

} // namespace

bool RegisterClass(std::u16string_view className, WNDPROC proc, UINT style)
{
    return Table().AddClass(className, proc, style);
}

bool UnregisterClass(std::u16string_view className)
{
    return Table().RemoveClass(className);
}

void StartDisplayAhead()
{
    SdlVideo::Instance().StartAhead();
    // The caller's message queue is made now, as its windows will need it: a thread's
    // first queue registers its destructor with the dynamic loader, which waits while
    // another thread loads a library (the GL driver, started ahead too).
    (void)MessageQueue::Current();
}

// Builds the record first, then the native window if one is wanted, and enters the table only when
// that has succeeded. Failures before that point therefore leave no handle behind.
HWND CreateWindow(std::u16string_view className, const WindowOptions &options)
{
    WindowTable::Window window;
    window.proc = Table().ClassProc(className);
    if (!window.proc)
        return nullptr;
    window.className = className;
    window.title = options.title ? options.title : u"";
    // This ties the window to the calling thread: later calls compare this queue with their own to
    // decide who may destroy it, filter on it or run its procedure directly.
    window.queue = MessageQueue::Current();
    window.width = options.width;
    window.height = options.height;
    if (options.owner) {
        // Owners are this process's windows; a stand-in for another's cannot own.
        int pid;
        uint64_t remote;
        if (!Table().Exists(options.owner) || Table().RemoteOf(options.owner, pid, remote))
            return nullptr;
        window.owner = options.owner;
    }
    // Tested before onScreen, so a window with both options set becomes a region of the desktop.
    // The desktop has to exist first, because its native window is the child's parent.
    if (options.onDesktop) {
        if (!Desktop::Instance().Create(window.title, !options.hidden))
            return nullptr;
        const unsigned long child = SdlVideo::Instance().CreateChild(
            Desktop::Instance().NativeWindow(), options.x, options.y, options.width, options.height, !options.hidden);
        if (!child)
            return nullptr;
        window.onDesktop = true;
        window.x = options.x;
        window.y = options.y;
        window.nativeWindow = child;
        window.visible = !options.hidden;
    } else if (options.onScreen) {
        SdlVideo::NativeWindow native;
        if (!SdlVideo::Instance().CreateWindow(window.title, options.x, options.y, options.width, options.height, native))
            return nullptr;
        window.sdlWindow = native.sdlWindow;
        window.sdlWindowId = native.sdlWindowId;
        window.nativeWindow = native.x11Window;
        window.visible = true;
    }
    WindowServer::Instance().Ensure();
    const HWND handle = Table().Add(std::move(window));
    // The window is already in the table here, so the procedure can use its handle while handling
    // WM_CREATE. After an answer of -1 the normal destruction runs, and the procedure still gets
    // WM_DESTROY.
    if (Table().Call(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

// Tears down in a fixed order: foreground, WM_DESTROY, timers, owned windows, native window,
// record. An unknown handle, another thread's window or a refusal by BeginDestroy ends the call
// before any of it.
bool DestroyWindow(HWND handle)
{
    auto queue = Table().QueueOf(handle);
    if (!queue || !queue->IsCurrentThread() || !Table().BeginDestroy(handle))
        return false;
    Foreground::Release(handle);
    // The record is still in the table, so the procedure can reach its user data one last time.
    Table().Call(handle, WM_DESTROY, 0, 0);
    // Comes after the procedure has run, so a timer it sets while handling WM_DESTROY goes too.
    queue->KillTimers(handle);
    // Owned windows go with their owner.
    for (const HWND owned : Table().OwnedBy(handle))
        DestroyWindow(owned);
    WindowTable::Window window;
    if (Table().Get(handle, window)) {
        SdlVideo::Instance().DestroyWindow(window.sdlWindow);
        if (window.onDesktop) {
            SdlVideo::Instance().DestroyChild(window.nativeWindow);
            // The record goes before Invalidate, so nothing that Invalidate sets off finds this
            // window in the table.
            Table().Remove(handle);
            Desktop::Instance().Invalidate();
            return true;
        }
    }
    Table().Remove(handle);
    return true;
}

bool IsWindow(HWND handle)
{
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote))
        return AskInfo(pid, remote).exists;
    return handle && Table().Exists(handle);
}

// The 0 also lets CreateWindow go on, since only -1 to WM_CREATE refuses the window.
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

// An answer of 0 can mean a stored 0 or that there was no value to read.
intptr_t GetWindowUserData(HWND handle)
{
    intptr_t value = 0;
    Table().GetUserData(handle, value);
    return value;
}

bool PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote)) {
        // Its lParam points to a structure in this process, and a post carries only the numbers.
        if (message == WM_COPYDATA)
            return false;
        WireMessage request(WireMessage::Post);
        request.PutU64(remote);
        request.PutU32(message);
        request.PutU64(static_cast<uint64_t>(wParam));
        request.PutU64(static_cast<uint64_t>(lParam));
        WireMessage reply;
        uint8_t ok = 0;
        // False can also mean that the answer was lost or late, so it does not prove that the
        // message was not queued.
        return WindowServer::Exchange(pid, request, reply, kPeerTimeout) && reply.GetU8(ok) && ok;
    }
    auto queue = handle ? Table().QueueOf(handle) : MessageQueue::Current();
    return queue && queue->Post(Message{handle, message, wParam, lParam, 0});
}

// The message carries no window, so DispatchMessage does not pass it to a window procedure; the
// receiving loop has to handle it itself.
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
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote)) {
        // Stays 0 when the exchange fails, so a caller that must tell failure from an answer of 0
        // needs SendMessageTimeout.
        LRESULT result = 0;
        SendMessageTimeout(handle, message, wParam, lParam, kDefaultSendTimeout, &result);
        return result;
    }
    auto queue = Table().QueueOf(handle);
    if (!queue)
        return 0;
    // A thread that queued a message to itself and waited would never get to run it, so the
    // procedure is called directly.
    if (queue->IsCurrentThread())
        return Table().Call(handle, message, wParam, lParam);
    return queue->Send(Message{handle, message, wParam, lParam, 0});
}

bool SendMessageTimeout(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, LRESULT *result)
{
    int pid;
    uint64_t remote;
    LRESULT answer = 0;
    if (Remote(handle, pid, remote)) {
        WireMessage request(WireMessage::Send);
        request.PutU64(remote);
        request.PutU32(message);
        request.PutU64(static_cast<uint64_t>(wParam));
        const auto *copy = message == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT *>(lParam) : nullptr;
        if (message == WM_COPYDATA && !copy)
            return false;
        // For WM_COPYDATA the pointer is replaced by 0 and the flag after it is 1; dwData and the
        // bytes then follow.
        request.PutU64(copy ? 0 : static_cast<uint64_t>(lParam));
        request.PutU8(copy ? 1 : 0);
        request.PutU64(copy ? copy->dwData : 0);
        // The 64 leaves room for the fields ahead of the bytes: 8 + 4 + 8 + 8 + 1 + 8 = 37. Larger
        // data is refused before anything is sent.
        if (copy && copy->cbData > WireMessage::kMaxBody - 64)
            return false;
        // A null lpData goes as zero bytes, whatever cbData says.
        request.PutBytes(copy ? copy->lpData : nullptr, copy && copy->lpData ? copy->cbData : 0);
        WireMessage reply;
        uint8_t done = 0;
        uint64_t value = 0;
        if (!WindowServer::Exchange(pid, request, reply, timeoutMs) || !reply.GetU8(done) || !reply.GetU64(value) ||
            !done)
            return false;
        answer = static_cast<LRESULT>(value);
    } else {
        auto queue = Table().QueueOf(handle);
        if (!queue)
            return false;
        // The time-out does not apply here: the procedure runs to its end on the caller's own
        // stack.
        if (queue->IsCurrentThread())
            answer = Table().Call(handle, message, wParam, lParam);
        else if (!queue->Send(Message{handle, message, wParam, lParam, 0}, timeoutMs, answer))
            return false;
    }
    if (result)
        *result = answer;
    return true;
}

// An unknown filter window has no queue and so fails the comparison as another thread's does. The
// -1 is nonzero, so a loop should test for a result above 0.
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

// An invalid filter gives the same false as an empty queue, unlike GetMessage's -1.
bool PeekMessage(Message &out, HWND filter, UINT first, UINT last, UINT remove)
{
    auto queue = MessageQueue::Current();
    if (filter && Table().QueueOf(filter) != queue)
        return false;
    return queue->Peek(out, filter, first, last, (remove & PM_REMOVE) != 0);
}

bool WaitMessage(uint32_t timeoutMs)
{
    return MessageQueue::Current()->WaitForMessage(timeoutMs);
}

bool TranslateMessage(const Message &message)
{
    return message.message == WM_KEYDOWN || message.message == WM_KEYUP;
}

LRESULT DispatchMessage(const Message &message)
{
    // With lParam 0 the timer named no procedure, and the message goes to the window's procedure
    // below.
    if (message.message == WM_TIMER && message.lParam != 0) {
        // Only a timer that still runs here may name code to call: a posted
        // WM_TIMER cannot make this thread jump to an address of its choosing.
        const auto proc = reinterpret_cast<TIMERPROC>(message.lParam);
        // The timer may have been killed after its message was queued; such a message is dropped.
        if (MessageQueue::Current()->HasTimer(message.hwnd, message.wParam, proc))
            proc(message.hwnd, WM_TIMER, message.wParam, message.time);
        return 0;
    }
    if (!message.hwnd)
        return 0;
    // A message whose window has gone, or belongs to another thread, is dropped and not forwarded.
    auto queue = Table().QueueOf(message.hwnd);
    if (!queue || !queue->IsCurrentThread())
        return 0;
    return Table().Call(message.hwnd, message.message, message.wParam, message.lParam);
}

void PostQuitMessage(int exitCode)
{
    MessageQueue::Current()->PostQuit(exitCode);
}

// Without a window the caller's id is ignored and a process-wide counter supplies one: 0x7F00
// first, then 0x7F01.
uintptr_t SetTimer(HWND handle, uintptr_t id, uint32_t milliseconds, TIMERPROC proc)
{
    auto queue = MessageQueue::Current();
    if (!handle) {
        uintptr_t chosen = g_nextThreadTimerId.fetch_add(1);
        // The counter has wrapped round to 0, which callers read as failure, so the next number is
        // taken.
        if (chosen == 0)
            chosen = g_nextThreadTimerId.fetch_add(1);
        queue->SetTimer(nullptr, chosen, milliseconds, proc);
        return chosen;
    }
    if (Table().QueueOf(handle) != queue)
        return 0;
    queue->SetTimer(handle, id, milliseconds, proc);
    // Id 0 is accepted for a window, and the answer is then 1 because 0 would mean failure.
    return id != 0 ? id : 1;
}

// Reaches only the calling thread's timers.
bool KillTimer(HWND handle, uintptr_t id)
{
    return MessageQueue::Current()->KillTimer(handle, id);
}

UINT RegisterWindowMessage(std::u16string_view name)
{
    return RegisteredMessages::Instance().Number(name);
}

// Peers are asked one after another until one has a match, each for up to kPeerTimeout: three
// silent ones can cost 6 seconds.
HWND FindWindow(std::u16string_view className, const char16_t *title)
{
    if (const HWND local = Table().FindByClass(className, title))
        return local;
    // Without a class name the search ends with this process's windows.
    if (className.empty())
        return nullptr;
    WireMessage request(WireMessage::Find);
    request.PutText(className);
    // A null title and an empty one both send 0 here, so the peer is told that no title was given.
    request.PutU8(title && *title ? 1 : 0);
    request.PutText(title ? std::u16string_view(title) : std::u16string_view());
    for (const int pid : WindowServer::Peers()) {
        WireMessage reply;
        uint64_t found = 0;
        if (WindowServer::Exchange(pid, request, reply, kPeerTimeout) && reply.GetU64(found) && found != 0)
            return Table().Proxy(pid, found);
    }
    return nullptr;
}

std::u16string GetClassName(HWND handle)
{
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote))
        return AskInfo(pid, remote).className;
    WindowTable::Window record;
    return Table().Get(handle, record) ? record.className : std::u16string();
}

int GetWindowProcessId(HWND handle)
{
    int pid;
    uint64_t remote;
    // The pid is known already; the exchange checks that the window still exists there.
    if (Remote(handle, pid, remote))
        return AskInfo(pid, remote).exists ? pid : 0;
    return handle && Table().Exists(handle) ? static_cast<int>(getpid()) : 0;
}

HWND GetParent(HWND handle)
{
    WindowTable::Window record;
    return Table().Get(handle, record) ? record.owner : nullptr;
}

bool ShowWindow(HWND handle, int command)
{
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote)) {
        WireMessage request(WireMessage::Show);
        request.PutU64(remote);
        request.PutU32(static_cast<uint32_t>(command));
        WireMessage reply;
        uint8_t was = 0;
        // False means that the window was hidden before or that the peer did not answer.
        return WindowServer::Exchange(pid, request, reply, kPeerTimeout) && reply.GetU8(was) && was;
    }
    WindowTable::Window record;
    if (!Table().Get(handle, record))
        return false;
    // Every command but these two counts as showing.
    const bool show = command != SW_HIDE && command != SW_MINIMIZE;
    bool wasVisible = false;
    Table().SetVisible(handle, show, &wasVisible);
    SdlVideo::Instance().ShowNative(handle, show, false);
    // Showing an owned window leaves the foreground as it is, while hiding releases it for owned
    // windows too.
    if (show && !record.owner)
        Foreground::Set(handle);
    else if (!show)
        Foreground::Release(handle);
    return wasVisible;
}

bool IsWindowVisible(HWND handle)
{
    int pid;
    uint64_t remote;
    if (Remote(handle, pid, remote))
        return AskInfo(pid, remote).visible;
    WindowTable::Window record;
    return Table().Get(handle, record) && record.visible;
}

bool SetForegroundWindow(HWND handle)
{
    return handle && Foreground::Set(handle);
}

HWND GetForegroundWindow()
{
    return Foreground::Get();
}

HWND GetActiveWindow()
{
    return Foreground::Active();
}

} // namespace platform::window
