/*
 * Keeps one connection's latest status under a mutex and passes it on in two ways: a signal for
 * handlers and a condition variable for threads that block. Reports come in through OnStatus. The
 * platform handle arrives separately, stored by the connect thread, and is what the proxy lookup
 * queries.
 */
#include "services/http/ConnectionImpl.h"

#include "foundation/RegistryKey.h"

#include <boost/intrusive_ptr.hpp>

namespace Trelin::Services {

ConnectionImpl::ConnectionImpl(std::uint32_t id, bool proxyOverride, bool ignoreProxy)
    : m_id(id), m_proxyOverride(proxyOverride), m_ignoreProxy(ignoreProxy)
{
}

ConnectionImpl::~ConnectionImpl()
{
    if (platform::net::HCONNECTION connection = m_platform.exchange(nullptr))
        platform::net::ConnMgrReleaseConnection(connection, 1);
}

boost::signals2::connection ConnectionImpl::ConnectStatusHandler(StatusHandler handler)
{
    return m_signal.connect(std::move(handler));
}

std::optional<Bstrlib::BString> ConnectionImpl::PlatformProxy(platform::net::HCONNECTION connection,
                                                              std::uint32_t *type)
{
    platform::net::ProxyConfig config;
    if (!connection || platform::net::ConnMgrProviderMessage(connection, platform::net::IID_ConnPrv_IPProxy, nullptr,
                                                             0, 0, config) != platform::net::S_OK ||
        config.proxyServer.empty())
        return std::nullopt;
    if (type)
        *type = config.type;
    return Bstrlib::BString(config.proxyServer);
}

std::optional<Bstrlib::BString> ConnectionImpl::GetProxy()
{
    // A connection made during a proxy trial keeps the trial's choice; others read the setting at
    // each call, so a stored change reaches them at once. Only the value 1 ignores the proxy.
    bool ignore = m_ignoreProxy;
    if (!m_proxyOverride) {
        RegistryKey settings(RegistryKey::RootKey::CurrentUser, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
        std::uint32_t value = 0;
        ignore = settings.GetDWORD(Bstrlib::BString(u"HTTP.IgnoreProxy"), value) && value == 1;
    }
    if (ignore)
        return std::nullopt;
    return PlatformProxy(GetPlatformConnection());
}

ConnectionStatus::Value ConnectionImpl::GetStatus()
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

ConnectionStatus::Value ConnectionImpl::WaitForConnection()
{
    // Disconnected does not end the wait. OnStatus runs on the UI thread, so waiting there before
    // the outcome is in would block the very report it waits for.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return m_status == ConnectionStatus::Connected || m_status == ConnectionStatus::Failed;
    });
    return m_status;
}

void ConnectionImpl::OnStatus(ConnectionStatus::Value status, std::uint32_t id)
{
    if (id != m_id)
        return;
    // A handler may let go of the last reference to this connection (a transfer
    // that fails with it): it lives until the report has been given in full.
    const boost::intrusive_ptr<ConnectionImpl> keep(this);
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    // Fired outside the lock: a handler that calls GetStatus would otherwise deadlock on the
    // mutex.
    m_signal(status);
    if (status == ConnectionStatus::Connected || status == ConnectionStatus::Failed)
        m_changed.notify_all();
}

} // namespace Trelin::Services
