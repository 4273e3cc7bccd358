/*
 * Tests the shared HTTP client against local plain and TLS servers. Each request is submitted with
 * callbacks that collect its statuses and headers in an Outcome and with a stream for the body;
 * the test then pumps the UI dispatcher until the last status is an end state. The cases cover
 * body decoding, the queueing of requests to one server, port selection and refusal of an
 * untrusted certificate.
 */
#include <gtest/gtest.h>

#include "tests/operators/dravik/DravikTestFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using namespace dravikTest;
using namespace Trelin::Services::HTTP;

// Filled by the callbacks that Get installs. Statuses stay in order of arrival, so the last one
// tells whether the request is over.
struct Outcome {
    std::vector<DravikHTTPStatus::Value> statuses;
    ResponseHeaders headers;
    bool Ended() const
    {
        return !statuses.empty() && (statuses.back() == DravikHTTPStatus::Completed ||
                                     statuses.back() == DravikHTTPStatus::Failed);
    }
};

lodrin::WebURL Url(const std::string &text)
{
    return lodrin::WebURL(Bstrlib::BString(std::u16string(text.begin(), text.end())));
}

class DravikHTTPClientTest : public DravikFixture {
protected:
    DravikHTTPClientTest()
    {
        // Adds a route that labels its body "ZLIB", in capitals. The 15 is zlib's window size,
        // which also selects the zlib wrapper rather than gzip.
        server.Set("/zlib/(\\d+)", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("Content-Encoding", "ZLIB");
            response.set_content(testsupport::LoopbackHttpServer::CompressedPattern(std::stoul(request.matches[1]), 15),
                                 "application/octet-stream");
        });
        server.Start();
    }

    // The callbacks hold the outcome by reference, so it must live until the request has ended;
    // the tests wait for Ended before leaving its scope. The body stream is shared with the
    // client.
    RequestID Get(const std::string &url, Outcome &outcome, std::shared_ptr<std::ostream> body)
    {
        HttpRequest request;
        request.url = Url(url);
        return client->SubmitRequest(
            -1, request,
            [&outcome](RequestID, DravikHTTPStatus::Value status, const std::shared_ptr<const std::string> &,
                       std::uint32_t) { outcome.statuses.push_back(status); },
            [&outcome](RequestID, const ResponseHeaders &headers) { outcome.headers = headers; }, std::move(body));
    }

    boost::intrusive_ptr<CDravikHTTPClient> client = CDravikHTTPClient::Instance();
    testsupport::LoopbackHttpServer server;
};

TEST_F(DravikHTTPClientTest, ZlibAndGzipBodiesAreInflatedAndOtherEncodingsArriveAsSent)
{
    // inflated says whether the plain pattern is expected in the stream. For /deflate the
    // compressed bytes must arrive untouched, and /raw was never compressed.
    struct Case {
        const char *path;
        bool inflated;
    };
    // Sizes over one 10,000-byte chunk, so that inflating runs across reads.
    const Case cases[] = {{"/zlib/25000", true}, {"/gzip/25000", true}, {"/deflate/25000", false},
                          {"/raw/25000", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        auto body = std::make_shared<std::ostringstream>();
        Get(server.Url(c.path), outcome, body);
        ASSERT_TRUE(ui.RunUntil([&] { return outcome.Ended(); }));
        EXPECT_EQ(outcome.statuses.back(), DravikHTTPStatus::Completed);
        EXPECT_EQ(outcome.headers.statusCode, 200);
        if (c.inflated)
            EXPECT_EQ(body->str(), testsupport::LoopbackHttpServer::Pattern(25000));
        else
            EXPECT_EQ(body->str(), testsupport::LoopbackHttpServer::CompressedPattern(25000, 15));
    }
    // No Accept-Encoding of its own.
    EXPECT_EQ(server.LastHeaders().find("Accept-Encoding"), std::string::npos);
}

TEST_F(DravikHTTPClientTest, ASecondRequestToTheServerWaitsForTheFirst)
{
    Outcome first;
    // The slow answer keeps the first request busy while the second is submitted.
    Get(server.Url("/slow/20000"), first, std::make_shared<std::ostringstream>());
    std::vector<DravikHTTPStatus::Value> second;
    bool firstEndedBeforeSecondMoved = false;
    HttpRequest request;
    request.url = Url(server.Url("/raw/10"));
    const RequestID waiting = client->SubmitRequest(
        -1, request,
        [&](RequestID, DravikHTTPStatus::Value status, const std::shared_ptr<const std::string> &, std::uint32_t) {
            // Taken at the second request's first callback only: by then the first must have
            // ended. Waiting is therefore seen by asking the client and does not arrive as a
            // status.
            if (second.empty())
                firstEndedBeforeSecondMoved = first.Ended();
            second.push_back(status);
        },
        nullptr, std::make_shared<std::ostringstream>());
    EXPECT_EQ(client->GetRequestStatus(waiting), DravikHTTPStatus::Waiting);
    // The comparison relies on the end states having the highest values, from Completed upwards.
    ASSERT_TRUE(ui.RunUntil([&] { return first.Ended() && !second.empty() &&
                                         second.back() >= DravikHTTPStatus::Completed; }));
    EXPECT_EQ(first.statuses.back(), DravikHTTPStatus::Completed);
    EXPECT_EQ(second.back(), DravikHTTPStatus::Completed);
    EXPECT_TRUE(firstEndedBeforeSecondMoved);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(DravikHTTPClientTest, AnHttpsAddressGoesToItsOwnPort)
{
    // Without a port in the address the scheme decides, 443 or 80; a port given in the address
    // wins over both.
    const std::pair<const char *, int> cases[] = {
        {"https://operator.example/boot", 443}, {"https://operator.example:8443/boot", 8443},
        {"http://operator.example/boot", 80}, {"http://operator.example:8080/boot", 8080}};
    for (const auto &[address, port] : cases)
        EXPECT_EQ(CDravikHTTPClient::PortOf(Url(address)), port) << address;

    // Beyond the port arithmetic, this fetches a body over TLS from a server whose certificate the
    // fixture's authority issued.
    testsupport::LoopbackTlsServer tls(Authority().ServerCertificate(), Authority().ServerKey());
    tls.Server().Get("/hello", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("hello", "text/plain");
    });
    tls.Start();
    Outcome outcome;
    auto body = std::make_shared<std::ostringstream>();
    Get(tls.Url("/hello"), outcome, body);
    ASSERT_TRUE(ui.RunUntil([&] { return outcome.Ended(); }));
    EXPECT_EQ(outcome.statuses.back(), DravikHTTPStatus::Completed);
    EXPECT_EQ(body->str(), "hello");
}

TEST_F(DravikHTTPClientTest, AnUntrustedAuthorityFailsOnceWithoutASecondTry)
{
    testsupport::LoopbackTlsServer tls(Authority().SelfSignedCertificate(), Authority().SelfSignedKey());
    // Atomic because the handler counts on a server thread while the test reads it on this one.
    std::atomic<int> served{0};
    tls.Server().Get("/hello", [&](const httplib::Request &, httplib::Response &response) {
        ++served;
        response.set_content("hello", "text/plain");
    });
    tls.Start();
    Outcome outcome;
    Get(tls.Url("/hello"), outcome, std::make_shared<std::ostringstream>());
    ASSERT_TRUE(ui.RunUntil([&] { return outcome.Ended(); }));
    EXPECT_EQ(outcome.statuses.back(), DravikHTTPStatus::Failed);
    // Counts every Failed status: a second attempt that also failed would make it two, and one
    // that skipped the certificate check would show up in served.
    int failures = 0;
    for (DravikHTTPStatus::Value status : outcome.statuses)
        failures += status == DravikHTTPStatus::Failed;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(served.load(), 0);
    // A failed request must leave the client's list as well, or it would hold up later requests to
    // the same server.
    EXPECT_EQ(client->GetRequestCount(), 0u);
}

} // namespace
