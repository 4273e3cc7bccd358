// The script module "dravik_bootstrap_svc" from Lua: constants, construction
// with and without a log, the events' handlers over a real exchange with a TLS
// server, and wrong arguments.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "operators/dravik/CDravikHTTPClient.h"
#include "platform/net/Internet.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/NetTestProgram.h"

namespace {

// Exercises the bootstrap object of dravik_bootstrap_svc from Lua, partly against a TLS server on
// the loopback interface. The network environment registered here is shared by the whole program
// and owned by GoogleTest, while each test gets its own script state. Requests begin in the
// script, the server's handler answers them, and running the UI dispatcher lets the script's event
// handlers see the outcome.
const auto *const s_program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);

class DravikBootstrapModuleTest : public ::testing::Test {
protected:
    // The authority is made once and kept for the life of the process. It has to be trusted before
    // any test connects, because the servers below use certificates taken from it.
    static void SetUpTestSuite()
    {
        static testsupport::TestAuthority *const authority = new testsupport::TestAuthority();
        s_authority = authority;
        platform::net::SetTrustedAuthorities(authority->AuthorityFile());
    }

    DravikBootstrapModuleTest() { EXPECT_EQ(script.Require("dravik_bootstrap_svc"), ""); }

    std::string Eval(const std::string &expression) { return script.Eval(expression); }
    std::string Run(const std::string &code) { return script.Run(code); }

    // This dispatcher belongs to the shared environment, so it outlives the script state of every
    // single test.
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    testsupport::CoreScriptState script;
    inline static testsupport::TestAuthority *s_authority = nullptr;
};

TEST_F(DravikBootstrapModuleTest, ConstantsAndAFreshBootstrap)
{
    const std::pair<const char *, const char *> cases[] = {
        {"DravikBootstrapStatus_Idle", "0"},      {"DravikBootstrapStatus_Connecting", "1"},
        {"DravikBootstrapStatus_Connected", "2"}, {"DravikBootstrapStatus_SendingRequest", "3"},
        {"DravikBootstrapStatus_Redirect", "4"},  {"DravikBootstrapStatus_ReceiveResponse", "5"},
        {"DravikBootstrapStatus_Closed", "6"},    {"DravikBootstrapStatus_Unknown", "7"},
        {"DravikBootstrapStatus_Error", "8"},     {"DravikBootstrapStatus_Completed", "9"},
        {"DravikBootstrapStatus_Disconnected", "10"},
    };
    for (const auto &[expression, value] : cases)
        EXPECT_EQ(Eval(expression), value) << expression;
    // A nil log is accepted here, and the tests below also construct the object with no argument
    // at all.
    ASSERT_EQ(Run("b = CDravikBootstrap(nil)"), "");
    EXPECT_EQ(Eval("b:GetStatus()"), "0");
    EXPECT_EQ(Eval("type(b:GetMEID())"), "string");
    EXPECT_EQ(Eval("type(b:GetRedirectURL())"), "string");
    // A file that is not there counts as updated.
    EXPECT_EQ(Eval("b:IsUpdated('\\\\Windows\\\\no such file')"), "true");
    EXPECT_EQ(Eval("type(b:IsOnline())"), "boolean");
}

TEST_F(DravikBootstrapModuleTest, WrongArgumentsAndReadOnlyEvents)
{
    EXPECT_EQ(Run("CDravikBootstrap(1)"), "Invalid argument 1");
    EXPECT_EQ(Run("CDravikBootstrap({})"), "Invalid argument 1");
    ASSERT_EQ(Run("b = CDravikBootstrap()"), "");
    EXPECT_EQ(Run("b.Stop(nil)"), "Invalid argument 1");
    EXPECT_EQ(Run("b.GetStatus({})"), "Invalid argument 1");
    EXPECT_EQ(Run("b.OnStatus = 1"), "Attempt to set immutable variable: OnStatus");
    EXPECT_EQ(Run("b.OnCompletion = nil"), "Attempt to set immutable variable: OnCompletion");
    // A non-string address counts as empty: refused at once.
    ASSERT_EQ(Run("seen = {} b.OnStatus:connect(function(s) seen[#seen + 1] = s end) b:Start(42)"), "");
    // The handler has already run when Start returns, with no turn of the dispatcher in between; 8
    // is the Error status.
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "8");
    EXPECT_EQ(Eval("b:GetStatus()"), "8");
}

TEST_F(DravikBootstrapModuleTest, HandlersHearAnErrorForA404AndTheEnd)
{
    testsupport::LoopbackTlsServer server(s_authority->ServerCertificate(), s_authority->ServerKey());
    server.Server().Post("/missing", [](const httplib::Request &, httplib::Response &response) {
        response.status = 404;
        response.set_content("no", "text/plain");
    });
    server.Start();
    // Both handlers are connected before Start, so they are in place for the first status.
    ASSERT_EQ(Run("b = CDravikBootstrap(nil) statuses = {} ends = {}\n"
                  "b.OnStatus:connect(function(s) statuses[#statuses + 1] = s end)\n"
                  "b.OnCompletion:connect(function(t) ends[#ends + 1] = t end)\n"
                  "b:SetTimeout(20000)\n"
                  "b:Start('" + server.Url("/missing") + "')"),
              "");
    ASSERT_TRUE(ui.RunUntil([&] { return Eval("#ends") == "1"; }));
    EXPECT_EQ(Eval("ends[1]"), "Closed");
    // The last two statuses heard are 5 (ReceiveResponse) and 8 (Error). GetStatus then reads 9
    // (Completed), a value the OnStatus handler has not been given at this point.
    EXPECT_EQ(Eval("statuses[#statuses - 1] .. ',' .. statuses[#statuses]"), "5,8");
    EXPECT_EQ(Eval("b:GetStatus()"), "9");
    EXPECT_EQ(Run("b = nil collectgarbage()"), "");
}

TEST_F(DravikBootstrapModuleTest, CollectingTheBootstrapCancelsItsRequest)
{
    // Before the server: its handler uses them until the server has stopped.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> posts{0};
    testsupport::LoopbackTlsServer server(s_authority->ServerCertificate(), s_authority->ServerKey());
    CThreadDispatcher &wake = ui.Get();
    const std::uint32_t wakeId = wake.NewDispatchId();
    server.Server().Post("/hold", [&](const httplib::Request &, httplib::Response &response) {
        ++posts;
        // The handler runs on a server thread, so it posts an empty task to wake the UI loop,
        // which can then look at posts again.
        wake.Post(wakeId, [] {});
        std::unique_lock lock(mutex);
        // Holding the reply back keeps the request open for as long as the test needs.
        released.wait(lock, [&] { return release; });
        response.set_content("late", "text/plain");
    });
    server.Start();
    ASSERT_EQ(Run("b = CDravikBootstrap() b:Start('" + server.Url("/hold") + "')"), "");
    ASSERT_TRUE(ui.RunUntil([&] { return posts.load() == 1; }));
    EXPECT_EQ(Trelin::Services::HTTP::CDravikHTTPClient::Instance()->GetRequestCount(), 1u);
    ASSERT_EQ(Run("b = nil collectgarbage()"), "");
    // The server has still not answered, so the count can only have dropped from 1 to 0 because
    // collecting the bootstrap cancelled the request.
    EXPECT_EQ(Trelin::Services::HTTP::CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
    {
        // The handler must be let go before the server is destroyed at the end of the scope, or it
        // would wait forever. The flag is set under the mutex so that the wait cannot miss it.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
}

} // namespace
