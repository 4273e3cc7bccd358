#pragma once
// A data connection of ConnectionManager: it follows the manager's status reports
// for its id and owns the platform connection once one is established.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <boost/signals2/signal.hpp>

#include "platform/net/ConnectionManager.h"
#include "services/http/IConnection.h"

namespace Trelin::Services {

class ConnectionImpl final : public IConnection {
public:
    ConnectionImpl(std::uint32_t id, bool proxyOverride, bool ignoreProxy);
    ~ConnectionImpl() override;

    boost::signals2::connection ConnectStatusHandler(StatusHandler handler) override;
    bool IsValid() override { return true; }
    std::optional<Bstrlib::BString> GetProxy() override;
    ConnectionStatus::Value WaitForConnection() override;

    // UI thread: the manager's report for connection id (other ids are ignored).
    void OnStatus(ConnectionStatus::Value status, std::uint32_t id);

    std::uint32_t GetId() const noexcept { return m_id; }
    bool HasProxyOverride() const noexcept { return m_proxyOverride; }
    ConnectionStatus::Value GetStatus();
    // Set once by the connect thread before it reports Connected.
    void SetPlatformConnection(platform::net::HCONNECTION connection) { m_platform.store(connection); }
    platform::net::HCONNECTION GetPlatformConnection() const { return m_platform.load(); }

    // The link to the manager's reports, cut when the connection goes.
    void HoldManagerLink(boost::signals2::connection link) { m_managerLink = link; }

    // The proxy the platform offers a connection, as the HTTP interface takes it.
    static std::optional<Bstrlib::BString> PlatformProxy(platform::net::HCONNECTION connection,
                                                         std::uint32_t *type = nullptr);

private:
    std::atomic<platform::net::HCONNECTION> m_platform{nullptr};
    const std::uint32_t m_id;
    ConnectionStatus::Value m_status = ConnectionStatus::Connecting;
    boost::signals2::signal<void(ConnectionStatus::Value)> m_signal;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_proxyOverride;
    const bool m_ignoreProxy;
    boost::signals2::scoped_connection m_managerLink;
};

} // namespace Trelin::Services
