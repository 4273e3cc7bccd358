#pragma once
// The radio interface library ("ril.dll", here \Windows\libril.so) as its callers
// see it: plain C entry points, one session per RIL_Initialize, requests answered
// asynchronously through the result callback on the library's own radio thread.
// A caller must not unload the library from inside that callback: deinitialise
// from another thread (RIL_Deinitialize waits for a running callback to return).
#include <cstdint>

namespace platform::phone::ril {

using HRESULT = std::int32_t;
using HRIL = struct RilLibrarySession__ *;

inline constexpr std::uint32_t RIL_RESULT_OK = 1;
inline constexpr std::uint32_t RIL_RESULT_ERROR = 2;
inline constexpr std::uint32_t RIL_NCLASS_SUPSERVICE = 0x40000;
inline constexpr HRESULT RIL_E_FAIL = static_cast<HRESULT>(0x80004005u);
// The device-specific request that reads the network access identifier.
inline constexpr std::uint32_t RIL_DEVSPECIFIC_NAI[2] = {3020, 0};

// code, command id, reply bytes, reply size, the caller's parameter
using RILRESULTCALLBACK = void (*)(std::uint32_t, HRESULT, const void *, std::uint32_t, std::uintptr_t);
using RILNOTIFYCALLBACK = void (*)(std::uint32_t, const void *, std::uint32_t, std::uintptr_t);

// Entry points, by the names the library exports.
using InitializeFunction = HRESULT (*)(std::uint32_t port, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify,
                                       std::uint32_t notificationClasses, std::uintptr_t parameter, HRIL *session);
// A positive command id, answered later; negative when the request is refused.
using GetUserIdentityFunction = HRESULT (*)(HRIL session);
using DevSpecificFunction = HRESULT (*)(HRIL session, const void *request, std::uint32_t size);
using DeinitializeFunction = HRESULT (*)(HRIL session);

inline constexpr const char *kInitialize = "RIL_Initialize";
inline constexpr const char *kGetUserIdentity = "RIL_GetUserIdentity";
inline constexpr const char *kDevSpecific = "RIL_DevSpecific";
inline constexpr const char *kDeinitialize = "RIL_Deinitialize";

} // namespace platform::phone::ril
