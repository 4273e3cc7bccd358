// The paths both HTTP clients take through the shared request engine, run once
// for each client's policy: closing, the alternate path, a callback that ends its
// own request, a body cut after its headers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "foundation/CThreadDispatcher.h"
#include "operators/dravik/CDravikHTTPClient.h"
#include "services/http/MemoryStream.h"
#include "services/http/RequestEngine.h"
#include "services/http/WinInetHTTPClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/NetTestProgram.h"

namespace enginepaths {

using namespace Trelin::Services;
using namespace Trelin::Services::HTTP;

// Each client is given as a function that makes its policy, so the table holds only addresses and
// every test run builds its own policy when it starts.
struct Client {
    const char *name;
    RequestPolicy (*policy)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Client's namespace.
// Without it a failing run would print the parameter as raw bytes.
inline void PrintTo(const Client &client, std::ostream *out)
{
    *out << client.name;
}

const Client kClients[] = {{"main", &WinInetHTTPClient::Policy}, {"bootstrap", &CDravikHTTPClient::Policy}};

// Widens one char to one UTF-16 unit, which is right for ASCII only. The URLs built in these tests
// keep to that.
lodrin::WebURL Url(const std::string &text)
{
    return lodrin::WebURL(Bstrlib::BString(std::u16string(text.begin(), text.end())));
}

// What one request reported, in the policy's numbers.
struct Outcome {
    // In order of arrival: Ended() looks at the last entry and Finals() at all of them.
    std::vector<std::int32_t> statuses;
    int headerCalls = 0;
};

// A connection manager whose connections come up at once (posted, as a real one
// reports), and that always offers an alternate path.
class DetouringConnections : public IConnectionManager {
public:
    class Connection : public IConnection {
    public:
        boost::signals2::connection ConnectStatusHandler(StatusHandler handler) override
        {
            return m_status.connect(std::move(handler));
        }
        bool IsValid() override { return true; }
        std::optional<Bstrlib::BString> GetProxy() override { return std::nullopt; }
        // Answers without waiting, so a caller that blocks here does not depend on the posted
        // status.
        ConnectionStatus::Value WaitForConnection() override { return ConnectionStatus::Connected; }
        void Fire(ConnectionStatus::Value status) { m_status(status); }

    private:
        boost::signals2::signal<void(ConnectionStatus::Value)> m_status;
    };

    // Binds to the dispatcher of the constructing thread and dereferences it at once, so that
    // thread must already have one. m_dispatcher is declared before m_dispatchId because the id is
    // drawn from it.
    DetouringConnections() : m_dispatcher(*CThreadDispatcher::Current()), m_dispatchId(m_dispatcher.NewDispatchId()) {}
    // Drops connect reports still queued under this manager's id.
    ~DetouringConnections() override { m_dispatcher.CancelAll(m_dispatchId); }

    boost::intrusive_ptr<IConnection> Connect() override
    {
        ++connects;
        boost::intrusive_ptr<Connection> connection(new Connection());
        // Posted rather than fired here: the caller can attach its handler only after Connect
        // returns, and a signal fired earlier would find no slot. The lambda's own reference keeps
        // the connection alive until the report has run.
        m_dispatcher.Post(m_dispatchId, [connection] { connection->Fire(ConnectionStatus::Connected); });
        return connection;
    }
    // Says yes every time, so a limit on detours has to come from the engine; detoursAsked shows
    // how often it asked.
    int TryAlternatePath(IConnection *) override
    {
        ++detoursAsked;
        return 1;
    }
    void ReportConnectionResult(IConnection *, bool completed) override { results.push_back(completed); }

    int connects = 0;
    int detoursAsked = 0;
    std::vector<bool> results;

private:
    CThreadDispatcher &m_dispatcher;
    std::uint32_t m_dispatchId;
};

class RequestEnginePathsTest : public ::testing::TestWithParam<Client> {
protected:
    RequestEnginePathsTest()
    {
        // Declares more than it sends, and drops the connection once the client
        // has read what came and waits for more.
        server.Set("/stalled-cut", [](const httplib::Request &, httplib::Response &response) {
            // Offset 0 writes 1000 bytes. The next call comes with offset 1000, sleeps 300 ms and
            // returns false, which makes httplib give up the response 99000 bytes short of the
            // declared length.
            response.set_content_provider(100000, "application/octet-stream",
                                          [](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                              if (offset > 0) {
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                                  return false;
                                              }
                                              return sink.write(std::string(1000, 'x').data(), 1000);
                                          });
        });
        server.Start();
    }

    // The callbacks hold outcome by reference, so it must stay alive while the engine can still
    // report. The default body is evaluated at each call, which gives every request a stream of
    // its own.
    RequestID Get(RequestEngine &engine, const std::string &url, Outcome &outcome,
                  std::shared_ptr<std::ostream> body = std::make_shared<MemoryStream>())
    {
        HttpRequest request;
        request.url = Url(url);
        return engine.Submit(
            request,
            [&outcome](RequestID, std::int32_t status, const std::shared_ptr<const std::string> &, std::uint32_t) {
                outcome.statuses.push_back(status);
            },
            [&outcome](RequestID, const ResponseHeaders &) { ++outcome.headerCalls; }, std::move(body));
    }

    // Only Completed and Failed count. A request closed with End() reports neither, so waiting for
    // it here would run into the timeout.
    bool Ended(const RequestPolicy &policy, const Outcome &outcome) const
    {
        return !outcome.statuses.empty() && (outcome.statuses.back() == policy.Number(RequestPhase::Completed) ||
                                             outcome.statuses.back() == policy.Number(RequestPhase::Failed));
    }

    // Tests compare this with 1 to catch a request that reports its end twice, which Ended() alone
    // would not show.
    int Finals(const RequestPolicy &policy, const Outcome &outcome) const
    {
        int count = 0;
        for (std::int32_t status : outcome.statuses)
            count += status == policy.Number(RequestPhase::Completed) || status == policy.Number(RequestPhase::Failed);
        return count;
    }

    // Borrowed from the test program, not owned by the fixture. Callbacks run only while a test
    // pumps it through RunUntil.
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    testsupport::LoopbackHttpServer server;
};

TEST_P(RequestEnginePathsTest, ClosingARunningRequestReportsNothingMoreAndStartsTheNext)
{
    const RequestPolicy policy = GetParam().policy();
    RequestEngine engine(policy);
    Outcome running, next;
    const RequestID id = Get(engine, server.Url("/slow/200000"), running);
    const RequestID nextId = Get(engine, server.Url("/raw/10"), next);
    // Checked before the dispatcher is pumped: the second request is already held back behind the
    // first.
    EXPECT_EQ(engine.GetStatus(nextId), policy.Number(RequestPhase::Waiting));
    // Waits until the body is on its way, so that End() interrupts a transfer and not a request
    // still connecting.
    ASSERT_TRUE(ui.RunUntil([&] {
        return !running.statuses.empty() && running.statuses.back() == policy.Number(RequestPhase::Receiving);
    }));
    // Counted before End(), so a status reported from inside End() would show up as well as one
    // that came later.
    const std::size_t reported = running.statuses.size();
    engine.End(id);
    // An id the engine no longer runs answers Ended, at once and without pumping.
    EXPECT_EQ(engine.GetStatus(id), policy.Number(RequestPhase::Ended));
    ASSERT_TRUE(ui.RunUntil([&] { return Ended(policy, next); }));
    EXPECT_EQ(next.statuses.back(), policy.Number(RequestPhase::Completed));
    EXPECT_EQ(running.statuses.size(), reported);
    EXPECT_EQ(engine.GetRequestCount(), 0u);

    // Ending what ended already does nothing.
    engine.End(id);
    engine.End(nextId);
    EXPECT_EQ(running.statuses.size(), reported);
    EXPECT_EQ(Finals(policy, next), 1);
}

TEST_P(RequestEnginePathsTest, AnUnreachableServerTakesOneAlternatePathUnderTheSameId)
{
    const RequestPolicy policy = GetParam().policy();
    // Declared before the engine, which is given its address, so it is destroyed after it.
    DetouringConnections connections;
    RequestEngine engine(policy, &connections);
    Outcome outcome;
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testsupport::LoopbackListener::FreePort()) + "/raw/10";
    const RequestID id = Get(engine, nowhere, outcome);
    ASSERT_TRUE(ui.RunUntil([&] { return Ended(policy, outcome); }));
    // The final status may arrive before the engine has dropped the request, so the checks below
    // wait for both.
    ASSERT_TRUE(ui.RunUntil([&] { return engine.GetRequestCount() == 0; }));

    EXPECT_EQ(outcome.statuses.back(), policy.Number(RequestPhase::Failed));
    EXPECT_EQ(Finals(policy, outcome), 1);
    EXPECT_EQ(outcome.headerCalls, 0);
    // One connect for the first attempt and one for the detour. The manager would have offered
    // another, but the engine asked only once.
    EXPECT_EQ(connections.connects, 2);
    EXPECT_EQ(connections.detoursAsked, 1);
    // Two attempts failed, yet a single false is handed to the manager: the attempt that led to
    // the detour is not reported.
    EXPECT_EQ(connections.results, std::vector<bool>{false});
    EXPECT_EQ(engine.GetStatus(id), policy.Number(RequestPhase::Ended));

    // A request after it starts from the next id: the detour took no id of its own.
    Outcome after;
    EXPECT_EQ(Get(engine, server.Url("/raw/10"), after), id + 1);
    ASSERT_TRUE(ui.RunUntil([&] { return Ended(policy, after); }));
    EXPECT_EQ(after.statuses.back(), policy.Number(RequestPhase::Completed));
}

// A callback that ends its own request at any step: nothing more is reported for
// it, nothing of it is touched afterwards, and the next request to its server runs.
TEST_P(RequestEnginePathsTest, ACallbackThatEndsItsRequestStopsItAtEveryStep)
{
    const RequestPolicy policy = GetParam().policy();
    struct Case {
        const char *what;
        std::optional<RequestPhase> at; // nothing: in the headers callback
        bool headersOnly;
    };
    const Case cases[] = {
        {"connecting to the server", RequestPhase::ConnectingToServer, false},
        {"connected to the server", RequestPhase::ConnectedToServer, false},
        {"sending", RequestPhase::SendingRequest, false},
        {"receiving", RequestPhase::Receiving, false},
        {"the headers", std::nullopt, false},
        {"the headers of a headers-only request", std::nullopt, true},
    };
    // A fresh engine for each case, so an id or a queued request of one step cannot affect the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RequestEngine engine(policy);
        HttpRequest request;
        request.url = Url(server.Url("/gzip/30000"));
        std::vector<std::int32_t> statuses;
        int headerCalls = 0;
        // Captured by reference and filled in when Submit returns. A callback run inside Submit
        // would still read 0 and end nothing.
        RequestID id = 0;
        id = engine.Submit(
            request,
            [&](RequestID, std::int32_t status, const std::shared_ptr<const std::string> &, std::uint32_t) {
                statuses.push_back(status);
                if (c.at && status == policy.Number(*c.at))
                    engine.End(id);
            },
            [&](RequestID, const ResponseHeaders &) {
                ++headerCalls;
                if (!c.at)
                    engine.End(id);
            },
            c.headersOnly ? nullptr : std::make_shared<MemoryStream>());
        Outcome next;
        // Queued for the same server, so it completes only if ending the first request from its
        // own callback frees the way.
        Get(engine, server.Url("/raw/10"), next);
        ASSERT_TRUE(ui.RunUntil([&] { return Ended(policy, next); }));
        EXPECT_EQ(next.statuses.back(), policy.Number(RequestPhase::Completed));
        ASSERT_FALSE(statuses.empty());
        // For the headers cases the last status is the one reported just before the headers
        // callback: Receiving when there is a body stream, SendingRequest when there is none, as a
        // headers-only request never reports Receiving.
        const RequestPhase last = c.at ? *c.at : c.headersOnly ? RequestPhase::SendingRequest : RequestPhase::Receiving;
        EXPECT_EQ(statuses.back(), policy.Number(last)) << "reported after it ended";
        // Even the case that ends at Receiving expects 0, because that status comes before the
        // headers callback.
        EXPECT_EQ(headerCalls, c.at ? 0 : 1);
        EXPECT_EQ(engine.GetStatus(id), policy.Number(RequestPhase::Ended));
        EXPECT_EQ(engine.GetRequestCount(), 0u);
    }
}

// Headers arrive whole, then 1000 of 100000 bytes, then the connection drops. The short body must
// count as a failure, not as a completed request.
TEST_P(RequestEnginePathsTest, ABodyCutAfterItsHeadersFailsOnce)
{
    const RequestPolicy policy = GetParam().policy();
    RequestEngine engine(policy);
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(engine, server.Url("/stalled-cut"), outcome, body);
    ASSERT_TRUE(ui.RunUntil([&] { return Ended(policy, outcome); }));
    EXPECT_EQ(outcome.statuses.back(), policy.Number(RequestPhase::Failed));
    // The headers were delivered before the cut, so the later failure neither withdraws nor
    // repeats them.
    EXPECT_EQ(outcome.headerCalls, 1);
    // Finals are counted only once the engine has let the request go, so a second final status
    // would be included.
    ASSERT_TRUE(ui.RunUntil([&] { return engine.GetRequestCount() == 0; }));
    EXPECT_EQ(Finals(policy, outcome), 1);
}

// The name becomes part of each test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BothClients, RequestEnginePathsTest, ::testing::ValuesIn(kClients),
                         [](const ::testing::TestParamInfo<Client> &info) { return std::string(info.param.name); });

} // namespace enginepaths
