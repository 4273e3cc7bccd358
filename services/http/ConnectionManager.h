#pragma once
// Brings up data connections through the platform's connection manager before any
// HTTP traffic: each Connect starts a thread that tries the destination networks
// in a fixed order, refuses a SOCKS proxy on the device itself, and reports the
// outcome on the UI thread. A hidden status window turns the platform's later
// status messages (1147) into reports too. A proxy trial learns whether requests
// should go without the network's proxy ("HTTP.IgnoreProxy").
//
// Reports are posted to the UI dispatcher under the manager's own dispatch id,
// cancelled when the manager goes, so none reaches a destroyed manager.
#include <cstdint>
#include <future>
#include <memory>
#include <thread>

#include <boost/signals2/signal.hpp>

#include "platform/window/WindowTypes.h"
#include "services/http/ConnectionImpl.h"
#include "services/http/IConnectionManager.h"

namespace Trelin::Services {

class ConnectionManager : public IConnectionManager {
public:
    // The platform message of the hidden status window.
    static constexpr platform::window::UINT kStatusMessage = 1147;

    ConnectionManager();
    ~ConnectionManager() override;
    ConnectionManager(const ConnectionManager &) = delete;
    ConnectionManager &operator=(const ConnectionManager &) = delete;

    boost::intrusive_ptr<IConnection> Connect() override;
    int TryAlternatePath(IConnection *connection) override;
    void ReportConnectionResult(IConnection *connection, bool completed) override;

    // UI thread, from posts: fires the status signal.
    void OnStatus(ConnectionStatus::Value status, std::uint32_t id);

    // The status a platform connection status stands for; false for none (0).
    static bool StatusFromPlatform(std::uint32_t platformStatus, ConnectionStatus::Value &status);

    platform::window::HWND GetStatusWindow() const noexcept { return m_statusWindow; }

private:
    struct Poster;

    void RunStatusWindow(std::promise<platform::window::HWND> *ready);

    std::shared_ptr<Poster> m_poster;
    std::thread m_statusThread;
    platform::window::HWND m_statusWindow = nullptr;
    std::uint32_t m_nextId = 1;
    boost::signals2::signal<void(ConnectionStatus::Value, std::uint32_t)> m_status;
    bool m_trialActive = false;
    bool m_trialSettled = false;
    bool m_trialIgnoreProxy = false;
    bool m_settledAnswer = false;
};

} // namespace Trelin::Services
