/*
 * Drives the asynchronous HTTP calls of platform::net against servers on the loopback address. The
 * fixture opens a session and a connection; a test opens and sends a request on them, is told that
 * it is pending, and waits for the completion report before it touches headers or body. Reports
 * arrive through one callback into a queue shared by the whole process, from which tests pick by
 * handle and status. A read either answers at once or pends, and then its buffer may be used only
 * after another completion report. Tests that need special bytes, stalls or TLS start a server of
 * their own.
 */
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/net/Internet.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackListener.h"

namespace net = platform::net;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackListener;

namespace {

// The information is kept as raw bytes whose meaning depends on the status: an InternetAsyncResult
// for a completed request, UTF-16 text for a redirect.
struct Report {
    net::HINTERNET handle;
    std::uint32_t status;
    std::string information;
};

// What the transfer thread reported, in order, waited for with a deadline.
class Reports {
public:
    // The callback is a plain function and ignores its context argument, so it finds its object
    // here. The queue therefore outlives each test, and tests tell their reports apart by handle.
    static Reports &Get()
    {
        static Reports reports;
        return reports;
    }
    static void Callback(net::HINTERNET handle, std::uintptr_t, std::uint32_t status, const void *information,
                         std::uint32_t length)
    {
        Reports &self = Get();
        std::lock_guard lock(self.m_mutex);
        // Copied, so that a test can look at the bytes long after the callback has returned. Null
        // information is stored as an empty string, whatever length came with it.
        self.m_reports.push_back({handle, status, std::string(static_cast<const char *>(information),
                                                              information ? length : 0)});
        // Wakes every waiter, since the callback can't know which handle and status is being
        // waited for.
        self.m_changed.notify_all();
    }
    // The next report of the status for the handle; false after the deadline.
    bool Next(net::HINTERNET handle, std::uint32_t status, Report *out = nullptr)
    {
        std::unique_lock lock(m_mutex);
        // Fixed once, before the loop: reports for other handles wake the wait but do not lengthen
        // it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // The whole queue is searched before any wait, so a report that came before the call
            // is found too.
            for (auto it = m_reports.begin(); it != m_reports.end(); ++it) {
                if (it->handle == handle && it->status == status) {
                    if (out)
                        *out = *it;
                    // Drops the match and everything older, reports of other handles included.
                    // With A complete, B complete, A closing in the queue, asking for A closing
                    // removes all three, and a later wait for B complete would time out. Ask for
                    // reports in the order in which they are expected.
                    m_reports.erase(m_reports.begin(), it + 1);
                    return true;
                }
            }
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
                return false;
        }
    }
    // Counts without removing, and so sees only what no call of Next has dropped yet.
    std::size_t CountFor(net::HINTERNET handle)
    {
        std::lock_guard lock(m_mutex);
        std::size_t count = 0;
        for (const Report &report : m_reports)
            count += report.handle == handle;
        return count;
    }

private:
    // Guards m_reports, which the callback fills while a test searches it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // In order of arrival, which Next relies on when it drops the older ones.
    std::deque<Report> m_reports;
};

// Built anew for each test, so servers, sessions and connections are not shared between tests; the
// queue in Reports is.
class InternetTest : public ::testing::Test {
protected:
    InternetTest()
    {
        // Comes first because the connection below needs the port the server got.
        server.Start();
        session = net::InternetOpen(u"test agent", net::INTERNET_OPEN_TYPE_DIRECT, u"", u"", net::INTERNET_FLAG_ASYNC);
        // No test sets a callback on a connection or request: all their reports come through this
        // one on the session.
        net::InternetSetStatusCallback(session, &Reports::Callback);
        const std::uint16_t port = static_cast<std::uint16_t>(server.Port());
        connection = net::InternetConnect(session, u"127.0.0.1", port, u"", u"", net::INTERNET_SERVICE_HTTP, 0, 0);
    }
    // Closes the connection before the session it was opened on. The server is a member and goes
    // only after this body has run.
    ~InternetTest() override
    {
        net::InternetCloseHandle(connection);
        net::InternetCloseHandle(session);
    }

    // Opens and sends a GET on the fixture's connection without waiting for the answer. The caller
    // waits for the completion report and closes the handle.
    net::HINTERNET Send(const char16_t *path)
    {
        net::HINTERNET request = net::HttpOpenRequest(connection, u"GET", path, u"", u"", nullptr, 0, 1);
        EXPECT_NE(request, nullptr);
        // False is the expected answer in an asynchronous session; the pending error tells it
        // apart from a real failure.
        EXPECT_FALSE(net::HttpSendRequest(request, u"", nullptr, 0));
        EXPECT_EQ(net::GetLastError(), net::ERROR_IO_PENDING);
        return request;
    }

    LoopbackHttpServer server;
    net::HINTERNET session = nullptr;
    net::HINTERNET connection = nullptr;
};

// Reads a body through both ways a read can end, at once or by a later report, and checks that the
// pieces join without loss.
TEST_F(InternetTest, ReadsAnswerAtOnceWhileBytesWaitAndCompleteLaterOtherwise)
{
    net::HINTERNET request = Send(u"/raw/100000");
    Report complete;
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE, &complete));
    net::InternetAsyncResult result;
    // Copied out, as the report holds plain bytes and not an object of this type.
    std::memcpy(&result, complete.information.data(), sizeof result);
    EXPECT_EQ(result.error, 0u);

    // Far smaller than the body: 100000 / 576 means at least 174 reads, which gives both ways of
    // ending a chance to occur.
    char buffer[576];
    std::string body;
    // The bound turns a body that never ends into a failed comparison instead of a hang.
    for (int rounds = 0; rounds < 100000; ++rounds) {
        // Set up again each round, because the call replaces the room in bufferLength with the
        // number of bytes it delivered.
        net::InternetBuffers read{40, buffer, sizeof buffer, nullptr};
        // True means that the answer is already in the buffer; true with a length of zero is the
        // end of the body.
        if (net::InternetReadFileEx(request, &read, net::IRF_ASYNC, 1)) {
            if (read.bufferLength == 0)
                break;
            body.append(buffer, read.bufferLength);
            continue;
        }
        // Now the read is under way: buffer and read must stay in place until the completion
        // report, and only then does bufferLength hold the count.
        ASSERT_EQ(net::GetLastError(), net::ERROR_IO_PENDING);
        ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
        if (read.bufferLength == 0)
            break;
        body.append(buffer, read.bufferLength);
    }
    EXPECT_EQ(body, LoopbackHttpServer::Pattern(100000));
    EXPECT_TRUE(net::InternetCloseHandle(request));
    EXPECT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_HANDLE_CLOSING));
}

// One read at a time: a second one while the first waits is refused. The answer
// comes a byte a second, so the first read surely waits when the second is asked
// (over a fast answer the first may already be done by then).
TEST_F(InternetTest, ASecondReadWhileOneWaitsIsRefused)
{
    net::HINTERNET request = Send(u"/drip/1000");
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    char buffer[64];
    net::InternetBuffers read{40, buffer, sizeof buffer, nullptr};
    ASSERT_FALSE(net::InternetReadFileEx(request, &read, net::IRF_ASYNC, 1));
    ASSERT_EQ(net::GetLastError(), net::ERROR_IO_PENDING);
    // A buffer of its own, so that the refused read has no part in what the first one delivers.
    char spare[64];
    net::InternetBuffers other{40, spare, sizeof spare, nullptr};
    EXPECT_FALSE(net::InternetReadFileEx(request, &other, net::IRF_ASYNC, 1));
    EXPECT_EQ(net::GetLastError(), net::ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // The refusal leaves the waiting read alone: it still completes, with its own data.
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    // A read completes with what has arrived, here one byte, and does not wait until all 64 are
    // filled.
    EXPECT_EQ(std::string(buffer, read.bufferLength), "d");
    EXPECT_TRUE(net::InternetCloseHandle(request));
    EXPECT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_HANDLE_CLOSING));
}

TEST_F(InternetTest, HeaderQueriesSayHowMuchRoomTheyNeed)
{
    net::HINTERNET request = Send(u"/raw/10");
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    // Four bytes, too few for the value. Lengths are passed in bytes, not in characters.
    char16_t small[2];
    std::uint32_t length = sizeof small;
    std::uint32_t index = 0;
    EXPECT_FALSE(net::HttpQueryInfo(request, net::HTTP_QUERY_CONTENT_TYPE, small, &length, &index));
    EXPECT_EQ(net::GetLastError(), net::ERROR_INSUFFICIENT_BUFFER);
    // A refused query gives the room it needs, terminator included: (24 + 1) * 2 = 50 bytes.
    EXPECT_EQ(length, (std::u16string(u"application/octet-stream").size() + 1) * 2);
    char16_t big[64];
    // Has to be set again, since the refused call left the needed size in it.
    length = sizeof big;
    ASSERT_TRUE(net::HttpQueryInfo(request, net::HTTP_QUERY_CONTENT_TYPE, big, &length, &index));
    // On success the length leaves out the terminator: 48 bytes, 24 characters.
    EXPECT_EQ(std::u16string(big, length / 2), u"application/octet-stream");
    // Both are in-out values, so they are reset before another field is asked for.
    length = sizeof big;
    index = 0;
    EXPECT_FALSE(net::HttpQueryInfo(request, net::HTTP_QUERY_ETAG, big, &length, &index));
    EXPECT_EQ(net::GetLastError(), net::ERROR_HTTP_HEADER_NOT_FOUND);
    net::InternetCloseHandle(request);
}

// The values come as the server sent them: the first field of a name, without the
// white space around it, a folded field joined, UTF-8 where it is valid, else Latin-1.
TEST_F(InternetTest, HeaderQueriesAnswerTheFirstFieldOfTheirName)
{
    // A bare listener, because the test needs exact control over the header bytes: folding, odd
    // spacing and invalid UTF-8.
    LoopbackListener raw;
    std::thread peer([&raw] {
        if (!raw.Accept())
            return;
        // Takes in the whole request head before answering.
        raw.ReadUntil("\r\n\r\n");
        // The continuation line of Content-Range joins with a single space. The ETag bytes C3 A9
        // are valid UTF-8 for U+00E9; the lone E9 in Content-Description is not, and read as
        // Latin-1 it gives the same character.
        raw.Write("HTTP/1.1 206 Partial Content\r\n"
                  "content-type: text/xml\r\n"
                  "Set-Cookie: a=1\r\n"
                  "Set-Cookie: b=2\r\n"
                  "Content-Length:  4 \r\n"
                  "Content-Range: bytes 0-3\r\n"
                  "  /10\r\n"
                  "ETag: \"caf\xC3\xA9\"\r\n"
                  "Content-Description: caf\xE9\r\n"
                  "Connection: close\r\n"
                  "\r\n"
                  "abcd");
        raw.ReadUntil("never sent"); // until the client goes
    });
    net::HINTERNET rawConnection = net::InternetConnect(session, u"127.0.0.1", raw.Port(), u"", u"",
                                                        net::INTERNET_SERVICE_HTTP, 0, 0);
    net::HINTERNET request = net::HttpOpenRequest(rawConnection, u"GET", u"/", u"", u"", nullptr, 0, 1);
    EXPECT_FALSE(net::HttpSendRequest(request, u"", nullptr, 0));
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));

    // A null text means that the query must fail: one header was not sent, and 999 is a level that
    // has no field.
    const std::pair<std::uint32_t, const char16_t *> expected[] = {
        {net::HTTP_QUERY_STATUS_CODE, u"206"},          {net::HTTP_QUERY_CONTENT_TYPE, u"text/xml"},
        {net::HTTP_QUERY_SET_COOKIE, u"a=1"},           {net::HTTP_QUERY_CONTENT_LENGTH, u"4"},
        {net::HTTP_QUERY_CONTENT_RANGE, u"bytes 0-3 /10"}, {net::HTTP_QUERY_ETAG, u"\"caf\u00E9\""},
        {net::HTTP_QUERY_CONTENT_DESCRIPTION, u"caf\u00E9"},
        {net::HTTP_QUERY_LAST_MODIFIED, nullptr},       {999, nullptr},
    };
    for (const auto &[level, text] : expected) {
        char16_t buffer[128];
        std::uint32_t length = sizeof buffer;
        // Zero asks for the first field of the name, hence a=1 and not b=2 for the cookie.
        std::uint32_t index = 0;
        const bool found = net::HttpQueryInfo(request, level, buffer, &length, &index);
        EXPECT_EQ(found, text != nullptr) << level;
        // Testing text as well keeps a header that was found unexpectedly from being compared with
        // a null pointer.
        if (found && text) {
            EXPECT_EQ(std::u16string(buffer, length / 2), text) << level;
        }
    }
    // Closed before the join: the peer's last read ends only when the client goes, so joining
    // first would leave each side waiting for the other.
    net::InternetCloseHandle(request);
    net::InternetCloseHandle(rawConnection);
    // The server thread reads until the client has gone ("Connection: close"); the
    // peer's socket is closed only after it, not under its read.
    peer.join();
    raw.ClosePeer();
}

TEST_F(InternetTest, AClosedRequestReportsNothingMore)
{
    // At about 25 KB a second this body takes some 8 seconds, so the transfer is still running
    // when the request is closed.
    net::HINTERNET request = Send(u"/slow/200000");
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    ASSERT_TRUE(net::InternetCloseHandle(request));
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_HANDLE_CLOSING));
    // A later request on the same server runs; the closed one stays silent meanwhile.
    net::HINTERNET later = Send(u"/raw/10");
    ASSERT_TRUE(Reports::Get().Next(later, net::INTERNET_STATUS_REQUEST_COMPLETE));
    EXPECT_EQ(Reports::Get().CountFor(request), 0u);
    // The handle is gone for good: closing it again fails even though another request has been
    // opened since.
    EXPECT_FALSE(net::InternetCloseHandle(request));
    EXPECT_EQ(net::GetLastError(), net::ERROR_INVALID_HANDLE);
    net::InternetCloseHandle(later);
}

TEST_F(InternetTest, ARedirectIsReportedWithItsAddress)
{
    net::HINTERNET request = Send(u"/redirect/1");
    Report redirect;
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REDIRECT, &redirect));
    // The address comes as UTF-16 with its terminator, so an address of 20 characters arrives as
    // 42 bytes, and 42 / 2 - 1 = 20.
    const std::u16string address(reinterpret_cast<const char16_t *>(redirect.information.data()),
                                 redirect.information.size() / 2 - 1);
    EXPECT_EQ(address, server.Url16("/raw/64"));
    // The redirect is followed without help: the same handle reports completion afterwards.
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    net::InternetCloseHandle(request);
}

TEST_F(InternetTest, AStalledServerTimesOutWithTheReceiveTimeout)
{
    server.Stop();
    LoopbackHttpServer stalled;
    stalled.Set("/stall", [](const httplib::Request &, httplib::Response &response) {
        // The provider is called again for each piece. At offset 0 it sends one byte; the next
        // call sleeps for 1500 ms, five times the receive time-out set below, before it ends the
        // body.
        response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink &sink) {
            if (offset == 0)
                return sink.write("x", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            sink.done();
            return true;
        });
    });
    stalled.Start();
    net::HINTERNET connect = net::InternetConnect(session, u"127.0.0.1", static_cast<std::uint16_t>(stalled.Port()),
                                                  u"", u"", net::INTERNET_SERVICE_HTTP, 0, 0);
    net::HINTERNET request = net::HttpOpenRequest(connect, u"GET", u"/stall", u"", u"", nullptr, 0, 1);
    // Set on the request before it is sent, so that it governs the whole transfer.
    ASSERT_TRUE(net::InternetSetOption(request, net::INTERNET_OPTION_RECEIVE_TIMEOUT, 300));
    std::uint32_t timeout = 0;
    ASSERT_TRUE(net::InternetQueryOption(request, net::INTERNET_OPTION_RECEIVE_TIMEOUT, timeout));
    EXPECT_EQ(timeout, 300u);
    // An option number the library doesn't know is refused rather than ignored.
    EXPECT_FALSE(net::InternetSetOption(request, 12345, 1));
    EXPECT_FALSE(net::HttpSendRequest(request, u"", nullptr, 0));
    // The headers do arrive, so the request itself completes; the time-out strikes later, in the
    // body.
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    // The body stalls after its first byte: the connection goes with a time-out.
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_CONNECTION_CLOSED));
    char buffer[16];
    net::InternetBuffers read{40, buffer, sizeof buffer, nullptr};
    // The byte that came before the stall may still be read first, and the error belongs to the
    // read that fails after it. The length is restored each time, since a read overwrites it. With
    // the connection already closed, no read is expected to pend here.
    while (net::InternetReadFileEx(request, &read, net::IRF_ASYNC, 1) && read.bufferLength > 0)
        read.bufferLength = sizeof buffer;
    EXPECT_EQ(net::GetLastError(), net::ERROR_INTERNET_TIMEOUT);
    net::InternetCloseHandle(request);
    net::InternetCloseHandle(connect);
}

TEST_F(InternetTest, ATransferEndsAtItsDeadlineOrBelowItsRateFloor)
{
    // The limits are an overall deadline, a rate floor and the window over which the rate is
    // measured; a floor of 0 switches the rate check off. The slow body of 20000 bytes takes about
    // 0.8 seconds, well inside its deadline.
    struct Case {
        const char16_t *path;
        net::TransferLimits limits;
        bool cut;
    };
    // A drip of ten bytes a second never leaves the receive time-out's reach.
    const Case cases[] = {
        {u"/drip/100", {700, 0, 30000}, true},       // the overall deadline
        {u"/drip/100", {60000, 1000, 300}, true},    // below the floor for a window
        {u"/slow/20000", {60000, 1000, 300}, false}, // 25 KB a second is above it
        {u"/raw/100", {700, 0, 30000}, false},
    };
    for (const Case &c : cases) {
        // Narrowed character by character, which is fine for these ASCII paths; the failure
        // messages need a narrow string.
        const std::string path(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        net::HINTERNET request = net::HttpOpenRequest(connection, u"GET", c.path, u"", u"", nullptr, 0, 1);
        // The limits belong to a single request and are set before it is sent.
        ASSERT_TRUE(net::SetTransferLimits(request, c.limits)) << path;
        // Taken before sending, so the time measured below covers the whole transfer.
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_FALSE(net::HttpSendRequest(request, u"", nullptr, 0));
        Report complete;
        ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE, &complete)) << path;
        net::InternetAsyncResult result;
        std::memcpy(&result, complete.information.data(), sizeof result);
        // Completion stands for the headers only, so even a transfer that is cut later reports no
        // error here.
        EXPECT_EQ(result.error, 0u) << path << ": the headers came in time";
        if (c.cut) {
            ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_CONNECTION_CLOSED)) << path;
            // Tighter than the ten seconds Next allows. It also shows that the rate floor did the
            // cutting in the second case, whose deadline of 60000 is far off.
            EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(8)) << path;
        }
        char buffer[4096];
        std::string body;
        std::uint32_t error = 0;
        // Ends with error at 0 when the body is complete, or with the code of the read that
        // failed.
        for (;;) {
            net::InternetBuffers read{40, buffer, sizeof buffer, nullptr};
            if (net::InternetReadFileEx(request, &read, net::IRF_ASYNC, 1)) {
                if (read.bufferLength == 0)
                    break;
                body.append(buffer, read.bufferLength);
                continue;
            }
            error = net::GetLastError();
            if (error != net::ERROR_IO_PENDING)
                break;
            // Pending is not a failure: cleared, so that a body which ends after a pending read
            // still counts as complete.
            error = 0;
            ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE)) << path;
            if (read.bufferLength == 0)
                break;
            body.append(buffer, read.bufferLength);
        }
        if (c.cut) {
            EXPECT_EQ(error, net::ERROR_INTERNET_TIMEOUT) << path;
        } else {
            EXPECT_EQ(error, 0u) << path;
            // Comparing the whole body shows that limits which are not reached leave the data
            // untouched.
            EXPECT_EQ(body, LoopbackHttpServer::Pattern(path == "/raw/100" ? 100 : 20000)) << path;
        }
        net::InternetCloseHandle(request);
    }
}

TEST_F(InternetTest, TransferLimitsWithoutADeadlineOrWindowAreRefused)
{
    net::HINTERNET request = net::HttpOpenRequest(connection, u"GET", u"/raw/10", u"", u"", nullptr, 0, 1);
    // The first has no deadline; the second has a rate floor of 10 but no window to measure it
    // over.
    for (const net::TransferLimits limits : {net::TransferLimits{0, 0, 30000}, net::TransferLimits{1000, 10, 0}}) {
        EXPECT_FALSE(net::SetTransferLimits(request, limits));
        EXPECT_EQ(net::GetLastError(), net::ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(net::SetTransferLimits(request, {1000, 0, 0})) << "no floor needs no window";
    net::InternetCloseHandle(request);
    // These empty limits would be refused as well, yet the error names the handle: it is checked
    // before the values.
    EXPECT_FALSE(net::SetTransferLimits(request, {}));
    EXPECT_EQ(net::GetLastError(), net::ERROR_INVALID_HANDLE);
}

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
struct TestCertificate {
    // Both members hold paths, not contents. The files exist from construction until the object is
    // destroyed.
    std::string certificate;
    std::string key;

    TestCertificate()
    {
        const std::string folder = std::filesystem::temp_directory_path().string();
        // The process id keeps test programs that run at the same time from overwriting each
        // other's files.
        certificate = folder + "/trelin-test-cert-" + std::to_string(getpid()) + ".pem";
        key = folder + "/trelin-test-key-" + std::to_string(getpid()) + ".pem";
        EVP_PKEY *pkey = EVP_EC_gen("P-256");
        X509 *x509 = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Valid from an hour ago until an hour from now, which leaves room for small differences
        // between clocks.
        X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, pkey);
        // Points into the certificate: the entry added below changes the certificate itself, and
        // the name must not be freed.
        X509_NAME *name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate requires.
        X509_set_issuer_name(x509, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The certificate stands as both issuer and subject in the context from which the
        // extensions are built.
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        // The client connects by IP address, and this entry is what such a host is matched
        // against.
        X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
        // X509_add_ext adds a copy, which is why the extension is freed right after.
        X509_add_ext(x509, san, -1);
        X509_EXTENSION_free(san);
        // Marks the certificate as an authority, so that it can vouch for itself once it is
        // trusted.
        X509_EXTENSION *ca = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, "critical,CA:TRUE");
        X509_add_ext(x509, ca, -1);
        X509_EXTENSION_free(ca);
        // Comes after all fields and extensions, because the signature covers them; a later change
        // would make it invalid.
        X509_sign(x509, pkey, EVP_sha256());
        FILE *out = std::fopen(certificate.c_str(), "w");
        PEM_write_X509(out, x509);
        std::fclose(out);
        out = std::fopen(key.c_str(), "w");
        // No cipher is given, so the key is written unencrypted and the server can load it without
        // a passphrase.
        PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        X509_free(x509);
        EVP_PKEY_free(pkey);
    }
    ~TestCertificate()
    {
        std::remove(certificate.c_str());
        std::remove(key.c_str());
    }
};

TEST_F(InternetTest, TlsPeersAreVerifiedAgainstTheTrustedAuthorities)
{
    // Declared before the server, and so destroyed after it: the files last as long as the server
    // does.
    TestCertificate certificate;
    httplib::SSLServer tls(certificate.certificate.c_str(), certificate.key.c_str());
    // Counts the requests that reach the handler; atomic because the handler runs on a thread of
    // the server.
    std::atomic<int> served{0};
    tls.Get("/hello", [&](const httplib::Request &, httplib::Response &response) {
        ++served;
        response.set_content("hello over tls", "text/plain");
    });
    // One request per connection, so the second fetch can't reuse an earlier one and has to go
    // through a new handshake.
    tls.set_keep_alive_max_count(1);
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // The port is bound already, but the other thread may not be listening yet; fetching starts
    // only when it is.
    testsupport::WaitUntilListening(tls);


    // Makes one complete request and returns the error from its completion report, 0 meaning that
    // the peer was accepted and answered.
    auto fetch = [&]() -> std::uint32_t {
        net::HINTERNET connect = net::InternetConnect(session, u"127.0.0.1", static_cast<std::uint16_t>(port), u"",
                                                      u"", net::INTERNET_SERVICE_HTTP, 0, 0);
        net::HINTERNET request = net::HttpOpenRequest(connect, u"GET", u"/hello", u"", u"", nullptr,
                                                      net::INTERNET_FLAG_SECURE, 1);
        // Asking to ignore certificate problems changes nothing.
        net::InternetSetOption(request, net::INTERNET_OPTION_SECURITY_FLAGS, 0x3380);
        net::HttpSendRequest(request, u"", nullptr, 0);
        Report complete;
        EXPECT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE, &complete));
        net::InternetAsyncResult result{};
        if (complete.information.size() >= sizeof result)
            std::memcpy(&result, complete.information.data(), sizeof result);
        net::InternetCloseHandle(request);
        net::InternetCloseHandle(connect);
        return result.error;
    };
    EXPECT_EQ(fetch(), net::ERROR_INTERNET_INVALID_CA);
    // The refusal comes during the handshake, before the request is sent, so the handler never
    // ran.
    EXPECT_EQ(served.load(), 0);
    // Takes the path of the PEM file and no session handle, so the setting is not tied to the
    // fixture's session.
    net::SetTrustedAuthorities(certificate.certificate);
    EXPECT_EQ(fetch(), 0u);
    net::SetTrustedAuthorities("");
    // Two fetches, one served: only the one made while the certificate was trusted.
    EXPECT_EQ(served.load(), 1);
    // listen_after_bind returns only once the server is stopped, so the join has to come second.
    tls.stop();
    thread.join();
}

TEST_F(InternetTest, AddressesAndHeadersThatCouldChangeTheRequestAreRefused)
{
    // A host must be a bare name: neither a path nor user information before an @ may come along
    // with it.
    EXPECT_EQ(net::InternetConnect(session, u"evil.example/path", 80, u"", u"", net::INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(net::InternetConnect(session, u"a@b", 80, u"", u"", net::INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    // A space would end the address early in the request line.
    EXPECT_EQ(net::HttpOpenRequest(connection, u"GET", u"/a b", u"", u"", nullptr, 0, 1), nullptr);
    EXPECT_EQ(net::HttpOpenRequest(connection, u"DELETE", u"/", u"", u"", nullptr, 0, 1), nullptr);
    net::HINTERNET request = net::HttpOpenRequest(connection, u"GET", u"/headers", u"", u"", nullptr, 0, 1);
    // Host follows from the connection and can't be set by hand.
    EXPECT_FALSE(net::HttpAddRequestHeaders(request, u"Host: elsewhere\r\n", net::HTTP_ADDREQ_FLAG_ADD));
    // The line break inside the value would begin a second header, so the whole call is refused.
    EXPECT_FALSE(net::HttpAddRequestHeaders(request, u"X-A: b\nInjected: c\r\n", net::HTTP_ADDREQ_FLAG_ADD));
    EXPECT_TRUE(net::HttpAddRequestHeaders(request, u"X-Test: one\r\n", net::HTTP_ADDREQ_FLAG_ADD));
    // Header names match without regard to case, so this replaces X-Test rather than adding a
    // second field beside it.
    EXPECT_TRUE(net::HttpAddRequestHeaders(request, u"x-test: two\r\n",
                                           net::HTTP_ADDREQ_FLAG_ADD | net::HTTP_ADDREQ_FLAG_REPLACE));
    EXPECT_FALSE(net::HttpSendRequest(request, u"", nullptr, 0));
    ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
    char buffer[4096];
    std::string body;
    for (;;) {
        net::InternetBuffers read{40, buffer, sizeof buffer, nullptr};
        if (net::InternetReadFileEx(request, &read, 1, 1)) {
            if (read.bufferLength == 0)
                break;
            body.append(buffer, read.bufferLength);
        } else {
            // The read pends: the buffer is filled only when this report has come.
            ASSERT_TRUE(Reports::Get().Next(request, net::INTERNET_STATUS_REQUEST_COMPLETE));
            if (read.bufferLength == 0)
                break;
            body.append(buffer, read.bufferLength);
        }
    }
    // The body is the server's echo of the headers it received, so it shows what was really sent:
    // the replaced value alone, and nothing of the refused ones.
    EXPECT_NE(body.find("x-test: two"), std::string::npos);
    EXPECT_EQ(body.find("one"), std::string::npos);
    EXPECT_EQ(body.find("Injected"), std::string::npos);
    net::InternetCloseHandle(request);
}

} // namespace
