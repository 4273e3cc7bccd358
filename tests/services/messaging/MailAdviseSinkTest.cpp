#include "services/messaging/MailAdviseSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CThreadDispatcher.h"
#include "tests/services/messaging/MailTestStore.h"

namespace {

using namespace Trelin::database;
using mailtest::At;

struct Heard {
    void Created(const MessageID &, const MessageID &) { ++created; }
    int created = 0;
};

class MailAdviseSinkTest : public mailtest::MailStoreTest {
protected:
    // The session and the SMS store's id, for a sink to listen to.
    void OpenSmsStore()
    {
        std::string error;
        session = platform::pim::MessageSession::Logon(error);
        ASSERT_TRUE(session) << error;
        std::vector<platform::pim::PropRow> stores;
        ASSERT_EQ(session->GetStoresTable({platform::pim::PR_DISPLAY_NAME_W, platform::pim::PR_ENTRYID}, stores), 0);
        for (const auto &row : stores)
            if (row.size() == 2 && row[0].value.text == u"SMS")
                store = row[1].value.bytes;
        ASSERT_FALSE(store.empty());
    }

    std::shared_ptr<platform::pim::MessageSession> session;
    platform::pim::EntryId store;
};

TEST_F(MailAdviseSinkTest, ANotificationReachesTheUiThreadAsOneEvent)
{
    ASSERT_NO_FATAL_FAILURE(OpenSmsStore());
    boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
    ASSERT_TRUE(sink->Advise(session, store, platform::pim::fnevObjectCreated));
    Heard heard;
    sink->ObjectCreated.Connect(&heard, &Heard::Created);

    Sms(u"+1111", u"hello", At(1, 9, 0));
    EXPECT_TRUE(ui.RunUntil([&] { return heard.created == 1; }));
    sink->ObjectCreated.Disconnect(&heard, &Heard::Created);
}

// A sink may go while its notifications wait on the dispatcher it posted to, and
// while another dispatcher (or none) is the registered one: what waits is dropped
// from the dispatcher it was posted to, not looked for on the one found then. (A
// notification run on the gone sink is a use after free: the sanitizer build
// stops there.)
TEST_F(MailAdviseSinkTest, WhatIsQueuedIsDroppedWhereItWasPostedWhenTheSinkGoes)
{
    ASSERT_NO_FATAL_FAILURE(OpenSmsStore());
    Heard heard;
    {
        boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
        ASSERT_TRUE(sink->Advise(session, store, platform::pim::fnevObjectCreated));
        sink->ObjectCreated.Connect(&heard, &Heard::Created);
        const std::size_t seen = ui.Wakes();
        Sms(u"+1111", u"hello", At(1, 9, 0));
        ASSERT_TRUE(ui.WaitForPostAfter(seen)) << "the notification was posted";

        CThreadDispatcher::Unregister();
        sink.reset();
    }
    CThreadDispatcher::Register(&ui.Get());
    ASSERT_EQ(CThreadDispatcher::Find(), &ui.Get());
    ui.Get().ProcessAll();
    EXPECT_EQ(heard.created, 0) << "a gone sink's notification ran";
}

} // namespace
