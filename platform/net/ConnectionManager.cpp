/*
 * Hands out connection handles while the emulated data link is up and keeps a record behind each
 * one. Establishing checks the request, waits out a slow link and then adds the record; release,
 * status and proxy queries look it up by handle. Records that name a window also cause registry
 * watches to be made, whose callback runs on another thread, marks the records disconnected and
 * posts to their windows. The proxy is kept in the registry, apart from the records.
 */
#include "platform/net/ConnectionManager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "platform/net/DataLink.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/registry/RegistryApi.h"
#include "platform/window/Window.h"

namespace platform::net {
namespace {

using registry::Key;

// What is kept for one handle. The status starts as connected and changes once at most, in
// LinkChanged; a link that comes back does not revive the record, so the caller has to establish a
// new connection.
struct Live {
    std::uint32_t status = CONNMGR_STATUS_CONNECTED;
    std::uint32_t proxyFlags = 0; // the proxy kinds the connection accepts
    window::HWND window = nullptr;
    window::UINT message = 0;
    window::LPARAM parameter = 0;
};

// Established connections, and the watches that tell their windows when the
// link goes down (kept while a connection with a window lives).
class Connections {
public:
    // The record goes in before Watch runs. A Remove on another thread then either sees this
    // window and keeps the watches, or has already cleared them by the time Watch looks. Watch is
    // called with m_mutex released because Remove takes m_watchMutex first and m_mutex second; the
    // opposite order here could deadlock.
    HCONNECTION Add(const ConnectionInfo &info)
    {
        HCONNECTION handle;
        {
            std::lock_guard lock(m_mutex);
            // Handles run 0x1000, 0x1008, 0x1010 and so on. They are map keys dressed as pointers,
            // must not be dereferenced, and are not given out again after release.
            handle = reinterpret_cast<HCONNECTION>(m_next);
            m_next += 8;
            m_live.emplace(reinterpret_cast<std::uintptr_t>(handle),
                           Live{CONNMGR_STATUS_CONNECTED, info.flags, info.window, info.message, info.parameter});
        }
        if (info.window)
            Watch();
        return handle;
    }

    bool Remove(HCONNECTION handle)
    {
        // Held to the end, so that no Watch can add to the list while it is being closed.
        // LinkChanged takes only m_mutex, so a callback still running can finish while this waits
        // for it.
        std::lock_guard watching(m_watchMutex);
        bool anyWindow;
        {
            std::lock_guard lock(m_mutex);
            if (m_live.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0)
                return false;
            anyWindow = std::any_of(m_live.begin(), m_live.end(),
                                    [](const auto &entry) { return entry.second.window != nullptr; });
        }
        // Not under m_mutex: closing waits for a running callback, which takes it.
        if (!anyWindow) {
            for (registry::Notification watch : m_watches)
                registry::CloseNotification(watch);
            m_watches.clear();
        }
        return true;
    }

    // An unknown or released handle gives false and leaves both outputs as they were.
    bool Status(HCONNECTION handle, std::uint32_t &status, std::uint32_t *proxyFlags = nullptr)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_live.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_live.end())
            return false;
        status = found->second.status;
        if (proxyFlags)
            *proxyFlags = found->second.proxyFlags;
        return true;
    }

private:
    // One set of watches serves all connections, so a list that is not empty means there is
    // nothing to do. A watch that fails to register is left out; if all three fail, the list stays
    // empty and the next connection with a window tries again.
    void Watch()
    {
        std::lock_guard watching(m_watchMutex);
        if (!m_watches.empty())
            return;
        const std::pair<std::u16string_view, std::u16string_view> values[] = {
            {phone::kPhoneStateKey, u"DataServicesDisabled"},
            {phone::kPhoneStateKey, u"Status"},
            {phone::kPowerStateKey, u"Wireless"},
        };
        for (const auto &[path, name] : values) {
            registry::Notification watch = 0;
            if (registry::NotifyCallback(registry::HKEY_LOCAL_MACHINE, path, name,
                                         [this](registry::Notification, std::uintptr_t, const std::uint8_t *,
                                                std::uint32_t) { LinkChanged(); },
                                         0, watch) == registry::ERROR_SUCCESS)
                m_watches.push_back(watch);
        }
    }

    // On the registry's notification thread.
    void LinkChanged()
    {
        // The watched values also change for other reasons, such as roaming, which shares "Status"
        // with the radio. The link is therefore read again and only Off counts.
        if (GetDataLink() != DataLink::Off)
            return;
        std::lock_guard lock(m_mutex);
        for (auto &[handle, live] : m_live) {
            // Several watched values may change for one loss of the link; skipping records already
            // marked keeps a window from being told twice.
            if (live.status != CONNMGR_STATUS_CONNECTED)
                continue;
            live.status = CONNMGR_STATUS_DISCONNECTED;
            if (live.window)
                window::PostMessage(live.window, live.message, CONNMGR_STATUS_DISCONNECTED, live.parameter);
        }
    }

    std::mutex m_mutex;
    std::uintptr_t m_next = 0x1000;
    std::map<std::uintptr_t, Live> m_live;
    std::mutex m_watchMutex; // serialises making and closing the watches
    std::vector<registry::Notification> m_watches;
};

Connections &Table()
{
    static Connections *table = new Connections; // outlives the statics that release connections
    return *table;
}

} // namespace

bool WaitForConnectionManagerReady(std::uint32_t)
{
    return true;
}

// The outputs are set before any check, so each failure leaves a null handle. Only a slow link
// makes the call wait.
HRESULT ConnMgrEstablishConnectionSync(const ConnectionInfo &info, HCONNECTION &connection, std::uint32_t timeoutMs,
                                       std::uint32_t &status, std::stop_token stop)
{
    connection = nullptr;
    status = CONNMGR_STATUS_UNKNOWN;
    if (info.size != 64 || (info.params & CONNMGR_PARAM_GUIDDESTNET) == 0 || info.disabled)
        return E_INVALIDARG;
    DataLink link = GetDataLink();
    if (link == DataLink::Slow) {
        // A poor link takes a while to come up, unless the caller gives up first.
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        // Nothing notifies this condition and the predicate is always false, so only the time or a
        // stop ends the wait. With a timeout of 1000 ms it waits 1000 and reports a connection
        // still pending; with 5000 it waits 1500 and goes on.
        woken.wait_for(lock, stop, std::chrono::milliseconds(std::min(kSlowLinkSetupMs, timeoutMs)),
                       [] { return false; });
        if (stop.stop_requested()) {
            status = CONNMGR_STATUS_CONNECTIONCANCELED;
            return E_ABORT;
        }
        if (timeoutMs < kSlowLinkSetupMs) {
            status = CONNMGR_STATUS_WAITINGCONNECTION;
            return E_FAIL;
        }
        // The link may have gone down during the wait, so the earlier answer is stale. If it is
        // still slow, there is no second wait.
        link = GetDataLink();
    }
    if (link == DataLink::Off) {
        status = CONNMGR_STATUS_CONNECTIONFAILED;
        return E_FAIL;
    }
    connection = Table().Add(info);
    status = CONNMGR_STATUS_CONNECTED;
    return S_OK;
}

HRESULT ConnMgrReleaseConnection(HCONNECTION connection, std::int32_t)
{
    return Table().Remove(connection) ? S_OK : E_INVALIDARG;
}

HRESULT ConnMgrConnectionStatus(HCONNECTION connection, std::uint32_t &status)
{
    return Table().Status(connection, status) ? S_OK : E_INVALIDARG;
}

// Type and accepted are bit masks: a SOCKS4 proxy (4) suits a connection that accepts 5 (HTTP and
// SOCKS4) but not one that accepts 1. A stored type of 0 matches nothing. The switch then wants
// exactly one known kind, so a stored 5 or the WAP kind ends in E_FAIL.
HRESULT ConnMgrProviderMessage(HCONNECTION connection, const Guid &provider, std::uint32_t *, std::uint32_t,
                               std::uint32_t, ProxyConfig &config)
{
    std::uint32_t status = 0, accepted = 0;
    if (provider != IID_ConnPrv_IPProxy || !Table().Status(connection, status, &accepted))
        return E_INVALIDARG;
    const std::uint32_t type = registry::ReadDword(Key::LocalMachine, registry::kEmulationKey, u"ProxyType", 0);
    const std::u16string server = registry::ReadString(Key::LocalMachine, registry::kEmulationKey, u"ProxyServer");
    // A connection is offered only a proxy of a kind it asked for.
    if (server.empty() || (type & accepted) == 0)
        return E_FAIL;
    config.type = type;
    switch (type) {
    case CONNMGR_FLAG_PROXY_HTTP:
        config.proxyServer = server;
        return S_OK;
    case CONNMGR_FLAG_PROXY_SOCKS4:
        config.proxyServer = u"socks4a://" + server;
        return S_OK;
    case CONNMGR_FLAG_PROXY_SOCKS5:
        config.proxyServer = u"socks5h://" + server;
        return S_OK;
    default:
        return E_FAIL;
    }
}

// Type 0 clears both values and ignores the server. Otherwise the type must be exactly one of the
// three kinds ConnMgrProviderMessage can answer with, and the server must not be empty.
bool SetNetworkProxy(std::uint32_t type, std::u16string_view server)
{
    if (type == 0)
        return registry::WriteDword(Key::LocalMachine, registry::kEmulationKey, u"ProxyType", 0) &&
               registry::WriteString(Key::LocalMachine, registry::kEmulationKey, u"ProxyServer", u"");
    if ((type != CONNMGR_FLAG_PROXY_HTTP && type != CONNMGR_FLAG_PROXY_SOCKS4 && type != CONNMGR_FLAG_PROXY_SOCKS5) ||
        server.empty())
        return false;
    return registry::WriteDword(Key::LocalMachine, registry::kEmulationKey, u"ProxyType", type) &&
           registry::WriteString(Key::LocalMachine, registry::kEmulationKey, u"ProxyServer", server);
}

} // namespace platform::net
