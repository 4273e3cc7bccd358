// The bundled messaging pages as a user sees them: from home to a conversation
// by taps; an SMS that arrives joins its conversation at once and raises the
// home page's unread count; a message composed and sent from the page lands in
// sent items and in the conversation.
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using shelltest::ShellProcess;

constexpr int kTop = 52;
constexpr int kSoftkeyY = 614;
constexpr int kRightSoftkeyX = 420;
// Page pixels: the home page's Messages card, the text messages bar, the first
// row of a list, the Reply and Send buttons, the second phrase.
constexpr int kMessagesCardX = 240, kMessagesCardY = 262;
constexpr int kSmsBarY = 104;
constexpr int kFirstRowY = 68 + 30;
constexpr int kBottomButtonY = 494;
constexpr int kPhraseX = 24 + 148 + 68, kPhraseY = 314;
constexpr int kSendX = 314, kSendY = 378;

std::string Unhex(const std::string &digits)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        text += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    return text;
}

class MessagingPagesProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(Logs("home: page script ran", 0));
        ASSERT_TRUE(Logs("Navigate in complete: Trelin://home.page", 0));
        // The seeded store's counts, before anything has opened the store.
        EXPECT_TRUE(Logs("home: sms 4", 0));
        EXPECT_TRUE(Logs("home: email 10", 0));
        std::size_t from = shell.LogSize();
        ASSERT_EQ(Tap(kMessagesCardX, kMessagesCardY), 0) << shell.InstanceLog();
        ASSERT_TRUE(Logs("Navigate in complete: Trelin://messaging.page", from));
        ASSERT_TRUE(Logs("messaging: sms unread 4", from));
        ASSERT_TRUE(Logs("messaging: account Mail 10 unread", from));
    }

    // From the messaging page to the conversation of the newest text message; its address.
    std::string OpenNewestConversation()
    {
        std::size_t from = shell.LogSize();
        EXPECT_EQ(Tap(240, kSmsBarY), 0);
        EXPECT_TRUE(Logs("folder: SMS 20 messages, 4 unread", from));
        from = shell.LogSize();
        EXPECT_EQ(Tap(120, kFirstRowY), 0);
        const std::string opened = "messaging: open Trelin://conversation.page?address=";
        EXPECT_TRUE(Logs(opened, from));
        const std::string log = shell.Log().substr(from);
        const std::size_t at = log.find(opened) + opened.size();
        EXPECT_TRUE(Logs("conversation: 20 messages", from));
        return Unhex(log.substr(at, log.find('&', at) - at));
    }

    ::testing::AssertionResult Logs(const std::string &text, std::size_t from)
    {
        if (shell.WaitForLog(text, std::chrono::seconds(30), from))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text << "\" in:\n" << shell.Log().substr(from);
    }
    int Tap(int x, int y) { return shell.RunScreen({"click", std::to_string(x), std::to_string(y + kTop)}); }

    // What the store recorded, as trelin-device lists it (its output goes to tools.log).
    std::string StoreEvents()
    {
        EXPECT_EQ(shell.RunDevice({"mail", "events"}), 0);
        std::ifstream output(shell.Base() + "/tools.log");
        return std::string((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    }

    ShellProcess shell;
};

TEST_F(MessagingPagesProcessTest, AnArrivingSmsJoinsItsConversationAndTheUnreadCount)
{
    const std::string address = OpenNewestConversation();
    ASSERT_FALSE(address.empty());
    // The list's first entry is the header over the newest run of messages.
    EXPECT_TRUE(shell.WaitForPixel(30, kTop + 68 + 4, {204, 214, 236}));

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sms", "receive", address, "Are you there yet?"}), 0);
    EXPECT_TRUE(Logs("conversation: 21 messages, newest Are you there yet?", from));
    EXPECT_TRUE(Logs("conversation: row Moreira, Ana | Are you there yet?", from)) << "the new row is drawn";

    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", std::to_string(kRightSoftkeyX), std::to_string(kSoftkeyY)}), 0);
    ASSERT_TRUE(Logs("Navigate in complete: Trelin://home.page", from));
    EXPECT_TRUE(Logs("home: sms 5", from));
}

TEST_F(MessagingPagesProcessTest, AMessageSentFromTheComposePageGoesToSentItems)
{
    const std::string address = OpenNewestConversation();
    ASSERT_FALSE(address.empty());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(Tap(240, kBottomButtonY), 0); // Reply
    ASSERT_TRUE(Logs("Navigate in complete: Trelin://compose.page", from));

    from = shell.LogSize();
    ASSERT_EQ(Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(Logs("compose: status Type a message first", from)) << "nothing typed, nothing sent";
    ASSERT_EQ(Tap(kPhraseX, kPhraseY), 0); // "On my way"
    for (const char *key : {"space", "5", "k", "Shift_L+k"})
        ASSERT_EQ(shell.RunScreen({"key", key}), 0) << key;
    // The device has no composer yet: Send says so and keeps the text.
    from = shell.LogSize();
    ASSERT_EQ(Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(Logs("compose: status Not sent: ", from));
    EXPECT_EQ(shell.Log().find("compose: sent to", from), std::string::npos);

    // The phone's composer: the stand-in that sends at once.
    ASSERT_EQ(shell.RunDevice({"mail", "composer", TRELIN_COMPOSER_PROGRAM}), 0) << shell.InstanceLog();
    from = shell.LogSize();
    ASSERT_EQ(Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(Logs("compose: sent to " + address + " | On my way 5kK", from));
    EXPECT_TRUE(Logs("compose: status Sent to ", from));

    // Out through the outgoing folder into sent items, where the conversation finds it.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", "60", std::to_string(kSoftkeyY)}), 0); // Back
    ASSERT_TRUE(Logs("Navigate in complete: Trelin://conversation.page", from));
    EXPECT_TRUE(Logs("conversation: 21 messages, newest On my way 5kK", from));
    std::string events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (events.find("\nsent ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        events = "\n" + StoreEvents();
    EXPECT_NE(events.find("\nsubmitted "), std::string::npos) << events;
    EXPECT_NE(events.find("\nsent "), std::string::npos) << events;
}

} // namespace
