/*
 * Drives the connection manager against a simulated data link and network proxy, and checks the
 * statuses, the proxy choice and the HTTP requests that result. Statuses reach a connection
 * through the UI loop, so the tests pump it until the expected state appears. Link, proxy and
 * registry settings are shared beyond a single test, which is why the fixtures put them back when
 * they end. One fixture works without the loopback server because it has to tell the connection
 * attempt's thread from others.
 */
#include "tests/services/http/HttpTestFixture.h"

#include "foundation/RegistryKey.h"
#include "platform/net/ConnectionManager.h"
#include "platform/net/DataLink.h"
#include "platform/window/Window.h"
#include "services/http/ConnectionManager.h"
#include "services/http/MemoryStream.h"
#include "tests/support/ThreadState.h"

#include <algorithm>

using namespace httptest;
using Trelin::Services::ConnectionImpl;
using Trelin::Services::ConnectionManager;
using Trelin::Services::ConnectionStatus;
using Trelin::Services::IConnection;

namespace {

namespace net = platform::net;

RegistryKey Settings()
{
    return RegistryKey(RegistryKey::RootKey::CurrentUser, Bstrlib::BString(u"Software\\Qxv\\Trelin"));
}

// A failed assertion in here leaves only this helper. The test that called it carries on.
void SetSetting(const char16_t *name, std::uint32_t value)
{
    RegistryKey key = Settings();
    ASSERT_TRUE(key.SetDWORD(Bstrlib::BString(name), value));
}

// The preset 0xFFFF is returned when the value cannot be read, so a missing setting is not
// mistaken for 0 or 1.
std::uint32_t Setting(const char16_t *name)
{
    RegistryKey key = Settings();
    std::uint32_t value = 0xFFFF;
    key.GetDWORD(Bstrlib::BString(name), value);
    return value;
}

class ConnectionManagerTest : public HttpFixture {
protected:
    // Puts back the direct network, the working link and both settings. A later test would
    // otherwise inherit, for example, the ignored proxy that the last test here leaves behind.
    ~ConnectionManagerTest() override
    {
        net::SetNetworkProxy(0, u"");
        net::SetDataLink(net::DataLink::On);
        SetSetting(u"HTTP.IgnoreProxy", 0);
        SetSetting(u"AllowLocalHostProxy", 0);
    }

    // The statuses a new connection reports until it settles.
    std::vector<ConnectionStatus::Value> Follow(ConnectionManager &manager, boost::intrusive_ptr<IConnection> &out)
    {
        // Shared with the handler, which stays connected for the connection's life.
        auto seen = std::make_shared<std::vector<ConnectionStatus::Value>>();
        // The handler is attached only after Connect() has returned, yet the tests expect to see
        // Connecting first, so no status may be lost in between.
        out = manager.Connect();
        out->ConnectStatusHandler([seen](ConnectionStatus::Value status) { seen->push_back(status); });
        // Connected and Failed are the two end states. If neither comes before the wait gives up,
        // the list simply holds what was seen until then.
        ui.RunUntil([&] {
            return !seen->empty() &&
                   (seen->back() == ConnectionStatus::Connected || seen->back() == ConnectionStatus::Failed);
        });
        return *seen;
    }
};

TEST_F(ConnectionManagerTest, AConnectionReportsConnectingThenConnectedOrFailedWithoutALink)
{
    ConnectionManager manager;
    boost::intrusive_ptr<IConnection> connection;
    EXPECT_EQ(Follow(manager, connection),
              (std::vector<ConnectionStatus::Value>{ConnectionStatus::Connecting, ConnectionStatus::Connected}));
    // No proxy is set for the network, so the connection reports none.
    EXPECT_FALSE(connection->GetProxy());

    ASSERT_TRUE(net::SetDataLink(net::DataLink::Off));
    boost::intrusive_ptr<IConnection> none;
    // With the link off the attempt goes straight to Failed and never reports Connecting.
    EXPECT_EQ(Follow(manager, none), std::vector<ConnectionStatus::Value>{ConnectionStatus::Failed});
}

// No loopback server here: its threads would start beside the attempt.
class ConnectionManagerEndTest : public ::testing::Test {
protected:
    ~ConnectionManagerEndTest() override { net::SetDataLink(net::DataLink::On); }

    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
};

// An attempt still waiting for a slow link when its manager ends gives up there and
// is joined: none runs on after the manager, none holds its end up for the link.
TEST_F(ConnectionManagerEndTest, EndingTheManagerStopsAndJoinsAnAttemptWaitingForItsLink)
{
    ASSERT_TRUE(ui.IsRegistered());
    ASSERT_TRUE(net::SetDataLink(net::DataLink::Slow));
    auto manager = std::make_unique<ConnectionManager>();
    // Taken after the manager exists, so any thread it starts for itself is not counted as an
    // attempt. Sorting is needed for the binary search below.
    std::vector<int> before = testsupport::ThreadIds();
    std::sort(before.begin(), before.end());
    boost::intrusive_ptr<IConnection> connection = manager->Connect();
    std::vector<int> attempts;
    for (int id : testsupport::ThreadIds())
        if (!std::binary_search(before.begin(), before.end(), id))
            attempts.push_back(id);
    ASSERT_EQ(attempts.size(), 1u);
    // Waits until the attempt is really blocked on the slow link. Ending the manager sooner could
    // catch it before it began to wait, and the case would go untested.
    ASSERT_TRUE(testsupport::WaitUntilBlocked(attempts.front()));

    // The connection is still held here and outlives its manager, which allows it to be examined
    // below.
    manager.reset();
    // Checked at once, without waiting, because the manager's destructor must already have joined
    // the thread.
    EXPECT_TRUE(testsupport::ThreadEnded(attempts.front())) << "the attempt runs on after its manager";
    // Cut short: a link that had been waited for would have been established.
    auto *impl = dynamic_cast<ConnectionImpl *>(connection.get());
    ASSERT_NE(impl, nullptr);
    // Null shows that the attempt gave up. Had the destructor waited for the link, there would be
    // a platform connection here.
    EXPECT_EQ(impl->GetPlatformConnection(), nullptr);
}

TEST_F(ConnectionManagerTest, PlatformStatusesMapAsTheStatusWindowReadsThem)
{
    struct Case {
        std::uint32_t platform;
        bool reported;
        ConnectionStatus::Value status;
    };
    // The false entry stands for a status that is not passed on. For it only the return value is
    // checked, and the status listed beside it is not compared.
    const Case cases[] = {
        {0x00, false, ConnectionStatus::Connecting},      {0x10, true, ConnectionStatus::Connected},
        {0x11, true, ConnectionStatus::Disconnected},     {0x25, true, ConnectionStatus::Disconnected},
        {0x26, true, ConnectionStatus::Disconnected},     {0x20, true, ConnectionStatus::Failed},
        {0x21, true, ConnectionStatus::Failed},           {0x40, true, ConnectionStatus::Connecting},
        {0x80, true, ConnectionStatus::Failed},
    };
    for (const Case &c : cases) {
        ConnectionStatus::Value status = ConnectionStatus::Connecting;
        EXPECT_EQ(ConnectionManager::StatusFromPlatform(c.platform, status), c.reported) << c.platform;
        if (c.reported) {
            EXPECT_EQ(status, c.status) << c.platform;
        }
    }
}

TEST_F(ConnectionManagerTest, AStatusMessageToTheWindowReachesItsConnection)
{
    ConnectionManager manager;
    boost::intrusive_ptr<IConnection> connection;
    // Lets the connection settle first, so the status posted below is a change from Connected and
    // not part of connecting.
    Follow(manager, connection);
    auto *impl = dynamic_cast<ConnectionImpl *>(connection.get());
    ASSERT_NE(impl, nullptr);
    ASSERT_NE(manager.GetStatusWindow(), nullptr);
    // The message carries the platform status in its first parameter and the connection's id in
    // the second. It is only queued here and takes effect once the UI loop runs.
    platform::window::PostMessage(manager.GetStatusWindow(), ConnectionManager::kStatusMessage, 0x11, impl->GetId());
    ASSERT_TRUE(ui.RunUntil([&] { return impl->GetStatus() == ConnectionStatus::Disconnected; }));
    // Another connection's id changes nothing here.
    platform::window::PostMessage(manager.GetStatusWindow(), ConnectionManager::kStatusMessage, 0x10, impl->GetId() + 100);
    platform::window::PostMessage(manager.GetStatusWindow(), ConnectionManager::kStatusMessage, 0x10, impl->GetId());
    ASSERT_TRUE(ui.RunUntil([&] { return impl->GetStatus() == ConnectionStatus::Connected; }));
}

TEST_F(ConnectionManagerTest, ASocksProxyOnTheDeviceIsRefusedUnlessAllowed)
{
    struct Case {
        std::uint32_t type;
        const char16_t *server;
        std::uint32_t allowLocalHost;
        const char16_t *proxy; // null: none
    };
    const Case cases[] = {
        {net::CONNMGR_FLAG_PROXY_SOCKS4, u"127.0.0.1:1080", 0, nullptr},
        {net::CONNMGR_FLAG_PROXY_SOCKS5, u"localhost:1080", 0, nullptr},
        {net::CONNMGR_FLAG_PROXY_SOCKS5, u"localhost:1080", 1, u"socks5h://localhost:1080"},
        {net::CONNMGR_FLAG_PROXY_SOCKS4, u"10.1.2.3:1080", 0, u"socks4a://10.1.2.3:1080"},
        {net::CONNMGR_FLAG_PROXY_HTTP, u"127.0.0.1:8080", 0, u"127.0.0.1:8080"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(net::SetNetworkProxy(c.type, c.server));
        // Proxy and setting are both written before the manager is created, so it cannot start out
        // with the values of the previous case.
        SetSetting(u"AllowLocalHostProxy", c.allowLocalHost);
        ConnectionManager manager;
        boost::intrusive_ptr<IConnection> connection;
        const auto seen = Follow(manager, connection);
        // A refused proxy does not fail the connection. It still connects and just reports no
        // proxy.
        ASSERT_EQ(seen.back(), ConnectionStatus::Connected);
        const auto proxy = connection->GetProxy();
        if (c.proxy) {
            ASSERT_TRUE(proxy) << std::string(c.server, c.server + 3);
            EXPECT_EQ(*proxy, c.proxy);
        } else {
            EXPECT_FALSE(proxy);
        }
    }
}

TEST_F(ConnectionManagerTest, IgnoreProxyMakesConnectionsDirect)
{
    ASSERT_TRUE(net::SetNetworkProxy(net::CONNMGR_FLAG_PROXY_HTTP, u"127.0.0.1:8080"));
    // The network still has its proxy. The setting alone makes the connection leave it out.
    SetSetting(u"HTTP.IgnoreProxy", 1);
    ConnectionManager manager;
    boost::intrusive_ptr<IConnection> connection;
    Follow(manager, connection);
    EXPECT_FALSE(connection->GetProxy());
}

TEST_F(ConnectionManagerTest, RequestsGoThroughTheNetworksProxy)
{
    testsupport::ForwardProxy proxy;
    // Widening character by character is enough, as a port number has only ASCII digits.
    const std::u16string address = u"127.0.0.1:" + [&] {
        const std::string port = std::to_string(proxy.Port());
        return std::u16string(port.begin(), port.end());
    }();
    ASSERT_TRUE(net::SetNetworkProxy(net::CONNMGR_FLAG_PROXY_HTTP, address));
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url("/raw/3000"), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(body->Size(), 3000u);
    // The body would also arrive over a direct connection, so the proxy's own count is what proves
    // the route.
    EXPECT_EQ(proxy.Forwarded(), 1);
}

TEST_F(ConnectionManagerTest, AnUnreachableProxyIsTriedAroundOnceAndTheAnswerKept)
{
    // Nothing listens on port 1: the proxy cannot be reached.
    ASSERT_TRUE(net::SetNetworkProxy(net::CONNMGR_FLAG_PROXY_HTTP, u"127.0.0.1:1"));
    // Starts from a known 0, so the 1 found at the end must have been written by this request.
    SetSetting(u"HTTP.IgnoreProxy", 0);
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url("/raw/500"), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    // The failed try at the proxy does not surface: the caller sees a completed request with all
    // 500 bytes.
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(body->Size(), 500u);
    // The request that went without the proxy completed: later ones go without it too.
    EXPECT_EQ(Setting(u"HTTP.IgnoreProxy"), 1u);
}

} // namespace
