/*
 * Keeps a table from route key to engine, dispatcher and dispatch id, under one mutex because
 * engines change it while the transfer thread reads it. The callback filters the report, copies
 * its data, looks up the key and posts a task that calls the engine's HandleInternetStatus. As the
 * context is a number and not a pointer, a late report meets a failed lookup, not a destroyed
 * engine.
 */
#include "services/http/EngineRoutes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/CThreadDispatcher.h"
#include "foundation/DebugPrint.h"
#include "services/http/RequestEngine.h"

namespace Trelin::Services::HTTP {
namespace {

namespace net = platform::net;

struct Route {
    RequestEngine *engine = nullptr;
    DispatcherHandle dispatcher;
    std::uint32_t dispatchId = 0;
};

std::mutex g_routeMutex;
std::map<std::uintptr_t, Route> g_routes;
std::uintptr_t g_nextRouteKey = 1;

} // namespace

std::uintptr_t EngineRoutes::Add(RequestEngine *engine, DispatcherHandle dispatcher, std::uint32_t dispatchId)
{
    std::lock_guard lock(g_routeMutex);
    const std::uintptr_t key = g_nextRouteKey++;
    g_routes[key] = Route{engine, std::move(dispatcher), dispatchId};
    return key;
}

void EngineRoutes::Remove(std::uintptr_t key)
{
    std::lock_guard lock(g_routeMutex);
    g_routes.erase(key);
}

void EngineRoutes::OnPlatformStatus(net::HINTERNET handle, std::uintptr_t context, std::uint32_t status,
                                    const void *information, std::uint32_t length)
{
    DebugPrintVerbose(u"InternetStatusCallback hi = %i st = %i",
                      static_cast<int>(reinterpret_cast<std::intptr_t>(handle)), static_cast<int>(status));
    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
    case net::INTERNET_STATUS_SENDING_REQUEST:
    case net::INTERNET_STATUS_RECEIVING_RESPONSE:
    case net::INTERNET_STATUS_RESPONSE_RECEIVED:
    case net::INTERNET_STATUS_CLOSING_CONNECTION:
    case net::INTERNET_STATUS_CONNECTION_CLOSED:
    case net::INTERNET_STATUS_HANDLE_CLOSING:
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
    case net::INTERNET_STATUS_REDIRECT:
        break;
    default:
        return;
    }
    // Copied because the task runs after this callback has returned, when the platform's pointer
    // may no longer hold. A null pointer gives an empty string, whatever the length.
    auto copy = std::make_shared<const std::string>(static_cast<const char *>(information),
                                                    information ? static_cast<std::size_t>(length) : 0);
    // Held through the post, so Remove cannot return between lookup and post. The task carries a
    // bare engine pointer: tasks already queued must be cancelled by dispatchId before the engine
    // goes.
    std::lock_guard lock(g_routeMutex);
    const auto route = g_routes.find(context);
    if (route == g_routes.end())
        return;
    RequestEngine *engine = route->second.engine;
    route->second.dispatcher.Post(route->second.dispatchId, [engine, handle, status, copy] {
        engine->HandleInternetStatus(handle, status, copy);
    });
}

} // namespace Trelin::Services::HTTP
