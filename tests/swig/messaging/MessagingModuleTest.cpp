// The script module "messaging_svc" from Lua, over the bundled message store:
// accounts, queries with mail conditions and sort orders, messages and their
// values, conversations, sending and showing, and the errors that nil and
// wrongly typed objects and failing stores must give instead of crashes.
#include "platform/pim/MessageDevice.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs Lua chunks against the message store and compares what they return, as text, with fixed
// expectations. Each test gets a new dispatcher, device root and script state, and SetUp loads the
// module before the body starts. Run gives back an empty string when a chunk succeeds and the
// error text otherwise, while Eval turns a single expression into text. Variables pass from one
// chunk to the next as Lua globals. Changes that arrive through UI posts are waited for with
// RunUntilTrue, and effects outside the script are looked up in the store's event log.
class MessagingModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both checks are fatal: GoogleTest skips the test body when SetUp fails this way, so no
        // test runs without a dispatcher or without the module.
        ASSERT_TRUE(ui.IsRegistered());
        ASSERT_EQ(s.Require("messaging_svc"), "");
    }

    // Runs the chunk, then the UI posts until the expression is true.
    bool RunUntilTrue(const std::string &expression)
    {
        // The expression is evaluated again for each check, so it must be harmless to repeat. Any
        // text other than "true", for instance "false" or "nil", counts as not there yet.
        return ui.RunUntil([&] { return s.Eval(expression) == "true"; });
    }

    static bool HasEvent(const std::string &kind)
    {
        // Only the kind is compared. The answer says that such an event is in the log, not how
        // often it occurred, in what order or for which message.
        for (const platform::pim::StoreEvent &e : platform::pim::ReadStoreEvents())
            if (e.kind == kind)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the script state goes first, while the device
    // root and the dispatcher that its objects may use still exist.
    TestUiDispatcher ui;
    ContentDeviceRoot root;
    testsupport::CoreScriptState s;
};

TEST_F(MessagingModuleTest, ConstantsFunctionsAndClassesAreOpened)
{
    // Lua joins the four numbers into one string, so this single comparison pins the values 0, 1,
    // 2 and 3 to their names.
    EXPECT_EQ(s.Eval("MessageType_Email .. MessageType_SMS .. MessageType_MMS .. MessageType_Other"), "0123");
    struct Case {
        const char *expression, *expected;
    } cases[] = {
        {"MailMessage_GetRawAddress('Ann <ann@example.org>')", "ann@example.org"},
        {"MailMessage_GetRawAddress('plain@example.org')", "plain@example.org"},
        // Text arguments are read without a type check.
        {"MailMessage_GetRawAddress(42)", "42"},
        {"MailMessage_GetRawAddress(nil)", ""},
        {"swig_type(MailWhereCondition())", "Trelin::database::MailWhereCondition *"},
        {"swig_type(MailSortBy())", "Trelin::database::MailSortBy *"},
        {"swig_type(MessageID())", "Trelin::database::MessageID *"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.Eval(c.expression), c.expected) << c.expression;
}

TEST_F(MessagingModuleTest, AccountsListTheMailStores)
{
    // The result is stored in a global because a local would end with the chunk, and the Eval
    // calls below could not reach it.
    ASSERT_EQ(s.Run("accounts = MailAccountDatabase(nil):Select(nil, nil)"), "");
    EXPECT_EQ(s.Eval("swig_type(accounts)"), "Trelin::database::IQueryResult<Trelin::database::MailAccount > *");
    EXPECT_EQ(s.Eval("accounts:GetCount()"), "1") << "no SMS store, no ActiveSync without a partnership";
    EXPECT_EQ(s.Eval("accounts:GetItem(0):GetAccountName()"), "Mail");
    EXPECT_EQ(s.Eval("accounts:GetItem(0):GetUnreadMessages()"), "-1");
    // With one account, index 1 is the first past the end. It gives nil and raises no error.
    EXPECT_EQ(s.Eval("accounts:GetItem(1)"), "nil");
    EXPECT_EQ(s.Eval("swig_type(accounts.QueryOutDated)"), "lodrin::detail::ILuaEvent *");
    // Accounts are not written from scripts.
    EXPECT_EQ(s.Eval("MailAccountDatabase(nil):Insert(accounts:GetItem(0))"), "5");
}

TEST_F(MessagingModuleTest, AConversationsQueryReadsItsMessages)
{
    // The condition is on the sender's address, so messages sent to this person are left out.
    // Descending delivery time puts the newest received message at index 0, which the rows below
    // rely on.
    ASSERT_EQ(s.Run(R"(
        db = MailDatabase('SMS', nil)
        where = MailWhereCondition()
        where:SetCondition('SenderAddress', Operator_Equals, '+351 912 345 678')
        sort = MailSortBy()
        sort:SORTBY('DeliveryTime', SortDirection_Descending)
        result = db:Select(where, sort)
    )"),
              "");
    EXPECT_EQ(s.Eval("result:GetCount()"), "10") << "the received half of the conversation";
    // One message is kept in m so that the rows can compare it with the items the result hands out
    // again. Separate GetItem(0) calls must yield equal ids, and GetItem(1) a different one.
    ASSERT_EQ(s.Run("m = result:GetItem(0)"), "");
    struct Case {
        const char *expression, *expected;
    } cases[] = {
        {"swig_type(m)", "Trelin::database::MailMessage *"},
        {"m:GetMessageType()", "1"},
        {"m:GetSubject()", "Ah yes — open space again…"},
        {"m:GetBody()", "Ah yes — open space again…"},
        {"m:GetSender()", "Moreira, Ana"},
        {"m:GetSenderAddress()", "+351 912 345 678"},
        {"m:IsBodyPlainText()", "true"},
        {"m:IsBodyHTML()", "false"},
        {"m.Unread", "true"},
        {"swig_type(m:GetTimeReceived())", "Trelin::Services::Time *"},
        {"m:GetTimeReceived().IsValid", "true"},
        {"swig_type(m:GetSize())", "ULONG *"},
        {"swig_type(m:GetID())", "Trelin::database::MessageID *"},
        {"db:CompareIDs(m:GetID(), result:GetItem(0):GetID())", "true"},
        {"db:CompareIDs(m:GetID(), result:GetItem(1):GetID())", "false"},
        {"result:GetItem(1):GetSubject()", "Which part?"},
        {"result:GetItem(10)", "nil"},
        {"db:GetUnreadMessageCount()", "4"},
    };
    // Ten items occupy indexes 0 to 9, so the row for GetItem(10) checks the first index past the
    // end.
    for (const Case &c : cases)
        EXPECT_EQ(s.Eval(c.expression), c.expected) << c.expression;

    // Marking it read reaches the store, and the result follows.
    ASSERT_EQ(s.Run("m.Unread = false"), "");
    // The count was 4 in the table above, and one message was marked read, so it must settle at 3.
    // The change may need UI posts to arrive, hence the wait.
    EXPECT_TRUE(RunUntilTrue("db:GetUnreadMessageCount() == 3"));
    // The item is fetched from the result again instead of reading m, because m would show the new
    // value even if the result had not followed.
    EXPECT_TRUE(RunUntilTrue("result:GetItem(0).Unread == false"));
}

TEST_F(MessagingModuleTest, AThreadHoldsBothDirectionsNewestFirst)
{
    ASSERT_EQ(s.Run("thread = MessageThreader('ana', '+351 912 345 678', nil)"), "");
    // The thread may fill after its construction, so its count is waited for. The check is fatal
    // because the indexes below hold only for a full thread of 20.
    ASSERT_TRUE(RunUntilTrue("thread:GetCount() == 20"));
    struct Case {
        const char *expression, *expected;
    } cases[] = {
        {"swig_type(thread:GetItem(0))", "Trelin::database::IThreadedMessage *"},
        {"thread:GetItem(0):GetMessageBody()", "We'll survive 😄"},
        {"thread:GetItem(0):GetMessageType()", "SMS"},
        {"thread:GetItem(1):GetMessageBody()", "Ah yes — open space again…"},
        {"thread:GetItem(19):GetMessageBody()", "Are we still on for lunch?"},
        {"thread:GetItem(0):GetReceivedTime().IsValid", "true"},
        {"swig_type(thread:GetMailDatabase())", "Trelin::database::MailDatabase *"},
        {"thread:GetItem(20)", "nil"},
    };
    // Index 0 is a message that the query by sender did not return. That query's newest message
    // comes at index 1 here, which shows both directions merged by time.
    for (const Case &c : cases)
        EXPECT_EQ(s.Eval(c.expression), c.expected) << c.expression;

    // An entry held by the script keeps the thread alive after the script lets go of it.
    ASSERT_EQ(s.Run("first = thread:GetItem(19) thread = nil collectgarbage()"), "");
    // The full collection has already run, so the thread is now reachable only through this entry.
    EXPECT_EQ(s.Eval("first:GetMessageBody()"), "Are we still on for lunch?");
}

TEST_F(MessagingModuleTest, SendingAndShowingAreRecorded)
{
    // The handler is connected before anything is shown, since a navigation raised earlier would
    // be missed. Each location is appended to shown, so the table keeps the order as well as the
    // values.
    ASSERT_EQ(s.Run(R"(
        db = MailDatabase('SMS', nil)
        result = db:Select(nil, nil)
        shown = {}
        Shell_GetOnNavigateTo():connect(function(location) shown[#shown + 1] = location end)
        m = result:GetItem(0)
        m:ShowMessageInShell()
        sent = db:Insert(m)
    )"),
              "");
    // Joining the table also checks the number of navigations: a second one would add another
    // number after 16.
    EXPECT_EQ(s.Eval("table.concat(shown, ' ')"), "16") << "the SMS reader's destination";
    EXPECT_TRUE(HasEvent("display"));
    EXPECT_EQ(s.Eval("sent"), "0");
    EXPECT_TRUE(HasEvent("submitted"));
    ASSERT_EQ(s.Run("mail = MailDatabase('Mail', nil):Select(nil, nil):GetItem(0) mail:ShowMessageInShell()"), "");
    // The table still holds the first navigation, so showing the e-mail must add exactly one entry
    // behind it.
    EXPECT_EQ(s.Eval("table.concat(shown, ' ')"), "16 13") << "the e-mail reader's destination";
    ASSERT_EQ(s.Run("MailDatabase('Mail', nil):Synchronize()"), "");
    EXPECT_TRUE(HasEvent("sync"));
}

TEST_F(MessagingModuleTest, BadArgumentsAndFailingStoresGiveScriptErrors)
{
    // These two valid objects serve as the receiver in some rows and as an argument of the wrong
    // type in others.
    ASSERT_EQ(s.Run("db = MailDatabase('SMS', nil) m = db:Select(nil, nil):GetItem(0)"), "");
    // Argument numbers count the receiver. In db:Insert(nil) the database is argument 1 and the
    // nil is argument 2, whereas db.GetUnreadMessageCount(nil), written with a dot, passes the nil
    // as argument 1.
    struct Case {
        const char *code, *error;
    } cases[] = {
        {"MailDatabase('No such store', nil)", "Couldn't find the Mail message store."},
        {"db:Insert(nil)", "Invalid argument 2"},
        {"db:Delete(nil)", "Invalid argument 2"},
        {"db:Update(m:GetID())", "Invalid argument 2"},
        {"db:Select(MailWhereCondition(), db)", "Invalid argument 3"},
        {"db:CompareIDs(nil, m:GetID())", "Invalid argument 2"},
        {"db:CompareIDs(m:GetID(), nil)", "Invalid argument 3"},
        {"db.GetUnreadMessageCount(nil)", "Invalid argument 1"},
        {"m.GetSubject(db)", "Invalid argument 1"},
        {"MessageThreader('t', '1', nil).Delete(MessageThreader('t', '1', nil), nil)", "Invalid argument 2"},
        {"local w = MailWhereCondition() w:SetCondition('Unread', Operator_Equals, true)",
         "There are no bool properties on Mail Messages"},
        {"db:Select(MailWhereCondition(), nil)", ""},
    };
    for (const Case &c : cases) {
        // The chunk runs once and its error is kept, so the failure message shows the same run
        // that was checked.
        const std::string error = s.Run(c.code);
        // An empty expectation needs its own branch: searching for an empty string finds it at
        // position 0 of any text, so the other check would accept every error.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.code;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " gave: " << error;
    }
    // After the store is gone every query fails, and says so.
    ASSERT_EQ(s.Run("db:DeleteStore()"), "");
    // This has to stay at the end, because the rows above need a working store behind db.
    EXPECT_NE(s.Run("db:Select(nil, nil)").find("MailDatabase failed to initialize properly"), std::string::npos);
}

} // namespace
