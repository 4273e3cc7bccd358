#pragma once
// Hands the platform's HTTP reports, which arrive on its transfer thread, to the
// request engine whose handles they concern, on that engine's UI dispatcher. An
// engine's handles carry its route key as their context; a report for a key that
// is gone (its engine destroyed) is dropped.
#include <cstdint>

#include "foundation/DispatcherHandle.h"
#include "platform/net/InternetTypes.h"

namespace Trelin::Services::HTTP {

class RequestEngine;

class EngineRoutes {
public:
    // The key of a new route to the engine, posted under dispatchId.
    static std::uintptr_t Add(RequestEngine *engine, DispatcherHandle dispatcher, std::uint32_t dispatchId);
    // After this returns no report is posted for the key.
    static void Remove(std::uintptr_t key);

    // The status callback every engine installs on its sessions.
    static void OnPlatformStatus(platform::net::HINTERNET handle, std::uintptr_t context, std::uint32_t status,
                                 const void *information, std::uint32_t length);
};

} // namespace Trelin::Services::HTTP
