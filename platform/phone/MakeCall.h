#pragma once
// The phone library's call start: the emulated phone has no dialler, so a call
// is recorded (this process's calls, oldest first) and is on until it ends,
// when it joins the call history (Calls.h).
#include <cstdint>
#include <string>
#include <vector>

namespace platform::phone {

inline constexpr std::uint32_t PMCF_DEFAULT = 1;

struct PHONEMAKECALLINFO {
    std::uint32_t cbSize = 0;
    std::uint32_t dwFlags = 0;
    const char16_t *pszDestAddress = nullptr;
    const char16_t *pszAppName = nullptr;
    const char16_t *pszCalledParty = nullptr;
    const char16_t *pszComment = nullptr;
};

// 0 when the call was started; non-zero for a record without a destination or
// a call the history could not take.
std::int32_t PhoneMakeCall(const PHONEMAKECALLINFO *info);

struct CallRecord {
    std::uint32_t size;
    std::uint32_t flags;
    std::u16string destination;
    std::u16string calledParty;
};
std::vector<CallRecord> MadeCalls();
void ClearMadeCalls();

} // namespace platform::phone
