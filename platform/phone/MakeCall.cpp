#include "platform/phone/MakeCall.h"

#include "platform/phone/Calls.h"

#include <mutex>

namespace platform::phone {

namespace {

std::mutex g_lock;
std::vector<CallRecord> g_calls;

std::u16string Text(const char16_t *text) { return text ? std::u16string(text) : std::u16string(); }

} // namespace

std::int32_t PhoneMakeCall(const PHONEMAKECALLINFO *info)
{
    if (!info || !info->pszDestAddress)
        return 1;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_calls.push_back({info->cbSize, info->dwFlags, Text(info->pszDestAddress), Text(info->pszCalledParty)});
    }
    // The emulated phone connects and ends the call at once; it joins the call history.
    return AddPlacedCall(Text(info->pszDestAddress), Text(info->pszCalledParty)) ? 0 : 1;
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
