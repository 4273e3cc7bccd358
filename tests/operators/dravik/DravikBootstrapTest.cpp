/*
 * Checks the bootstrap end to end: it posts the device identities as a form to a local TLS server,
 * and the tests compare what the server received with the events the bootstrap raised. Server
 * handlers run off the UI thread, so Operator guards its records with a mutex and posts to the UI
 * dispatcher, while RunUntil pumps that dispatcher until a condition holds. Further tests cover
 * refused addresses, redirects, cancelling and the logging of identities. The last group calls the
 * static checks for file age and connection state, with no server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/fs/DeviceRoot.h"
#include "platform/phone/RadioState.h"
#include "platform/registry/DeviceRegistry.h"
#include "tests/operators/dravik/DravikTestFixture.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using namespace dravikTest;
using DBS = DravikBootstrapStatus;

// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// environment, so it must not be deleted here; the constant exists to make the call happen.
const auto *const s_program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);

// A TLS server of the test authority that records what the bootstrap posts and
// wakes the UI thread's wait for each post.
class Operator {
public:
    // kept: where /kept sends the form on with a 307 (which keeps the method and the body).
    explicit Operator(const testsupport::TestAuthority &authority, bool selfSigned = false, std::string kept = {})
        : wake(testsupport::NetTestProgram::Ui().Get()), wakeId(wake.NewDispatchId()),
          server(selfSigned ? authority.SelfSignedCertificate() : authority.ServerCertificate(),
                 selfSigned ? authority.SelfSignedKey() : authority.ServerKey())
    {
        // The handlers capture this and are all registered before the server starts. They share
        // the fields below with the UI thread, so they touch them only under the mutex.
        server.Server().Post("/bootstrap", [this](const httplib::Request &request, httplib::Response &response) {
            Record(request);
            response.set_content("registered", "text/plain");
        });
        server.Server().Post("/missing", [this](const httplib::Request &request, httplib::Response &response) {
            Record(request);
            response.status = 404;
            response.set_content("no such place", "text/plain");
        });
        server.Server().Post("/moved", [this](const httplib::Request &request, httplib::Response &response) {
            Record(request);
            response.set_redirect("/welcome?code=7", 302);
        });
        // This handler records nothing, so Posts and Body say nothing about a form sent to /kept.
        // The target is captured by value, since the constructor's parameter is gone when the
        // handler runs.
        server.Server().Post("/kept", [kept](const httplib::Request &, httplib::Response &response) {
            response.set_redirect(kept, 307);
        });
        server.Server().Get("/welcome", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("welcome", "text/plain");
        });
        // Records first and blocks afterwards, so a test that sees the post counted knows its
        // request is being held. The predicate looks at a flag that is never reset: after Release,
        // later posts to /hold pass straight through.
        server.Server().Post("/hold", [this](const httplib::Request &request, httplib::Response &response) {
            Record(request);
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return release; });
            response.set_content("late", "text/plain");
        });
        server.Start();
    }
    // A handler still waiting in /hold would keep the server from stopping. The destructor body
    // runs before the members are destroyed, so the handler is let go before the server is taken
    // down.
    ~Operator() { Release(); }

    void Release()
    {
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    }
    int Posts()
    {
        std::lock_guard lock(mutex);
        return posts;
    }
    std::string Body()
    {
        std::lock_guard lock(mutex);
        return body;
    }
    // The map ignores case in header names. A header that was not sent and one sent empty both
    // give "", so comparing with "" accepts either.
    std::string Header(const std::string &name)
    {
        std::lock_guard lock(mutex);
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
    // Widens byte by byte, which is right only for ASCII addresses such as the server's own.
    Bstrlib::BString Url(const std::string &path) const
    {
        const std::string text = server.Url(path);
        return Bstrlib::BString(std::u16string(text.begin(), text.end()));
    }

private:
    // Keeps the last post only: body and headers are replaced each time, while the count adds up.
    // If a header name repeats, its last value stays.
    void Record(const httplib::Request &request)
    {
        {
            std::lock_guard lock(mutex);
            ++posts;
            body = request.body;
            headers.clear();
            for (const auto &[name, value] : request.headers)
                headers[name] = value;
        }
        // Posted after the lock is released, because the condition the UI thread then tests
        // usually calls Posts, which takes the same mutex. The task is empty; its arrival is what
        // matters.
        wake.Post(wakeId, [] {});
    }

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int posts = 0;
    std::string body;
    std::map<std::string, std::string, httplib::detail::ci> headers;
    CThreadDispatcher &wake;
    std::uint32_t wakeId;

public:
    // Last: it stops (and its handlers end) before the state they use goes.
    testsupport::LoopbackTlsServer server;
};

class DravikBootstrapTest : public DravikFixture {};

TEST_F(DravikBootstrapTest, FormValuesAreUrlEncodedFromUtf8)
{
    struct Case {
        DeviceIdentities identities;
        std::string body;
    };
    // All three fields are sent even when empty. "+" becomes %2B because a form reader takes a
    // bare plus for a space, a space becomes %20, and ü becomes its two UTF-8 bytes, %C3%BC.
    const Case cases[] = {
        {{}, "MEID=&MSISDN=&NAI="},
        {{u"A0000012345678", u"+15551234", u"user@operator.example"},
         "MEID=A0000012345678&MSISDN=%2B15551234&NAI=user%40operator.example"},
        // Separators in a value can never start another field.
        {{u"1&NAI=x", u"a b", u"c=d"}, "MEID=1%26NAI%3Dx&MSISDN=a%20b&NAI=c%3Dd"},
        {{u"", u"", u"zürich\r\n"}, "MEID=&MSISDN=&NAI=z%C3%BCrich%0D%0A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CDravikBootstrap::FormBody(c.identities), c.body);
}

TEST_F(DravikBootstrapTest, PostsTheFormAndReportsEachStepUntilClosed)
{
    Operator server(Authority());
    auto bootstrap = MakeBootstrap({u"A0000012345678", u"+15551234", u"user@zürich.example"});
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Idle);
    bootstrap->Start(server.Url("/bootstrap"));
    ASSERT_TRUE(RunUntil([&] { return recorder.Completed(); }));
    // Waiting for the data connection reads as Idle; what follows is the exchange.
    std::erase(recorder.events, Status(DBS::Idle));
    // The length header must count the encoded form, in which the single ü takes six characters,
    // and not the characters of the identities.
    const std::string form = "MEID=A0000012345678&MSISDN=%2B15551234&NAI=user%40z%C3%BCrich.example";
    EXPECT_EQ(server.Body(), form);
    EXPECT_EQ(server.Header("Content-Length"), std::to_string(form.size()));
    EXPECT_EQ(server.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(server.Header("User-Agent"), "Mozilla/4.0");
    EXPECT_EQ(server.Header("Accept-Encoding"), "");
    // The end is not reported as a status: the last event is the completion text "Closed", and
    // only GetStatus reads Completed.
    const std::vector<Event> expected = {Status(DBS::Connecting), Status(DBS::Connected), Status(DBS::SendingRequest),
                                         Status(DBS::ReceiveResponse), Completion(u"Closed")};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Completed);
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
}

TEST_F(DravikBootstrapTest, AnAnswerOtherThan200IsAnErrorBeforeTheEnd)
{
    Operator server(Authority());
    auto bootstrap = MakeBootstrap();
    bootstrap->Start(server.Url("/missing"));
    ASSERT_TRUE(RunUntil([&] { return recorder.Completed(); }));
    // A 404 still runs to the end: Error is raised between the response and the completion, and
    // GetStatus finally reads Completed. A caller that looks only at the final status does not
    // learn of the failure.
    const std::vector<Event> tail = {Status(DBS::ReceiveResponse), Status(DBS::Error), Completion(u"Closed")};
    // Guards the next line, where end() - 3 would point before the start of a shorter list.
    ASSERT_GE(recorder.events.size(), tail.size());
    EXPECT_EQ(std::vector<Event>(recorder.events.end() - 3, recorder.events.end()), tail);
    EXPECT_EQ(server.Body(), "MEID=&MSISDN=&NAI=");
    // "MEID=&" is 6 bytes, "MSISDN=&" 8 and "NAI=" 4, which makes 18.
    EXPECT_EQ(server.Header("Content-Length"), "18");
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Completed);
}

TEST_F(DravikBootstrapTest, ARedirectEndsInOneCompletionWithTheAddressAsText)
{
    Operator server(Authority());
    auto bootstrap = MakeBootstrap({u"A0000012345678", u"", u""});
    bootstrap->Start(server.Url("/moved"));
    // Waits for the client to hold no request, not for the first completion, so that events raised
    // after the redirect have a chance to be recorded before the list is checked.
    ASSERT_TRUE(RunUntil([&] { return CDravikHTTPClient::Instance()->GetRequestCount() == 0; }));
    int completions = 0;
    std::size_t redirectAt = 0;
    for (std::size_t i = 0; i < recorder.events.size(); ++i) {
        if (recorder.events[i].completion) {
            ++completions;
            redirectAt = i;
            const std::string text(recorder.events[i].text.begin(), recorder.events[i].text.end());
            // The server sent the relative address /welcome?code=7; the event must carry it
            // completed with scheme, host and port.
            EXPECT_EQ(text, server.server.Url("/welcome?code=7"));
        }
    }
    // This count also gives the index check below its meaning, since redirectAt stays 0 when no
    // completion was found.
    EXPECT_EQ(completions, 1);
    // Nothing after the redirect: neither statuses nor a "Closed".
    EXPECT_EQ(redirectAt + 1, recorder.events.size());
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Completed);
    // The address reaches scripts only through the event.
    EXPECT_EQ(bootstrap->GetRedirectURL(), lodrin::WebURL().ToString());
    // The identities went to the address the page gave, once.
    EXPECT_EQ(server.Posts(), 1);
}

TEST_F(DravikBootstrapTest, TheFormNeverFollowsARedirectToAClearAddress)
{
    testsupport::LoopbackHttpServer plain;
    // The plain server has to be running first, because its address goes into the redirect that
    // Operator is built with.
    plain.Start();
    Operator server(Authority(), false, plain.Url("/echo"));
    auto bootstrap = MakeBootstrap({u"A0000012345678", u"+15551234", u"user@operator.example"});
    bootstrap->Start(server.Url("/kept"));
    // A 307 repeats the POST with its body, so following it would send the identities unencrypted.
    // The bootstrap ends in Error with no completion, unlike after a 404, and the plain server
    // sees no request at all.
    ASSERT_TRUE(RunUntil([&] { return recorder.Has(Status(DBS::Error)); }));
    EXPECT_FALSE(recorder.Completed());
    EXPECT_EQ(plain.Requests(), 0);
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
}

TEST_F(DravikBootstrapTest, ASelfSignedCertificateIsRefusedAndNothingIsPosted)
{
    Operator server(Authority(), true);
    auto bootstrap = MakeBootstrap({u"A0000012345678", u"+15551234", u"user@operator.example"});
    bootstrap->Start(server.Url("/bootstrap"));
    // The certificate does not come from the authority the fixture trusts, so the TLS handshake
    // fails before the form is sent. Here the status stays at Error, with no completion.
    ASSERT_TRUE(RunUntil([&] { return recorder.Has(Status(DBS::Error)); }));
    EXPECT_FALSE(recorder.Completed());
    EXPECT_EQ(server.Posts(), 0);
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Error);
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
}

TEST_F(DravikBootstrapTest, OnlyHttpsAddressesAreTaken)
{
    testsupport::LoopbackHttpServer plain;
    plain.Start();
    auto bootstrap = MakeBootstrap({u"A0000012345678", u"+15551234", u"user@operator.example"});
    const std::string http = plain.Url("/raw/10");
    // A clear address with a live server behind it, another scheme, an empty text, and https
    // without a host.
    for (const std::u16string &address : {std::u16string(http.begin(), http.end()), std::u16string(u"ftp://a/b"),
                                          std::u16string(u""), std::u16string(u"https://")}) {
        recorder.events.clear();
        bootstrap->Start(Bstrlib::BString(address));
        // Compared straight after Start without running the dispatcher: the refusal is raised
        // inside the call, as exactly one Error.
        EXPECT_EQ(recorder.events, std::vector<Event>{Status(DBS::Error)});
        EXPECT_EQ(bootstrap->GetStatus(), DBS::Error);
    }
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
    EXPECT_EQ(plain.Requests(), 0);
}

TEST_F(DravikBootstrapTest, ASecondStartCancelsTheFirstSilently)
{
    Operator server(Authority());
    auto bootstrap = MakeBootstrap();
    bootstrap->Start(server.Url("/hold"));
    // Makes sure the first form has reached the server and is being held there; otherwise the
    // second Start might cancel a request that was never sent.
    ASSERT_TRUE(RunUntil([&] { return server.Posts() == 1; }));
    // Drops the first request's own statuses, so that the checks below see only what happens from
    // the second Start on.
    recorder.events.clear();
    bootstrap->Start(server.Url("/bootstrap"));
    // The first request is gone from the client: the server's late answer reaches no one.
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return recorder.Completed(); }));
    EXPECT_EQ(recorder.events.back(), Completion(u"Closed"));
    // DBS::Closed is a status and not the completion text "Closed". Neither it nor Error may
    // betray that the first request was cancelled.
    EXPECT_FALSE(recorder.Has(Status(DBS::Closed)));
    EXPECT_FALSE(recorder.Has(Status(DBS::Error)));
    EXPECT_EQ(server.Posts(), 2);
}

TEST_F(DravikBootstrapTest, StopWithoutARequestChangesNothingAndGoingAwayCancels)
{
    Operator server(Authority());
    auto bootstrap = MakeBootstrap();
    // A clear address is refused without a request being made, so the Stop below has nothing to
    // cancel and must leave Error standing.
    bootstrap->Start(u"http://127.0.0.1/");
    ASSERT_EQ(bootstrap->GetStatus(), DBS::Error);
    bootstrap->Stop();
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Error);

    bootstrap->Start(server.Url("/hold"));
    ASSERT_TRUE(RunUntil([&] { return server.Posts() == 1; }));
    // With a request under way, Stop takes effect inside the call: the status is Idle and the
    // client's count is 0 before the dispatcher runs again.
    bootstrap->Stop();
    EXPECT_EQ(bootstrap->GetStatus(), DBS::Idle);
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);

    bootstrap->Start(server.Url("/hold"));
    // Posts adds up over the whole test, so the second held form brings it to 2; the first handler
    // is still blocked at this point.
    ASSERT_TRUE(RunUntil([&] { return CDravikHTTPClient::Instance()->GetRequestCount() == 1 && server.Posts() == 2; }));
    recorder.events.clear();
    // Destroying the bootstrap has to take its request out of the client, because the client's
    // callbacks would otherwise reach a deleted object.
    bootstrap.reset();
    // Nothing is left to call back into the bootstrap that went.
    EXPECT_EQ(CDravikHTTPClient::Instance()->GetRequestCount(), 0u);
    server.Release();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(DravikBootstrapTest, TheEmulatedIdentitiesAreReadButNeverLogged)
{
    using platform::registry::HKEY_LOCAL_MACHINE;
    namespace phone = platform::phone;
    namespace registry = platform::registry;
    registry::WriteString(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"MEID", u"A00000123456789ABCDE");
    registry::WriteString(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"NAI", u"secret-nai@operator.example");
    registry::WriteString(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"PhoneNumber", u"+15559876");
    // Starts before the bootstrap is made, so it catches what is logged during construction as
    // well as in the getters.
    testsupport::DebugCapture debug;
    CDravikBootstrap bootstrap;
    // A 20-character MEID is cut to its first 15.
    EXPECT_EQ(bootstrap.GetMEID(), u"A00000123456789");
    EXPECT_EQ(bootstrap.GetNAI(), u"secret-nai@operator.example");
    EXPECT_EQ(bootstrap.GetMSISDN(), u"+15559876");
    // Shows that the log line was written and captured; without it the three checks that follow
    // would also pass on an empty log. The first of them looks for the 15-character form, which
    // the full MEID contains too.
    EXPECT_TRUE(debug.Contains(u"MEID : "));
    EXPECT_FALSE(debug.Contains(u"A00000123456789"));
    EXPECT_FALSE(debug.Contains(u"secret-nai"));
    EXPECT_FALSE(debug.Contains(u"15559876"));
    // Removing the values lets the second bootstrap show that a missing identity reads as empty,
    // and keeps them from staying in the registry.
    registry::DeleteValue(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"MEID");
    registry::DeleteValue(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"NAI");
    registry::DeleteValue(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"PhoneNumber");
    CDravikBootstrap without;
    EXPECT_EQ(without.GetMEID(), u"");
    EXPECT_EQ(without.GetNAI(), u"");
    EXPECT_EQ(without.GetMSISDN(), u"");
}

} // namespace

namespace {

using dravikTest::CDravikBootstrap;

TEST(DravikBootstrapChecks, AFileIsOutdatedAfterSixtyWholeMinutes)
{
    const std::filesystem::path folder = std::filesystem::path(platform::fs::DeviceRoot()) / "Windows";
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    using std::chrono::minutes;
    using std::chrono::seconds;
    // Ages are negative because they are added to now. 60 min 30 s counts as 60 whole minutes and
    // is still current, 61 min 30 s counts as 61 and is outdated; a write time in the future is
    // current. The half minutes keep the test's own running time from crossing a boundary.
    const std::pair<std::filesystem::file_time_type::duration, bool> cases[] = {
        {-minutes(59) - seconds(30), false}, {-minutes(60) - seconds(30), false},
        {-minutes(61) - seconds(30), true},  {-minutes(600), true},
        {minutes(10), false},
    };
    for (const auto &[age, outdated] : cases) {
        std::ofstream(folder / "bootstrap.xml") << "<bootstrap/>";
        // The temporary stream above is closed at the end of its statement, so its write cannot
        // replace the time set here.
        std::filesystem::last_write_time(folder / "bootstrap.xml", now + age);
        EXPECT_EQ(CDravikBootstrap::IsUpdated(u"\\Windows\\bootstrap.xml"), outdated)
            << std::chrono::duration_cast<seconds>(age).count();
    }
    // IsUpdated returns true for an outdated file, and a file that does not exist counts as one.
    EXPECT_TRUE(CDravikBootstrap::IsUpdated(u"\\Windows\\missing.xml"));
}

TEST(DravikBootstrapChecks, OnlineMeansAConnectionOtherThanTheCellularOne)
{
    using platform::registry::HKEY_LOCAL_MACHINE;
    namespace phone = platform::phone;
    namespace registry = platform::registry;
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"WiFi", 0);
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"Cradled", 0);
    // The data link is up in the bundled device: cellular alone does not count.
    EXPECT_FALSE(CDravikBootstrap::IsOnline());
    // Power alone is not a connection; the connected bit set next makes the difference.
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"WiFi", phone::kWifiPower);
    EXPECT_FALSE(CDravikBootstrap::IsOnline());
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"WiFi", phone::kWifiPower | phone::kWifiConnected);
    EXPECT_TRUE(CDravikBootstrap::IsOnline());
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"WiFi", 0);
    // The cradle is enough on its own, so WiFi is switched off again before it is tested.
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"Cradled", 1);
    EXPECT_TRUE(CDravikBootstrap::IsOnline());
    registry::WriteDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"Cradled", 0);
    // WiFi is off and the device is out of the cradle, the state in which IsOnline was false, yet
    // ConnectToNetwork reports Connected.
    EXPECT_EQ(CDravikBootstrap::ConnectToNetwork(), dravikTest::DravikBootstrapStatus::Connected);
}

} // namespace
