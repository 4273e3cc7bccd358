// What the phone's composer does on Send: the message waits in the store's
// outgoing folder, submitted, addressed and with its text; what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

#include "platform/clock/Clock.h"
#include "platform/clock/LocalTime.h"
#include "platform/pim/MessageCompose.h"
#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageNetwork.h"
#include "platform/pim/MessageStore.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace platform::pim;

namespace {

// Composes messages against a device root seeded with one SMS and one Mail store, then checks the
// result from outside the composer: through a new session that reads the outgoing folder, and
// through the store's event log. SetUp freezes the clocks before a test sends. TearDown has to
// release them before it waits for the network, because a frozen clock would hold the messages in
// outgoing. Refused messages are checked by their error text and by the absence of submitted
// events.
class MessageComposeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed has to be in place before the first logon, which comes with the first send.
        // Each line gives a store's name and its transport, with a dash for a store that has none.
        std::ofstream(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc)
            << "store\tSMS\t-\nstore\tMail\tSMTP\n";
        // The clocks stand still, so what was sent stays in outgoing for the test
        // to read however slowly it runs.
        platform::clock::SetFake(true);
        platform::clock::SetFakeLocalTime(platform::clock::SystemTime{2026, 3, 2, 10, 9, 30, 0, 0});
    }
    void TearDown() override
    {
        platform::clock::SetFakeLocalTime(std::nullopt);
        platform::clock::SetFake(false);
        // This wait runs while root still exists, since members are destroyed after TearDown, so
        // no delivery is left pending for the next test.
        EXPECT_TRUE(MessageNetwork::Instance().WaitUntilDelivered(std::chrono::seconds(10)));
    }

    // Subjects, first recipients and plain bodies of the store's outgoing folder.
    using Row = std::tuple<std::u16string, std::u16string, std::string>;
    // Finds the store by display name, asks it for its outgoing folder and pages through that
    // folder's table. It logs on anew, so it sees what was stored and nothing held by the
    // composer.
    std::vector<Row> Outgoing(const std::u16string &name)
    {
        std::string error;
        auto session = MessageSession::Logon(error);
        EXPECT_TRUE(session) << error;
        std::vector<PropRow> stores;
        EXPECT_EQ(session->GetStoresTable({PR_DISPLAY_NAME_W, PR_ENTRYID}, stores), S_OK_);
        EntryId store;
        for (const PropRow &row : stores)
            if (row[0].value.text == name)
                store = row[1].value.bytes;
        PropRow props;
        EXPECT_EQ(session->GetStoreProps(store, {PR_OUTGOING_FOLDER_ENTRYID}, props), S_OK_);
        std::unique_ptr<ContentsTable> table;
        EXPECT_EQ(session->GetContentsTable(props[0].value.bytes, table), S_OK_);
        EXPECT_EQ(table->SetColumns({PR_ENTRYID, PR_SUBJECT_W}), S_OK_);
        std::vector<Row> out;
        std::vector<PropRow> rows;
        while (table->QueryRows(10, rows) == S_OK_ && !rows.empty()) {
            for (const PropRow &row : rows) {
                std::vector<PropRow> recipients;
                session->GetRecipients(row[0].value.bytes, recipients);
                std::u16string to;
                // Both arms yield a temporary row that lives as long as the loop, so a message
                // without recipients simply leaves the address empty.
                for (const PropValue &v : recipients.empty() ? PropRow{} : recipients[0])
                    if (v.tag == PR_EMAIL_ADDRESS_W)
                        to = v.value.text;
                std::string body;
                // The result is not checked on purpose of the comparison: a message without a
                // plain body shows up in the row as an empty text.
                session->ReadBody(row[0].value.bytes, PR_BODY_A, body);
                out.emplace_back(row[1].value.text, to, body);
            }
        }
        return out;
    }

    ContentDeviceRoot root;
};

TEST_F(MessageComposeTest, SendSubmitsTheMessageFromTheOutgoingFolder)
{
    std::string error;
    ASSERT_TRUE(SendComposedMessage({u"SMS", u"+351 912 345 678", u"ignored", u"On my way"}, error)) << error;
    ASSERT_TRUE(SendComposedMessage({u"Mail", u"ann@example.org", u"Minutes", u"Attached."}, error)) << error;
    ASSERT_TRUE(SendComposedMessage({u"Mail", u"bo@example.org", u"", u"No subject given"}, error)) << error;
    EXPECT_EQ(Outgoing(u"SMS"), (std::vector<Row>{{u"On my way", u"+351 912 345 678", ""}}))
        << "a text message's text is its subject";
    const auto mail = Outgoing(u"Mail");
    // Searched for rather than compared as a list, so the test does not depend on the order of the
    // two mails.
    EXPECT_NE(std::find(mail.begin(), mail.end(), Row{u"Minutes", u"ann@example.org", "Attached."}), mail.end())
        << "an e-mail with a subject keeps its text as its body";
    EXPECT_NE(std::find(mail.begin(), mail.end(), Row{u"No subject given", u"bo@example.org", ""}), mail.end());
    int submitted = 0;
    for (const StoreEvent &e : ReadStoreEvents())
        submitted += e.kind == "submitted";
    EXPECT_EQ(submitted, 3);
}

TEST_F(MessageComposeTest, RefusesWhatCannotBeSent)
{
    // Each case has a single fault: the first names a real store but no address, the second an
    // address but an unknown store.
    struct Case {
        ComposedMessage message;
        const char *error;
    } cases[] = {
        {{u"SMS", u"", u"", u"text"}, "no address to send to"},
        {{u"No such store", u"+1", u"", u"text"}, "no message store named No such store"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(SendComposedMessage(c.message, error));
        EXPECT_EQ(error, c.error);
    }
    for (const StoreEvent &e : ReadStoreEvents())
        EXPECT_NE(e.kind, "submitted");
}

} // namespace
