#pragma once
// The process's window classes and windows. Handles are looked up here on every
// use, so a handle that outlived its window finds nothing.
#include "platform/window/WindowTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::window {

class MessageQueue;

class WindowTable {
public:
    struct Window {
        std::u16string className;
        std::u16string title;
        WNDPROC proc = nullptr;
        std::shared_ptr<MessageQueue> queue;
        intptr_t userData = 0;
        int width = 0;
        int height = 0;
        void *sdlWindow = nullptr; // null for a hidden window
        uint32_t sdlWindowId = 0;
        unsigned long nativeWindow = 0;
        bool onDesktop = false; // a region of the desktop at (x, y)
        int x = 0;
        int y = 0;
        HWND owner = nullptr;
        bool visible = false;
        bool destroying = false;
        // A stand-in for a window of another process: no queue, no procedure.
        int remotePid = 0;
        uint64_t remoteHandle = 0;
    };

    static WindowTable &Instance();

    bool AddClass(std::u16string_view name, WNDPROC proc, UINT style = 0);
    // Fails while windows of the class exist.
    bool RemoveClass(std::u16string_view name);
    WNDPROC ClassProc(std::u16string_view name);
    // The press message for the window: a double click only where its class asks for them.
    UINT PressMessage(HWND handle, UINT message);

    HWND Add(Window window);
    void Remove(HWND handle);
    bool Exists(HWND handle);

    std::shared_ptr<MessageQueue> QueueOf(HWND handle);
    WNDPROC ProcOf(HWND handle);
    // A copy, so that the caller holds no lock.
    bool Get(HWND handle, Window &out);

    // Marks the window as being destroyed; false when it is gone or already going.
    bool BeginDestroy(HWND handle);
    bool SetUserData(HWND handle, intptr_t value, intptr_t *previous);
    bool GetUserData(HWND handle, intptr_t &out);
    void SetSize(HWND handle, int width, int height);

    // Class names compare without regard to case; an empty title matches any.
    HWND FindByClass(std::u16string_view className, const char16_t *title);
    HWND FindBySdlWindowId(uint32_t id);
    HWND FindByNativeWindow(unsigned long nativeWindow);
    // The visible desktop window under a desktop point (the newest wins); null when none.
    HWND FindOnDesktopAt(int x, int y);
    // Windows of this process with a procedure and no owner.
    std::vector<HWND> TopLevelWindows();
    std::vector<HWND> OwnedBy(HWND owner);
    // Desktop windows with their rectangles, for painting around them.
    std::vector<Window> DesktopWindows();

    // The stand-in for another process's window, made on first use.
    HWND Proxy(int pid, uint64_t remoteHandle);
    // True (with pid and handle) when the handle stands for another process's window.
    bool RemoteOf(HWND handle, int &pid, uint64_t &remoteHandle);
    bool SetVisible(HWND handle, bool visible, bool *wasVisible);

    // Calls the window's procedure on the calling thread; 0 when the window is gone.
    LRESULT Call(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    // The thread that owns the queue has ended: its windows go without messages.
    void DropWindowsOf(const MessageQueue *queue);

    static std::u16string FoldCase(std::u16string_view text);

private:
    WindowTable() = default;

    std::mutex m_mutex;
    struct Class {
        WNDPROC proc;
        UINT style;
    };
    std::unordered_map<std::u16string, Class> m_classes; // by folded name
    std::unordered_map<uintptr_t, Window> m_windows;
    uintptr_t m_nextHandle = 0x10;
};

} // namespace platform::window
