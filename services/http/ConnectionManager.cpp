/*
 * Runs each connection attempt on its own thread and brings the outcome back to the UI thread.
 * Connect creates the connection and its attempt; RunAttempt stores the platform handle and posts
 * through Poster; the posted task calls OnStatus, whose signal goes to the live connections, and
 * each picks out its own id. Later platform messages enter by the status window's thread and take
 * the same route. Poster is shared by the threads and the posted tasks, and its mutex guards the
 * pointer to the manager.
 */
#include "services/http/ConnectionManager.h"

#include <mutex>
#include <stdexcept>
#include <string_view>

#include "foundation/CThreadDispatcher.h"
#include "foundation/RegistryKey.h"
#include "platform/window/Window.h"

namespace Trelin::Services {
namespace {

namespace net = platform::net;
namespace win = platform::window;

constexpr std::uint32_t kDefaultFlags =
    net::CONNMGR_FLAG_PROXY_HTTP | net::CONNMGR_FLAG_PROXY_SOCKS4 | net::CONNMGR_FLAG_PROXY_SOCKS5;
constexpr std::uint32_t kAttemptTimeoutMs = 60000;
constexpr std::u16string_view kWindowClass = u"Invisible Connection Status";

const net::Guid kDestinations[] = {net::IID_DestNetInternet, net::IID_DestNetCorp, net::IID_DestNetWAP,
                                   net::IID_DestNetSecureWAP};

RegistryKey SettingsKey()
{
    return RegistryKey(RegistryKey::RootKey::CurrentUser, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
}

bool ReadSetting(const char16_t *name, std::uint32_t &value)
{
    RegistryKey key = SettingsKey();
    return key.GetDWORD(Bstrlib::BString(name), value);
}

// Blocks for up to kAttemptTimeoutMs: four destinations that each time out take 4 x 60 s = 240 s
// before Failed is reported, unless a stop ends the wait. The id goes out as the message parameter
// and comes back as lParam, which ties a later status to its connection.
bool EstablishOn(const net::Guid &destination, std::uint32_t flags, win::HWND window, std::uint32_t id,
                 net::HCONNECTION &handle, std::stop_token stop)
{
    net::ConnectionInfo info;
    info.params = net::CONNMGR_PARAM_GUIDDESTNET;
    info.flags = flags;
    info.priority = net::CONNMGR_PRIORITY_USERINTERACTIVE;
    info.destination = destination;
    // The status window hears of later changes of this connection.
    info.window = window;
    info.message = ConnectionManager::kStatusMessage;
    info.parameter = static_cast<win::LPARAM>(id);
    std::uint32_t status = 0;
    handle = nullptr;
    const net::HRESULT result =
        net::ConnMgrEstablishConnectionSync(info, handle, kAttemptTimeoutMs, status, std::move(stop));
    return result == net::S_OK && handle && status == net::CONNMGR_STATUS_CONNECTED;
}

} // namespace

// Hands reports to the UI dispatcher under the manager's own id while it lives.
struct ConnectionManager::Poster {
    std::mutex mutex;
    ConnectionManager *manager = nullptr;
    std::uint32_t dispatchId = 0;
    DispatcherHandle dispatcher;

    static void Post(const std::shared_ptr<Poster> &poster, ConnectionStatus::Value status, std::uint32_t id,
                     boost::intrusive_ptr<IConnection> keep = nullptr)
    {
        // Held across the post as well: the destructor clears manager under the same mutex, so a
        // post is either made before its CancelAll or not at all.
        std::lock_guard lock(poster->mutex);
        if (!poster->manager)
            return;
        poster->dispatcher.Post(poster->dispatchId, [poster, status, id, keep = std::move(keep)]() mutable {
            ConnectionManager *manager;
            {
                // Only the pointer is read under the mutex. OnStatus runs without it, since a
                // handler that led to another Post or to the destructor would deadlock.
                std::lock_guard inner(poster->mutex);
                manager = poster->manager;
            }
            if (manager)
                manager->OnStatus(status, id);
            // The connect thread's reference ends here, on the UI thread.
            keep.reset();
        });
    }
};

ConnectionManager::ConnectionManager() : m_poster(std::make_shared<Poster>())
{
    net::WaitForConnectionManagerReady(10000);
    m_poster->manager = this;
    m_poster->dispatcher = CThreadDispatcher::FindHandle();
    m_poster->dispatchId = m_poster->dispatcher.NewDispatchId();
    // The thread sets this promise even when no window could be created, so the wait below ends
    // either way, and m_statusWindow is settled before a Connect can copy it.
    std::promise<win::HWND> ready;
    std::future<win::HWND> window = ready.get_future();
    m_statusThread = std::jthread([this, &ready](std::stop_token stop) { RunStatusWindow(std::move(stop), &ready); });
    m_statusWindow = window.get();
}

ConnectionManager::~ConnectionManager()
{
    {
        std::lock_guard lock(m_poster->mutex);
        // From here Post does nothing, so the threads joined below cannot queue another report; a
        // queued task that still ran would find a null manager.
        m_poster->manager = nullptr;
        // Nothing when the dispatcher it was made with has gone since.
        m_poster->dispatcher.CancelAll(m_poster->dispatchId);
        m_poster->dispatcher = DispatcherHandle();
    }
    // An attempt waiting for a link gives up at the stop; all stop before any is
    // waited for. They go before the status window they name.
    for (Attempt &attempt : m_attempts)
        attempt.thread.request_stop();
    m_attempts.clear();
    m_statusThread.request_stop();
    if (m_statusThread.joinable())
        m_statusThread.join();
}

void ConnectionManager::RunStatusWindow(std::stop_token stop, std::promise<win::HWND> *ready)
{
    // A class left by another manager is taken as it is.
    win::RegisterClass(kWindowClass, &win::DefWindowProc);
    win::WindowOptions options;
    options.title = u"Invisible Connection Status Window";
    const win::HWND window = win::CreateWindow(kWindowClass, options);
    ready->set_value(window);
    if (!window)
        return;
    // The stop ends the message loop as a quit message does.
    const std::stop_callback quit(stop, [window] { win::PostMessage(window, win::WM_QUIT, 0, 0); });
    const std::shared_ptr<Poster> poster = m_poster;
    win::Message message;
    while (win::GetMessage(message, nullptr, 0, 0) > 0) {
        // The class is registered with the default window procedure, so the status message is
        // picked out before dispatch: wParam holds the platform status, lParam the connection's
        // id.
        if (message.hwnd == window && message.message == kStatusMessage) {
            ConnectionStatus::Value status;
            if (StatusFromPlatform(static_cast<std::uint32_t>(message.wParam), status))
                Poster::Post(poster, status, static_cast<std::uint32_t>(message.lParam));
            continue;
        }
        win::DispatchMessage(message);
    }
    win::DestroyWindow(window);
    win::UnregisterClass(kWindowClass);
}

bool ConnectionManager::StatusFromPlatform(std::uint32_t platformStatus, ConnectionStatus::Value &status)
{
    switch (platformStatus) {
    case 0:
        return false;
    case net::CONNMGR_STATUS_CONNECTED:
        status = ConnectionStatus::Connected;
        return true;
    case net::CONNMGR_STATUS_SUSPENDED:
    case net::CONNMGR_STATUS_WAITINGFORPATH:
    case net::CONNMGR_STATUS_WAITINGFORPHONE:
        status = ConnectionStatus::Disconnected;
        return true;
    default:
        break;
    }
    // A single shared bit is enough here, which is why the named codes are matched whole first.
    // The mask is 0xAF: 0x21 & 0xAF = 0x21 gives Failed, while 0x40 & 0xAF = 0 falls to the next
    // test and gives Connecting.
    if (platformStatus & (0x2F | 0x8F)) {
        status = ConnectionStatus::Failed;
        return true;
    }
    if (platformStatus & 0x4F) {
        status = ConnectionStatus::Connecting;
        return true;
    }
    return false;
}

boost::intrusive_ptr<IConnection> ConnectionManager::Connect()
{
    ReapAttempts();
    const std::uint32_t id = m_nextId++;
    boost::intrusive_ptr<ConnectionImpl> connection(new ConnectionImpl(id, m_trialActive, m_trialIgnoreProxy));
    ConnectionImpl *raw = connection.get();
    // The slot holds a bare pointer, for a counted one would keep each connection alive as long as
    // the manager; the held link cuts the slot when the connection is destroyed.
    connection->HoldManagerLink(
        m_status.connect([raw](ConnectionStatus::Value status, std::uint32_t id) { raw->OnStatus(status, id); }));
    // The thread refers to its element by address, which a list keeps when other elements come and
    // go.
    Attempt &attempt = m_attempts.emplace_back();
    attempt.thread = std::jthread(
        [&attempt, poster = m_poster, connection, window = m_statusWindow, id](std::stop_token stop) mutable {
            RunAttempt(std::move(stop), poster, std::move(connection), window, id);
            attempt.done.store(true, std::memory_order_release);
        });
    return connection;
}

void ConnectionManager::RunAttempt(std::stop_token stop, const std::shared_ptr<Poster> &poster,
                                   boost::intrusive_ptr<ConnectionImpl> connection, win::HWND window, std::uint32_t id)
{
    std::uint32_t flags = kDefaultFlags;
    ReadSetting(u"HTTP.OverrideFlags", flags);
    std::uint32_t allowLocalHost = 0;
    ReadSetting(u"AllowLocalHostProxy", allowLocalHost);
    for (const net::Guid &destination : kDestinations) {
        net::HCONNECTION handle = nullptr;
        const bool established = EstablishOn(destination, flags, window, id, handle, stop);
        // The manager is ending: nobody waits for the outcome.
        if (stop.stop_requested()) {
            // The link may have come up just as the stop was requested. No connection owns the
            // handle yet, so it is released here.
            if (handle)
                net::ConnMgrReleaseConnection(handle, 1);
            return;
        }
        if (!established)
            continue;
        if (allowLocalHost != 1) {
            std::uint32_t type = 0;
            const auto proxy = ConnectionImpl::PlatformProxy(handle, &type);
            if (proxy && (type == net::CONNMGR_FLAG_PROXY_SOCKS4 || type == net::CONNMGR_FLAG_PROXY_SOCKS5) &&
                (proxy->find(u"localhost") >= 0 || proxy->find(u"127.0.0.1") >= 0)) {
                // A SOCKS proxy on the device itself: once more with an HTTP proxy only.
                net::ConnMgrReleaseConnection(handle, 1);
                // If this fails too, the next destination is tried with the full flags again.
                if (!EstablishOn(destination, net::CONNMGR_FLAG_PROXY_HTTP, window, id, handle, stop))
                    continue;
            }
        }
        // Stored before Connected is posted, so a handler of that report already finds the handle.
        connection->SetPlatformConnection(handle);
        Poster::Post(poster, ConnectionStatus::Connecting, id);
        Poster::Post(poster, ConnectionStatus::Connected, id, std::move(connection));
        return;
    }
    Poster::Post(poster, ConnectionStatus::Failed, id, std::move(connection));
}

void ConnectionManager::ReapAttempts()
{
    // Erasing an element joins its thread. The done flag is set as the thread's last step, so the
    // caller does not wait on a link still being tried.
    m_attempts.remove_if([](const Attempt &attempt) { return attempt.done.load(std::memory_order_acquire); });
}

// Starts at most one proxy trial per manager. A trial under way answers 1, a settled one repeats
// its result, and a new one needs a connection to which the platform offers a proxy. Connections
// made while the trial is active carry its choice.
int ConnectionManager::TryAlternatePath(IConnection *connection)
{
    if (m_trialActive)
        return 1;
    if (m_trialSettled)
        return m_settledAnswer ? 1 : 0;
    auto *impl = dynamic_cast<ConnectionImpl *>(connection);
    if (!impl || !ConnectionImpl::PlatformProxy(impl->GetPlatformConnection()))
        return 0;
    std::uint32_t stored = 0;
    ReadSetting(u"HTTP.IgnoreProxy", stored);
    m_trialActive = true;
    // The trial turns the stored choice round: with 0 stored it goes without the proxy, with 1 it
    // uses it.
    m_trialIgnoreProxy = stored == 0;
    return 1;
}

// Only a connection made under the trial can settle it; an older one says nothing of the new
// choice. Success writes the choice to the setting that later connections read, failure leaves the
// setting alone, and either way the trial is over.
void ConnectionManager::ReportConnectionResult(IConnection *connection, bool completed)
{
    auto *impl = dynamic_cast<ConnectionImpl *>(connection);
    if (!m_trialActive || !impl || !impl->HasProxyOverride())
        return;
    if (completed) {
        RegistryKey key = SettingsKey();
        key.SetDWORD(Bstrlib::BString(u"HTTP.IgnoreProxy"), m_trialIgnoreProxy ? 1 : 0);
    }
    m_trialActive = false;
    m_trialSettled = true;
    m_settledAnswer = completed;
}

void ConnectionManager::OnStatus(ConnectionStatus::Value status, std::uint32_t id)
{
    m_status(status, id);
}

} // namespace Trelin::Services
