#pragma once
// A window class of a test's own, with a procedure that records what it gets.
#include "platform/window/Window.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {

using namespace platform::window;

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t thread;
};

// Process-wide, as window procedures are plain functions.
inline std::mutex g_mutex;
inline std::vector<Received> g_received;

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(g_mutex);
        g_received.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
    }
    if (message == WM_USER + 1)
        return static_cast<LRESULT>(wParam * 2);
    return DefWindowProc(window, message, wParam, lParam);
}

inline std::vector<Received> TakeReceived()
{
    std::lock_guard lock(g_mutex);
    return std::exchange(g_received, {});
}

// Registers a class under a name no other test uses and removes it afterwards.
class TestClass {
public:
    explicit TestClass(std::u16string name, WNDPROC proc = RecordingProc) : m_name(std::move(name))
    {
        RegisterClass(m_name, proc);
        TakeReceived();
    }
    ~TestClass() { UnregisterClass(m_name); }
    const std::u16string &Name() const { return m_name; }

private:
    std::u16string m_name;
};

// Runs the thread's messages until the condition holds or the time is up (a timer
// wakes the wait to look at the clock); whether it holds.
template <class Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds time = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    const uintptr_t timer = SetTimer(nullptr, 0, 20, nullptr);
    bool met = done();
    Message message;
    while (!met && std::chrono::steady_clock::now() < deadline && GetMessage(message) > 0) {
        DispatchMessage(message);
        met = done();
    }
    KillTimer(nullptr, timer);
    return met;
}

} // namespace windowtest
