// The bundled messaging pages as a user sees them: from home to a conversation
// by taps; an SMS that arrives joins its conversation at once; reading a
// conversation marks it read for every count; a message composed and sent from
// the page lands in sent items and in the conversation, and the page returns;
// long texts are read whole; Back finds the inbox where the person left it.
#include "tests/shell/process/ShellAtHomeTest.h"
#include "tests/shell/process/HexText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace messagingpagestest {

using shelltest::Area;
using shelltest::ShellAtHomeTest;
using shelltest::CountNear;
using shelltest::Hex;
using shelltest::kPageTop;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::Unhex;

constexpr int kRightSoftkeyX = 420;
// Page pixels: the home page's Messages card, the text messages bar, the first
// row of a list, the Reply and Send buttons, the second phrase.
constexpr int kMessagesCardX = 240, kMessagesCardY = 262;
constexpr int kSmsBarY = 104;
constexpr int kFirstRowY = 68 + 30;
constexpr int kBottomButtonY = 494;
constexpr int kPhraseX = 24 + 148 + 68, kPhraseY = 314;
constexpr int kSendX = 314, kSendY = 378;

constexpr int kLeftSoftkeyX = 60;
// The message page's body and its mark that more text follows; an inbox's rows
// right of their unread mark.
constexpr int kBodyX = 20, kBodyY = 132, kBodyW = 440, kBodyH = 324;
constexpr int kMoreX = 300, kMoreY = 456, kMoreW = 160, kMoreH = 22;
constexpr int kRowsX = 24 + 8, kRowsY = 68, kRowsW = 424, kRowsH = 352;
const Rgb kMessagingBlue{52, 96, 196};

class MessagingPagesProcessTest : public ShellAtHomeTest {
protected:
    void SetUp() override
    {
        ShellAtHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        // The seeded store's counts, before anything has opened the store.
        EXPECT_TRUE(shell.Logs("home: sms 4", 0));
        EXPECT_TRUE(shell.Logs("home: email 10", 0));
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kMessagesCardX, kMessagesCardY, "Trelin://messaging.page"));
        ASSERT_TRUE(shell.Logs("messaging: sms unread 4", from));
        ASSERT_TRUE(shell.Logs("messaging: account Mail 10 unread", from));
    }

    // From the messaging page to the conversation of the newest text message; its address.
    std::string OpenNewestConversation()
    {
        std::size_t from = shell.LogSize();
        EXPECT_EQ(shell.Tap(240, kSmsBarY), 0);
        EXPECT_TRUE(shell.Logs("folder: SMS 20 messages, 4 unread", from));
        from = shell.LogSize();
        EXPECT_EQ(shell.Tap(120, kFirstRowY), 0);
        const std::string opened = "messaging: open Trelin://conversation.page?address=";
        EXPECT_TRUE(shell.Logs(opened, from));
        const std::string log = shell.Log().substr(from);
        const std::size_t at = log.find(opened) + opened.size();
        EXPECT_TRUE(shell.Logs("conversation: 20 messages", from));
        return Unhex(log.substr(at, log.find('&', at) - at));
    }

    // What the store recorded, as trelin-device lists it (its output goes to tools.log).
    std::string StoreEvents()
    {
        EXPECT_EQ(shell.RunDevice({"mail", "events"}), 0);
        std::ifstream output(shell.Base() + "/tools.log");
        return std::string((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    }
};

TEST_F(MessagingPagesProcessTest, AnArrivingSmsJoinsItsConversationAndTheUnreadCount)
{
    const std::string address = OpenNewestConversation();
    ASSERT_FALSE(address.empty());
    // The list's first entry is the header over the newest run of messages.
    EXPECT_TRUE(shell.WaitForPixel(30, kPageTop + 68 + 4, {204, 214, 236}));

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sms", "receive", address, "Are you there yet?"}), 0);
    EXPECT_TRUE(shell.Logs("conversation: 21 messages, newest Are you there yet?", from));
    EXPECT_TRUE(shell.Logs("conversation: row Ana Moreira | Are you there yet?", from)) << "the new row is drawn";

    // Shown in the open conversation, it is read: home counts the two unread
    // messages of the other conversations.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: sms 2", from));
}

TEST_F(MessagingPagesProcessTest, ReadingAConversationMarksItReadForEveryCount)
{
    // Ana's conversation holds two of the four unread messages.
    ASSERT_FALSE(OpenNewestConversation().empty());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0); // Back
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
    EXPECT_TRUE(shell.Logs("folder: SMS 20 messages, 2 unread", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://messaging.page", from));
    EXPECT_TRUE(shell.Logs("messaging: sms unread 2", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0); // Home
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: sms 2", from));
}

TEST_F(MessagingPagesProcessTest, AMessageSentFromTheComposePageGoesToSentItems)
{
    const std::string address = OpenNewestConversation();
    ASSERT_FALSE(address.empty());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kBottomButtonY), 0); // Reply
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://compose.page", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(shell.Logs("compose: status Type a message first", from)) << "nothing typed, nothing sent";
    ASSERT_EQ(shell.Tap(kPhraseX, kPhraseY), 0); // "On my way"
    for (const char *key : {"space", "5", "k", "Shift_L+k"})
        ASSERT_EQ(shell.Key(key), 0) << key;
    // The device has no composer yet: Send says so and keeps the text.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(shell.Logs("compose: status Not sent: ", from));
    EXPECT_EQ(shell.Log().find("compose: sent to", from), std::string::npos);

    // The phone's composer: the stand-in that sends at once.
    ASSERT_EQ(shell.RunDevice({"mail", "composer", TRELIN_COMPOSER_PROGRAM}), 0) << shell.InstanceLog();
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(shell.Logs("compose: sent to " + address + " | On my way 5kK", from));
    EXPECT_TRUE(shell.Logs("compose: status Sent to ", from));
    // Said in green, not in the failure's red, before the page goes back.
    const Area status{24, 416, 432, 40};
    int green = 0, red = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (green == 0 && shell.Log().find("compose: navigate out", from) == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        const Picture shot = shell.Shot();
        green = CountNear(shot, status, {30, 140, 64}, 40);
        red = CountNear(shot, status, {214, 64, 56}, 40);
    }
    EXPECT_GT(green, 0) << "the success is green";
    EXPECT_EQ(red, 0) << "and nothing of it red";

    // The page returns by itself to the conversation, which finds the message
    // in sent items once it has gone out through the outgoing folder.
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://conversation.page", from));
    EXPECT_TRUE(shell.Logs("conversation: 21 messages, newest On my way 5kK", from));
    std::string events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (events.find("\nsent ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        events = "\n" + StoreEvents();
    EXPECT_NE(events.find("\nsubmitted "), std::string::npos) << events;
    EXPECT_NE(events.find("\nsent "), std::string::npos) << events;
}

TEST_F(MessagingPagesProcessTest, ALongEmailIsReadWholeByDragKeysAndTheWheel)
{
    const std::string eml = shell.Base() + "/long.eml";
    {
        std::ofstream out(eml, std::ios::binary);
        out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: Sixty lines\r\n"
               "Date: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
        for (int i = 1; i <= 60; ++i)
            out << "Line " << i << " of the long message\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "receive", eml, "Mail"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Logs("folder: Mail 16 messages", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("message: Sixty lines | ", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));

    const Area body{kBodyX, kBodyY, kBodyW, kBodyH};
    const Area more{kMoreX, kMoreY, kMoreW, kMoreH};
    const std::vector<int> start = shell.Settled(body);
    EXPECT_GT(CountNear(shell.Shot(), more, kMessagingBlue, 40), 0) << "a mark says more follows";

    // Each way of moving moves the text, and its opposite brings it back.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> moves = {
        {{"key", "Next"}, {"key", "Prior"}},
        {{"key", "Down"}, {"key", "Up"}},
        {{"wheel", "240", std::to_string(kPageTop + 300), "1"}, {"wheel", "240", std::to_string(kPageTop + 300), "-1"}},
        {{"drag", "240", std::to_string(kPageTop + 400), "240", std::to_string(kPageTop + 200), "10", "16"},
         {"drag", "240", std::to_string(kPageTop + 200), "240", std::to_string(kPageTop + 400), "10", "16"}},
    };
    for (const auto &[forth, back] : moves) {
        ASSERT_EQ(shell.RunScreen(forth), 0) << forth[0];
        EXPECT_FALSE(shell.Moved(body, start).empty()) << forth[0] << " " << forth[1] << " moves the text";
        ASSERT_EQ(shell.RunScreen(back), 0) << back[0];
        EXPECT_TRUE(shell.Shows(body, start)) << back[0] << " " << back[1] << " moves it back";
    }

    // Page after page to the end: the last line shows and the mark goes.
    from = shell.LogSize();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(shell.Key("Next"), 0);
    EXPECT_TRUE(shell.Logs("-60 of 60", from)) << "the sixtieth line is reached";
    shell.Settled(body);
    EXPECT_EQ(CountNear(shell.Shot(), more, kMessagingBlue, 40), 0) << "no mark at the end";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// An HTML mail as its sender wrote it: a heading, a paragraph with named
// references, a list and a table read as a browser shows them, each block on a
// line of its own, every reference a character.
TEST_F(MessagingPagesProcessTest, AnHtmlMailReadsWithItsCharactersAndItsBlocksOnLinesOfTheirOwn)
{
    const std::string eml = shell.Base() + "/news.eml";
    {
        std::ofstream out(eml, std::ios::binary);
        out << "From: Ines Faro <ines@example.pt>\r\nTo: Me <me@example.org>\r\nSubject: Big news\r\n"
               "Date: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n"
               "<html><body><h1>Big News</h1><p>Hello friend &amp; welcome &euro; 5 &pound; caf&eacute;</p>"
               "<ul><li>One</li><li>Two</li></ul><table><tr><td>A</td><td>B</td></tr></table></body></html>\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "receive", eml, "Mail"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Logs("folder: Mail 16 messages", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    // "Big News", "Hello friend & welcome \u20AC 5 \u00A3 caf\u00E9", "One", "Two", "A B": 58 bytes on five lines.
    EXPECT_TRUE(shell.Logs("message: Big news | 58 bytes of text", from)) << "the references are not decoded";
    EXPECT_TRUE(shell.Logs("message: lines 1-5 of 5", from)) << "the blocks run into each other";
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));
    EXPECT_EQ(shell.Log().find("&euro;", from), std::string::npos) << shell.Log().substr(from);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MessagingPagesProcessTest, ASubjectTooLongForTheHeadReadsWholeInTheBody)
{
    const std::string subject = "Minutes of the harbour committee meeting on the new ferry timetable, the winter "
                                "moorings and who brings the cake next time";
    const std::string eml = shell.Base() + "/subject.eml";
    {
        std::ofstream out(eml, std::ios::binary);
        out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: " << subject
            << "\r\nDate: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nSee you there.\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "receive", eml, "Mail"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Logs("folder: Mail 16 messages", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("message: " + subject + " | ", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));

    // The body's one line follows the subject, wrapped over the first lines:
    // ink on the first three. The glyphs' solid cores are the body's ink itself;
    // an area never drawn (black) is not.
    shell.Settled({kBodyX, kBodyY, kBodyW, kBodyH});
    const Picture shot = shell.Shot();
    const Rgb ink{24, 28, 40};
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(CountNear(shot, {kBodyX, kBodyY + 17 * line, kBodyW, 15}, ink, 12), 0) << "line " << line;
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MessagingPagesProcessTest, ALongSmsOpensWholeAndItsReplyNamesTheNumberOnce)
{
    std::string text = "This message is longer than one line of its conversation:";
    for (int i = 1; text.size() < 140; ++i)
        text += " word" + std::to_string(i);
    text += " the end.";
    text.resize(150, '.');
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+15551234", text}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kSmsBarY), 0);
    ASSERT_TRUE(shell.Logs("folder: SMS 21 messages, 5 unread", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("conversation: 1 messages, newest " + text, from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://conversation.page", from));

    // A tap on the message opens it whole, wrapped over several lines.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, 68 + 30 + 28), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));
    EXPECT_TRUE(shell.Logs("message: text from +15551234 | 150 bytes of text", from));
    shell.Settled({kBodyX, kBodyY, kBodyW, kBodyH});
    const Picture shot = shell.Shot();
    // The glyphs' solid cores are the body's ink itself; an area never drawn (black) is not.
    const Rgb ink{24, 28, 40};
    EXPECT_GT(CountNear(shot, {kBodyX, kBodyY + 18, kBodyW, 18}, ink, 12), 0) << "a second line";
    EXPECT_GT(CountNear(shot, {kBodyX, kBodyY + 36, kBodyW, 18}, ink, 12), 0) << "a third line";

    // Reply: the number has no name, and shows once.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://conversation.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kBottomButtonY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://compose.page", from));
    EXPECT_TRUE(shell.Logs("compose: to +15551234\n", from));
}

// A text of one word of 300 letters, trimmed in its conversation's row, opens
// whole from it: broken over lines of the message page, all of them in view,
// its last letter drawn (a text that differs only in it shows otherwise).
TEST_F(MessagingPagesProcessTest, AWordOfThreeHundredLettersOpensWholeFromItsConversation)
{
    const Area body{kBodyX, kBodyY, kBodyW, kBodyH};
    std::vector<std::vector<int>> shown;
    int sms = 21;
    for (const char *end : {"m", "Z"}) {
        const std::string word = std::string(299, 'm') + end;
        const std::string number = "+1555123" + std::to_string(shown.size());
        ASSERT_EQ(shell.RunDevice({"sms", "receive", number, word}), 0);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("SMS")}), 0);
        ASSERT_TRUE(shell.Logs("folder: SMS " + std::to_string(sms++) + " messages", from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
        ASSERT_TRUE(shell.Logs("conversation: 1 messages, newest " + word, from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://conversation.page", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(120, 68 + 30 + 28), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));
        EXPECT_TRUE(shell.Logs("message: text from " + number + " | 300 bytes of text", from));
        // Over several lines, the last of them in view.
        const std::string log = shell.Log().substr(from);
        const std::size_t lines = log.find("message: lines 1-");
        ASSERT_NE(lines, std::string::npos);
        int last = 0, of = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + lines, "message: lines 1-%d of %d", &last, &of), 2);
        EXPECT_GT(of, 1) << "the word is not broken";
        EXPECT_EQ(last, of) << "the word's end is not in view";
        shown.push_back(shell.Settled(body));
        ASSERT_FALSE(shown.back().empty());
    }
    EXPECT_NE(shown[0], shown[1]) << "the word's last letter is not drawn";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MessagingPagesProcessTest, BackFromAnEmailFindsTheInboxWhereItWas)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Logs("folder: Mail 15 messages", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
    // The rows right of their unread marks: opening a message clears its mark.
    const Area rows{kRowsX, kRowsY, kRowsW, kRowsH};
    const std::vector<int> top = shell.Settled(rows);
    ASSERT_EQ(shell.Key("Next"), 0);
    const std::vector<int> down = shell.Moved(rows, top);
    ASSERT_FALSE(down.empty()) << "Page Down moves the inbox";

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://message.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0); // Back
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
    EXPECT_TRUE(shell.Shows(rows, down)) << "the inbox is where it was";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace messagingpagestest
