/*
 * Ties the process-wide HTTP client to a loopback server and gathers what a request reports into
 * an Outcome. A test submits through Get or Submit, then calls WaitEnd, which runs the UI
 * dispatcher until a final status has come in. The callbacks write into the Outcome by reference,
 * so it has to stay alive for as long as its request can still report.
 */
#pragma once
// What the HTTP client tests share: the process's client, a loopback server, and
// requests whose reported statuses and headers are recorded as they arrive.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "services/http/WinInetHTTPClient.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NetTestProgram.h"

namespace httptest {

using namespace Trelin::Services::HTTP;

struct Outcome {
    std::vector<Status::Value> statuses;
    ResponseHeaders headers;
    int headerCalls = 0;

    // Relies on the order of the status values: Completed and whatever ranks above it count as
    // final.
    bool Ended() const { return !statuses.empty() && statuses.back() >= Status::Completed; }
    Status::Value Last() const { return statuses.empty() ? Status::Queued : statuses.back(); }
    // Ended looks at the last status alone; this count also shows a request that reported its end
    // twice.
    int Finals() const
    {
        int count = 0;
        for (Status::Value status : statuses)
            count += status >= Status::Completed;
        return count;
    }
};

// trelin-device on this program's device, as another process.
inline int RunDeviceToolHere(std::vector<std::string> args)
{
    return RunDeviceTool(platform::fs::DeviceRoot(), std::move(args));
}

// Widens char by char, so the text has to be plain ASCII.
inline lodrin::WebURL Url(const std::string &text)
{
    return lodrin::WebURL(Bstrlib::BString(std::u16string(text.begin(), text.end())));
}

class HttpFixture : public ::testing::Test {
protected:
    HttpFixture() { server.Start(); }
    // This body runs before the members are destroyed, so requests are cancelled while the server
    // still exists.
    ~HttpFixture() override { client->CancelAllRequests(); }

    RequestID Submit(const HttpRequest &request, Outcome &outcome, std::shared_ptr<std::ostream> body)
    {
        return client->SubmitRequest(
            request, [&outcome](RequestID, Status::Value status) { outcome.statuses.push_back(status); },
            [&outcome](RequestID, const ResponseHeaders &headers) {
                outcome.headers = headers;
                ++outcome.headerCalls;
            },
            std::move(body), 2);
    }

    RequestID Get(const std::string &url, Outcome &outcome, std::shared_ptr<std::ostream> body)
    {
        HttpRequest request;
        request.url = Url(url);
        return Submit(request, outcome, std::move(body));
    }

    bool WaitEnd(const Outcome &outcome) { return ui.RunUntil([&] { return outcome.Ended(); }); }

    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    boost::intrusive_ptr<WinInetHTTPClient> client = WinInetHTTPClient::Instance();
    testsupport::LoopbackHttpServer server;
};

} // namespace httptest
