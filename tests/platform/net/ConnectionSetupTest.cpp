// The platform's connection set-up over a slow link: it waits for the link to come
// up, and a stop from its caller ends that wait at once.
#include <gtest/gtest.h>

#include <future>
#include <stop_token>
#include <thread>

#include "platform/net/ConnectionManager.h"
#include "platform/net/DataLink.h"
#include "tests/support/ThreadState.h"

namespace {

namespace net = platform::net;

// The data link is set through a free function and not per connection, so TearDown switches it
// back on for the tests that follow.
class SlowLinkSetupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net::SetDataLink(net::DataLink::Slow)); }
    void TearDown() override { net::SetDataLink(net::DataLink::On); }
};

TEST_F(SlowLinkSetupTest, AStopEndsTheWaitForTheLink)
{
    enum class Stop { Never, Before, While };
    struct Case {
        Stop stop;
        net::HRESULT result;
        std::uint32_t status;
    };
    // Left alone, the set-up outlasts the slow link and connects; a stop gives the same result
    // before the call as during its wait.
    const Case cases[] = {
        {Stop::Never, net::S_OK, net::CONNMGR_STATUS_CONNECTED},
        {Stop::Before, net::E_ABORT, net::CONNMGR_STATUS_CONNECTIONCANCELED},
        {Stop::While, net::E_ABORT, net::CONNMGR_STATUS_CONNECTIONCANCELED},
    };
    for (const Case &c : cases) {
        const int row = static_cast<int>(c.stop);
        std::stop_source stop;
        if (c.stop == Stop::Before)
            stop.request_stop();
        net::ConnectionInfo info;
        info.params = net::CONNMGR_PARAM_GUIDDESTNET;
        info.destination = net::IID_DestNetInternet;
        net::HCONNECTION handle = nullptr;
        std::uint32_t status = 0;
        net::HRESULT result = 0;
        // Hands over the thread's kernel id before the blocking call begins, so the test can watch
        // that thread.
        std::promise<int> started;
        std::thread setup([&] {
            started.set_value(testsupport::CurrentThreadKernelId());
            result = net::ConnMgrEstablishConnectionSync(info, handle, 60000, status, stop.get_token());
        });
        const int thread = started.get_future().get();
        if (c.stop == Stop::While) {
            // Stopping any earlier could turn this row into the Before one.
            EXPECT_TRUE(testsupport::WaitUntilBlocked(thread)) << row;
            stop.request_stop();
        }
        // The thread writes result, status and handle without a lock; only after the join may they
        // be read.
        setup.join();
        EXPECT_EQ(result, c.result) << row;
        EXPECT_EQ(status, c.status) << row;
        // A handle comes back exactly when the set-up succeeds, so a cancelled one leaves nothing
        // to release.
        EXPECT_EQ(handle != nullptr, c.result == net::S_OK) << row;
        if (handle)
            net::ConnMgrReleaseConnection(handle, 1);
    }
}

} // namespace
