#include "tests/services/http/HttpTestFixture.h"

#include <algorithm>

#include "foundation/LogManager.h"
#include "platform/net/DataLink.h"
#include "services/http/FileWebRequest.h"
#include "services/common/ServiceRegistry.h"
#include "services/http/MemoryStream.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/LogCollector.h"

using namespace httptest;
using testsupport::LoopbackHttpServer;

static auto *const g_program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);

namespace {

class HttpClientTest : public HttpFixture {};

struct BodyCase {
    const char *path;
    std::size_t size;
};

class HttpBodyTest : public HttpFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(HttpBodyTest, ArrivesDecodedInTheStreamAfterTheWholeStatusSequence)
{
    const BodyCase &c = GetParam();
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url(std::string(c.path) + std::to_string(c.size)), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));

    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(outcome.Finals(), 1);
    EXPECT_EQ(outcome.headers.statusCode, 200);
    EXPECT_EQ(std::string(body->Data(), body->Size()), LoopbackHttpServer::Pattern(c.size));
    // Reported in order: connecting, to the server, sending, receiving, done.
    const std::vector<Status::Value> expected{Status::Connecting, Status::ConnectingToServer,
                                              Status::ConnectedToServer, Status::SendingRequest,
                                              Status::Receiving, Status::Completed};
    EXPECT_EQ(outcome.statuses, expected);
    // Sent by hand, so the body came undecoded from the platform.
    EXPECT_NE(server.LastHeaders().find("Accept-Encoding: gzip,deflate"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Encodings, HttpBodyTest,
                         ::testing::Values(BodyCase{"/raw/", 20000}, BodyCase{"/gzip/", 20000},
                                           BodyCase{"/deflate/", 20000}, BodyCase{"/rawdeflate/", 20000},
                                           BodyCase{"/gzip/", 0}, BodyCase{"/raw/", 1}));

TEST_F(HttpClientTest, ACorruptCompressedBodyFailsOnce)
{
    server.Stop();
    testsupport::LoopbackHttpServer broken;
    broken.Set("/broken", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Content-Encoding", "gzip");
        std::string body = LoopbackHttpServer::Compress(LoopbackHttpServer::Pattern(5000), 31);
        body.resize(body.size() / 2); // the end of the stream never comes
        response.set_content(body, "application/octet-stream");
    });
    broken.Set("/garbage", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Content-Encoding", "deflate");
        response.set_content(std::string(3000, '\xff'), "application/octet-stream");
    });
    broken.Start();
    for (const char *path : {"/broken", "/garbage"}) {
        Outcome outcome;
        Get(broken.Url(path), outcome, std::make_shared<MemoryStream>());
        ASSERT_TRUE(WaitEnd(outcome)) << path;
        EXPECT_EQ(outcome.Last(), Status::Failed) << path;
        EXPECT_EQ(outcome.Finals(), 1) << path;
    }
    EXPECT_EQ(client->GetRequestCount(), 0u);
}

TEST_F(HttpClientTest, OneRequestPerServerRunsWhileOthersWait)
{
    testsupport::LoopbackHttpServer other;
    other.Start();
    Outcome first, second, elsewhere;
    Get(server.Url("/slow/20000"), first, std::make_shared<MemoryStream>());
    const RequestID waiting = Get(server.Url("/raw/100"), second, std::make_shared<MemoryStream>());
    Get(other.Url("/raw/100"), elsewhere, std::make_shared<MemoryStream>());

    // The other server's request runs beside the slow one; the same server's waits.
    ASSERT_TRUE(WaitEnd(elsewhere));
    EXPECT_FALSE(first.Ended());
    EXPECT_TRUE(second.statuses.empty());
    EXPECT_EQ(client->GetRequestStatus(waiting), Status::Queued);

    ASSERT_TRUE(WaitEnd(second));
    EXPECT_EQ(first.Last(), Status::Completed);
    EXPECT_EQ(second.Last(), Status::Completed);
}

TEST_F(HttpClientTest, ADrippingReplyFailsAtItsDeadlineAndHoldsNothingBack)
{
    struct RestoreHold {
        ~RestoreHold() { WinInetHTTPClient::Instance()->SetSlotHold(WinInetHTTPClient::kSlotHold); }
    } restore;
    client->SetSlotHold(std::chrono::milliseconds(100));
    HttpRequest dripping;
    dripping.url = Url(server.Url("/drip/100"));
    dripping.limits.overallMs = 2000;
    Outcome slow, next;
    Submit(dripping, slow, std::make_shared<MemoryStream>());
    const RequestID waiting = Get(server.Url("/raw/100"), next, std::make_shared<MemoryStream>());
    EXPECT_EQ(client->GetRequestStatus(waiting), Status::Queued) << "one request to a server at first";

    ASSERT_TRUE(WaitEnd(next));
    EXPECT_EQ(next.Last(), Status::Completed);
    EXPECT_FALSE(slow.Ended()) << "the next request to the server ran while the reply dripped";

    ASSERT_TRUE(WaitEnd(slow));
    const std::vector<Status::Value> expected{Status::Connecting, Status::ConnectingToServer,
                                              Status::ConnectedToServer, Status::SendingRequest,
                                              Status::Receiving, Status::Failed};
    EXPECT_EQ(slow.statuses, expected);
    EXPECT_EQ(client->GetRequestCount(), 0u);
}

TEST_F(HttpClientTest, TheDeadlinesOfEachKindCarryALegitimateReplyOverTheSlowLink)
{
    using platform::net::kSlowLinkBytesPerSecond;
    const platform::net::TransferLimits page = HttpRequest::PageLimits();
    EXPECT_EQ(page.minBytesPerSecond, 0u) << "a page reply has a deadline, not a floor";
    EXPECT_GE(std::uint64_t(page.overallMs) * kSlowLinkBytesPerSecond / 1000, 400u * 1024) << "a large feed";
    EXPECT_EQ(HttpRequest().limits.overallMs, page.overallMs);

    const platform::net::TransferLimits download = HttpRequest::DownloadLimits();
    EXPECT_GT(download.minBytesPerSecond, 0u) << "a dripping download is cut";
    EXPECT_LT(download.minBytesPerSecond, kSlowLinkBytesPerSecond / 4) << "a download over a poor link is not";
    EXPECT_GE(std::uint64_t(download.overallMs) * kSlowLinkBytesPerSecond / 1000, 50u * 1024 * 1024);
    FileWebRequest file(client, Url(server.Url("/raw/10")), Bstrlib::BString(u"\\net\\limits.bin"));
    EXPECT_EQ(file.GetWebRequest().GetRequest().limits.minBytesPerSecond, download.minBytesPerSecond);
}

TEST_F(HttpClientTest, ServerNamesDifferingInCaseShareTheQueue)
{
    const std::string upper = "http://LOCALHOST:" + std::to_string(server.Port());
    const std::string lower = "http://localhost:" + std::to_string(server.Port());
    Outcome a, b;
    Get(upper + "/slow/4000", a, std::make_shared<MemoryStream>());
    const RequestID queued = Get(lower + "/raw/10", b, std::make_shared<MemoryStream>());
    EXPECT_EQ(client->GetRequestStatus(queued), Status::Queued);
    ASSERT_TRUE(WaitEnd(b));
    EXPECT_TRUE(a.Ended());
}

TEST_F(HttpClientTest, ALastModifiedValueIsSentBackOnlyWhenAsked)
{
    const std::string url = server.Url("/modified/300");
    Outcome first;
    Get(url, first, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(first));
    ASSERT_TRUE(first.headers.lastModified);
    EXPECT_EQ(*first.headers.lastModified, u"Wed, 01 Jan 2020 00:00:00 GMT");

    Outcome plain;
    Get(url, plain, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(plain));
    EXPECT_EQ(plain.headers.statusCode, 200);
    EXPECT_EQ(server.LastHeaders().find("If-Modified-Since"), std::string::npos);

    HttpRequest request;
    request.url = Url(url);
    request.onlyIfModified = true;
    Outcome again;
    auto body = std::make_shared<MemoryStream>();
    Submit(request, again, body);
    ASSERT_TRUE(WaitEnd(again));
    EXPECT_EQ(again.Last(), Status::Completed);
    EXPECT_EQ(again.headers.statusCode, 304);
    EXPECT_EQ(body->Size(), 0u);
    EXPECT_NE(server.LastHeaders().find("If-Modified-Since: Wed, 01 Jan 2020 00:00:00 GMT"), std::string::npos);
}

TEST_F(HttpClientTest, ARangeIsAskedForOnlyWithAnIfRangeValue)
{
    HttpRequest request;
    request.url = Url(server.Url("/raw/1000"));
    request.useRange = true;
    request.rangeStart = 100;
    Outcome withoutIfRange;
    Submit(request, withoutIfRange, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(withoutIfRange));
    EXPECT_EQ(server.LastHeaders().find("Range"), std::string::npos);

    request.ifRange = Bstrlib::BString(u"\"v1\"");
    Outcome open;
    auto tail = std::make_shared<MemoryStream>();
    Submit(request, open, tail);
    ASSERT_TRUE(WaitEnd(open));
    EXPECT_NE(server.LastHeaders().find("Range: bytes=100-\n"), std::string::npos);
    EXPECT_NE(server.LastHeaders().find("If-Range: \"v1\""), std::string::npos);
    EXPECT_EQ(open.headers.statusCode, 206);
    EXPECT_EQ(std::string(tail->Data(), tail->Size()), LoopbackHttpServer::Pattern(1000).substr(100));

    request.rangeEnd = 199;
    Outcome closed;
    auto middle = std::make_shared<MemoryStream>();
    Submit(request, closed, middle);
    ASSERT_TRUE(WaitEnd(closed));
    ASSERT_TRUE(closed.headers.contentRange);
    EXPECT_EQ(*closed.headers.contentRange, u"bytes 100-199/1000");
    EXPECT_EQ(middle->Size(), 100u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedToTheEnd)
{
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url("/redirect/3"), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(server.LastTarget(), "/raw/64");
    EXPECT_EQ(std::string(body->Data(), body->Size()), LoopbackHttpServer::Pattern(64));
    EXPECT_EQ(server.Requests(), 4);
}

TEST_F(HttpClientTest, CancellingARunningRequestReportsNothingAndStartsTheNext)
{
    Outcome running, next;
    const RequestID id = Get(server.Url("/slow/200000"), running, std::make_shared<MemoryStream>());
    Get(server.Url("/raw/10"), next, std::make_shared<MemoryStream>());
    ASSERT_TRUE(ui.RunUntil([&] { return running.Last() == Status::Receiving; }));
    const std::size_t reported = running.statuses.size();
    client->CancelRequest(id);
    EXPECT_EQ(client->GetRequestStatus(id), Status::Cancelled);
    ASSERT_TRUE(WaitEnd(next));
    EXPECT_EQ(next.Last(), Status::Completed);
    EXPECT_EQ(running.statuses.size(), reported);

    // Cancelling what ended already does nothing.
    client->CancelRequest(id);
    EXPECT_EQ(running.statuses.size(), reported);
}

// The client is the service registry's: a registry of its own (an application's)
// gets a client of its own, and ends it with its request cancelled, without a
// report. Held on past the registry, the client takes no more requests.
TEST_F(HttpClientTest, AClientHeldPastItsRegistryIsDetached)
{
    boost::intrusive_ptr<WinInetHTTPClient> held;
    Outcome running;
    {
        Trelin::Services::ServiceRegistry registry;
        held = WinInetHTTPClient::Instance();
        EXPECT_NE(held, client);
        EXPECT_EQ(held, WinInetHTTPClient::Instance());
        held->SubmitRequest(
            [&] {
                HttpRequest request;
                request.url = Url(server.Url("/slow/200000"));
                return request;
            }(),
            [&running](RequestID, Status::Value status) { running.statuses.push_back(status); }, nullptr,
            std::make_shared<MemoryStream>(), 0);
        ASSERT_TRUE(ui.RunUntil([&] { return running.Last() == Status::Receiving; }));
    }
    const std::size_t reported = running.statuses.size();
    EXPECT_EQ(held->GetRequestCount(), 0u);
    Outcome late;
    EXPECT_EQ(held->SubmitRequest(
                  HttpRequest(), [&late](RequestID, Status::Value status) { late.statuses.push_back(status); }, nullptr,
                  std::make_shared<MemoryStream>(), 0),
              0u);

    // The registry before it is in force again, with its own client.
    EXPECT_EQ(WinInetHTTPClient::Instance(), client);
    Outcome after;
    Get(server.Url("/raw/10"), after, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(after));
    EXPECT_EQ(after.Last(), Status::Completed);
    EXPECT_EQ(running.statuses.size(), reported);
    EXPECT_TRUE(late.statuses.empty());
}

TEST_F(HttpClientTest, FailuresOfTheServerOrTheTransferAreFinal)
{
    struct Case {
        std::string path;
        Status::Value status;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"/status/500", Status::Completed, 500}, // the server answered: the caller judges the code
        {"/cut/20000", Status::Failed, 200},     // a body cut short is no body
        {"/crowded/400", Status::Failed, 0},     // a header block past the limits is refused
    };
    for (const Case &c : cases) {
        Outcome outcome;
        Get(server.Url(c.path), outcome, std::make_shared<MemoryStream>());
        ASSERT_TRUE(WaitEnd(outcome)) << c.path;
        EXPECT_EQ(outcome.Last(), c.status) << c.path;
        EXPECT_EQ(outcome.Finals(), 1) << c.path;
        EXPECT_EQ(outcome.headers.statusCode, c.code) << c.path;
    }
    Outcome unreachable;
    Get("http://127.0.0.1:1/raw/10", unreachable, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(unreachable));
    EXPECT_EQ(unreachable.Last(), Status::Failed);
    EXPECT_EQ(client->GetRequestCount(), 0u);
}

TEST_F(HttpClientTest, AMemoryBodyPastItsLimitFailsInsteadOfCompletingCut)
{
    Outcome whole;
    auto full = std::make_shared<MemoryStream>();
    Get(server.Url("/raw/" + std::to_string(MemoryStream::kLimit)), whole, full);
    ASSERT_TRUE(WaitEnd(whole));
    EXPECT_EQ(whole.Last(), Status::Completed);
    EXPECT_EQ(full->Size(), MemoryStream::kLimit);

    Outcome over;
    auto cut = std::make_shared<MemoryStream>();
    Get(server.Url("/raw/" + std::to_string(MemoryStream::kLimit + 1)), over, cut);
    ASSERT_TRUE(WaitEnd(over));
    EXPECT_EQ(over.Last(), Status::Failed);
}

TEST_F(HttpClientTest, HeadersOnlyRequestsCompleteWithTheHeaders)
{
    Outcome outcome;
    Get(server.Url("/raw/50000"), outcome, nullptr);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(outcome.headerCalls, 1);
    ASSERT_TRUE(outcome.headers.contentLength);
    EXPECT_EQ(*outcome.headers.contentLength, 50000);
}

TEST_F(HttpClientTest, TheRequestCarriesItsBodyAgentAndNothingOfTheUserInTheLog)
{
    Trelin::Log::LogManager manager;
    testsupport::LogCollector collector;
    boost::intrusive_ptr<Trelin::Log::IScopedLog> log = manager.CreateLog(Bstrlib::BString(u"HTTP"));
    log->AddListener(&collector, 0);
    client->SetLogChannel(log);

    HttpRequest request;
    request.verb = HttpVerb::Post;
    request.url = Url("http://someone:secret@127.0.0.1:" + std::to_string(server.Port()) + "/echo?ac=hidden");
    request.body = Bstrlib::BString(u"abc");
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Submit(request, outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    client->SetLogChannel(nullptr);

    EXPECT_EQ(std::string(body->Data(), body->Size()), std::string("a\0b\0c\0", 6));
    const auto texts = collector.Texts(u"HTTP", 0);
    bool logged = false;
    for (const std::u16string &text : texts) {
        EXPECT_EQ(text.find(u"secret"), std::u16string::npos) << std::string(text.begin(), text.end());
        EXPECT_EQ(text.find(u"hidden"), std::u16string::npos);
        logged |= text.find(u"request id ") == 0 && text.find(u"/echo") != std::u16string::npos;
    }
    EXPECT_TRUE(logged);
    log->RemoveListener(&collector);
}

TEST_F(HttpClientTest, AnEmptyAgentIsSentAsTheServiceName)
{
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url("/headers"), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_NE(std::string(body->Data(), body->Size()).find("User-Agent: Qxv HTTP Service"), std::string::npos);
}

TEST_F(HttpClientTest, NoDataLinkFailsTheRequestAndStartsTheNextToItsServer)
{
    ASSERT_TRUE(platform::net::SetDataLink(platform::net::DataLink::Off));
    Outcome first, second;
    Get(server.Url("/raw/10"), first, std::make_shared<MemoryStream>());
    Get(server.Url("/raw/10"), second, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(first));
    EXPECT_EQ(first.Last(), Status::Failed);
    ASSERT_TRUE(WaitEnd(second));
    EXPECT_EQ(second.Last(), Status::Failed);
    EXPECT_EQ(server.Requests(), 0);
    ASSERT_TRUE(platform::net::SetDataLink(platform::net::DataLink::On));
}

TEST_F(HttpClientTest, TheLinkGoingDownFailsARunningTransfer)
{
    Outcome outcome;
    Get(server.Url("/slow/400000"), outcome, std::make_shared<MemoryStream>());
    ASSERT_TRUE(ui.RunUntil([&] { return outcome.Last() == Status::Receiving; }));
    // From another process, as a user would.
    ASSERT_EQ(RunDeviceToolHere({"data", "off"}), 0);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Failed);
    ASSERT_EQ(RunDeviceToolHere({"data", "on"}), 0);
}

TEST_F(HttpClientTest, ASlowLinkStillCarriesRequestsAndRoamingIsAFlagOfThePhone)
{
    ASSERT_EQ(RunDeviceToolHere({"data", "slow"}), 0);
    EXPECT_EQ(platform::net::GetDataLink(), platform::net::DataLink::Slow);
    Outcome outcome;
    auto body = std::make_shared<MemoryStream>();
    Get(server.Url("/raw/4000"), outcome, body);
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_EQ(body->Size(), 4000u);
    ASSERT_EQ(RunDeviceToolHere({"data", "on"}), 0);
    EXPECT_EQ(platform::net::GetDataLink(), platform::net::DataLink::On);

    ASSERT_EQ(RunDeviceToolHere({"roaming", "on"}), 0);
    EXPECT_TRUE(platform::net::IsRoaming());
    ASSERT_EQ(RunDeviceToolHere({"roaming", "off"}), 0);
    EXPECT_FALSE(platform::net::IsRoaming());
    EXPECT_NE(RunDeviceToolHere({"data", "fast"}), 0);
}

} // namespace

// A caller may end its own request, or detach the whole client, from inside one of
// its callbacks, at a step on the way or at the final report: the callback finishes,
// nothing more is reported, and the client takes no requests once detached.
TEST_F(HttpClientTest, ACallbackMayEndItsRequestOrDetachTheClient)
{
    enum class Action { Cancel, Detach };
    struct Case {
        const char *name;
        Status::Value at;
        Action action;
    };
    const Case cases[] = {
        {"cancel while receiving", Status::Receiving, Action::Cancel},
        {"detach while receiving", Status::Receiving, Action::Detach},
        {"detach at completion", Status::Completed, Action::Detach},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Trelin::Services::ServiceRegistry registry;
        boost::intrusive_ptr<WinInetHTTPClient> own = WinInetHTTPClient::Instance();
        ASSERT_NE(own, client);
        Outcome outcome;
        bool acted = false;
        RequestID id = 0;
        HttpRequest request;
        request.url = Url(server.Url(c.at == Status::Completed ? "/raw/10" : "/slow/200000"));
        id = own->SubmitRequest(
            request,
            [&](RequestID, Status::Value status) {
                outcome.statuses.push_back(status);
                if (status != c.at || acted)
                    return;
                acted = true;
                // What the callback captured must still be usable after the call.
                const std::string kept(64, 'k');
                if (c.action == Action::Cancel)
                    own->CancelRequest(id);
                else
                    own->Detach();
                outcome.headerCalls = static_cast<int>(kept.size());
            },
            nullptr, std::make_shared<MemoryStream>(), 0);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(ui.RunUntil([&] { return acted; }));
        const std::size_t reported = outcome.statuses.size();
        EXPECT_EQ(outcome.headerCalls, 64);
        EXPECT_EQ(own->GetRequestCount(), 0u);
        // Whatever was still posted for it comes up while another request runs: none of it reports.
        Outcome after;
        Get(server.Url("/raw/10"), after, std::make_shared<MemoryStream>());
        ASSERT_TRUE(WaitEnd(after));
        EXPECT_EQ(outcome.statuses.size(), reported);
        if (c.action == Action::Detach) {
            EXPECT_EQ(own->SubmitRequest(
                          request, [](RequestID, Status::Value) {}, nullptr, std::make_shared<MemoryStream>(), 0),
                      0u);
        }
    }
}

// A transfer reports dozens to thousands of statuses: none of them writes a line to
// the debug output on a normal run (TRELIN_DEBUG_VERBOSE unset).
TEST_F(HttpClientTest, StatusReportsWriteNothingToTheDebugOutput)
{
    ASSERT_EQ(std::getenv("TRELIN_DEBUG_VERBOSE"), nullptr);
    testsupport::DebugCapture debug;
    Outcome outcome;
    Get(server.Url("/raw/100000"), outcome, std::make_shared<MemoryStream>());
    ASSERT_TRUE(WaitEnd(outcome));
    EXPECT_EQ(outcome.Last(), Status::Completed);
    EXPECT_GT(outcome.statuses.size(), 3u);
    EXPECT_EQ(debug.Text().find(u"InternetStatusCallback"), std::u16string::npos);
}
