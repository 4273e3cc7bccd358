#pragma once
// Brings up data connections through the platform's connection manager before any
// HTTP traffic: each Connect starts an attempt, a thread of the manager's that tries
// the destination networks in a fixed order, refuses a SOCKS proxy on the device
// itself, and reports the outcome on the UI thread. A hidden status window turns the
// platform's later status messages (1147) into reports too. A proxy trial learns
// whether requests should go without the network's proxy ("HTTP.IgnoreProxy").
//
// Reports are posted to the UI dispatcher under the manager's own dispatch id,
// cancelled when the manager goes, so none reaches a destroyed manager. Ending the
// manager stops its attempts where they wait for a link and joins them and the
// status window's thread, so none outlives it.
#include <atomic>
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <stop_token>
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
    struct Attempt {
        std::atomic<bool> done{false};
        std::jthread thread;
    };

    void RunStatusWindow(std::stop_token stop, std::promise<platform::window::HWND> *ready);
    static void RunAttempt(std::stop_token stop, const std::shared_ptr<Poster> &poster,
                           boost::intrusive_ptr<ConnectionImpl> connection, platform::window::HWND window,
                           std::uint32_t id);
    // Joins the attempts that have ended.
    void ReapAttempts();

    std::shared_ptr<Poster> m_poster;
    // UI thread.
    std::list<Attempt> m_attempts;
    std::jthread m_statusThread;
    platform::window::HWND m_statusWindow = nullptr;
    std::uint32_t m_nextId = 1;
    boost::signals2::signal<void(ConnectionStatus::Value, std::uint32_t)> m_status;
    bool m_trialActive = false;
    bool m_trialSettled = false;
    bool m_trialIgnoreProxy = false;
    bool m_settledAnswer = false;
};

} // namespace Trelin::Services
