#include "platform/phone/MakeCall.h"

#include "platform/phone/Calls.h"
#include "platform/window/Window.h"

#include <map>
#include <mutex>

namespace platform::phone {

namespace {

std::mutex g_lock;
std::vector<CallRecord> g_calls;

// The far end's hang-up timers, and the call each ends.
std::map<uintptr_t, std::uint64_t> g_timed;

std::u16string Text(const char16_t *text) { return text ? std::u16string(text) : std::u16string(); }

void FarEndHangsUp(window::HWND, window::UINT, uintptr_t id, std::uint32_t)
{
    window::KillTimer(nullptr, id);
    std::uint64_t started = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const auto found = g_timed.find(id);
        if (found == g_timed.end())
            return;
        started = found->second;
        g_timed.erase(found);
    }
    // Ended already (or another call on by now): nothing to hang up.
    EndCallStarted(started);
}

} // namespace

std::int32_t PhoneMakeCall(const PHONEMAKECALLINFO *info)
{
    if (!info || !info->pszDestAddress)
        return 1;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_calls.push_back({info->cbSize, info->dwFlags, Text(info->pszDestAddress), Text(info->pszCalledParty)});
    }
    // The call is on until somebody hangs up; when nobody does, the emulated far end
    // does after a while, on this thread (the one that placed it).
    std::uint64_t started = 0;
    if (!StartCall(Text(info->pszDestAddress), Text(info->pszCalledParty), started))
        return 1;
    if (const uintptr_t id = window::SetTimer(nullptr, 0, CallSeconds() * 1000, &FarEndHangsUp)) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_timed[id] = started;
    }
    return 0;
}

std::vector<CallRecord> MadeCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}

void ClearMadeCalls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}

} // namespace platform::phone
