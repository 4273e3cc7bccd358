// What a person sent is found again and one person has one conversation, as a
// person meets it on the bundled messaging pages: a text to a number written
// any way joins the conversation of whoever has that number, sent texts are in
// it in time order, a conversation started by a sent text is listed like any
// other; a mail account's sent items are one tap from its inbox. A text, a
// conversation and an e-mail can be deleted with a long press, after a question,
// and home's counts follow. Pages opened by their address alone say so, and a
// mail check's notice goes once the check has ended.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ComposerAtHomeTest.h"

#include "platform/pim/MessageDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace messaging_conversations_process_test {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using shelltest::CountNear;
using shelltest::Hex;
using shelltest::kPageTop;
using shelltest::Rgb;

// Page pixels (tools/make-content): home's Messages tile; the messaging page's
// text-message bar and New text; a list's first row (a folder's, a
// conversation's under its first header); a folder's Synchronise, Sent items and
// status; the compose page's Send; the softkeys (OK and Cancel on a question).
constexpr int kMessagesX = 240, kMessagesY = 262;
constexpr int kSmsBarY = 104;
constexpr int kNewTextX = 240, kNewTextY = 494;
constexpr int kRowX = 120, kFirstRowY = 68 + 30;
constexpr int kFirstTextY = 68 + 30 + 28;
constexpr int kSyncX = 24 + 105, kSentX = 246 + 105, kButtonY = 468 + 26;
constexpr int kSendX = 314, kSendY = 378;
constexpr int kLeftSoftkeyX = 60, kRightSoftkeyX = 360;
const Area kFolderStatus{24, 424, 432, 40};
const Area kMessageHead{20, 8, 440, 40};
const Rgb kRed{214, 64, 56};
const Rgb kWhite{255, 255, 255};
// A notice's blue (red is for failures); the unread mark at a folder row's left edge.
const Rgb kMessagingBlue{52, 96, 196};
const Rgb kUnreadBlue{40, 120, 230};
constexpr int kFolderRowH = 68;
constexpr Area UnreadMark(int row)
{
    return {24, 68 + kFolderRowH * row + 4, 6, 56};
}

const std::string kAna = "+351 912 345 678";
const std::string kBjorn = "070-123 45 67";

// The SMS store's texts from or to a number as written, in any folder.
int TextsWith(const std::string &deviceRoot, const std::string &number)
{
    namespace db = platform::pim::messagedb;
    sqlite3 *store = db::OpenExisting(deviceRoot);
    if (!store)
        return -1;
    int count = 0;
    {
        db::Statement rows(store, "SELECT count(*) FROM messages m JOIN stores s ON s.id = m.store WHERE s.name = 'SMS'"
                                  " AND (m.sender_address = ?1 OR EXISTS (SELECT 1 FROM recipients r"
                                  " WHERE r.message = m.id AND r.address = ?1))");
        rows.Bind(1, std::string_view(number));
        if (rows.Step())
            count = int(rows.Int(0));
    }
    sqlite3_close(store);
    return count;
}

// The number after `before` in the last line of the log holding it, from `from`; -1 for none.
int NumberAfter(const std::string &log, const std::string &before, std::size_t from = 0)
{
    const std::size_t at = log.rfind(before);
    if (at == std::string::npos || at < from)
        return -1;
    return std::atoi(log.c_str() + at + before.size());
}

class MessagingConversationsProcessTest : public ComposerAtHomeTest {
protected:
    // New text message from the messaging page: the number, the text, Send; back on the messaging page.
    void SendNewText(const std::string &number, const std::string &text, const std::string &said)
    {
        ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
        Type(number);
        ASSERT_EQ(shell.Key("Return"), 0);
        Type(text);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        ASSERT_TRUE(shell.Logs("compose: status Sent to " + said + "\n", from));
        ASSERT_TRUE(shell.Shown("Trelin://messaging.page", from));
    }

    // A finger held on a point until the page takes it as a long press, then lifted.
    void LongPress(int x, int y) { ASSERT_TRUE(shell.Hold(x, y, "press: long on ")); }
};

TEST_F(MessagingConversationsProcessTest, OnePersonIsOneConversationWithWhatWasSentInIt)
{
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    // How many conversations the store holds to begin with.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(240, kSmsBarY, "Trelin://folder.page"));
    ASSERT_TRUE(shell.Logs(" conversations\n", from));
    const int conversations = NumberAfter(shell.Log(), "unread, ", from);
    ASSERT_GT(conversations, 0);
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);

    // A text to Ana's number written without spaces, and one to a number nobody has.
    ASSERT_TRUE(shell.Shown("Trelin://messaging.page", from));
    SendNewText("+351912345678", "Hello from me", "Ana Moreira, +351912345678");
    ASSERT_FALSE(HasFatalFailure());
    SendNewText("+1 555 0001", "Hi there", "+1 555 0001");
    ASSERT_FALSE(HasFatalFailure());

    // Both are listed: Ana's conversation with her newest text, the new number's
    // conversation like any other; Ana has one conversation.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(240, kSmsBarY, "Trelin://folder.page"));
    EXPECT_TRUE(shell.Logs("folder: row +1 555 0001 | You: Hi there", from));
    EXPECT_TRUE(shell.Logs("folder: row Ana Moreira | You: Hello from me", from));
    ASSERT_TRUE(shell.Logs(", " + std::to_string(conversations + 1) + " conversations\n", from));

    // Ana answers from her number written without spaces: the same conversation.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+351912345678", "Are you coming?"}), 0);
    ASSERT_TRUE(shell.Logs("folder: row Ana Moreira | Are you coming?", from));
    EXPECT_TRUE(shell.Logs(
        "folder: SMS 21 messages, 5 unread, " + std::to_string(conversations + 1) + " conversations\n", from));
    EXPECT_EQ(shell.Log().find("folder: row Moreira, Ana", from), std::string::npos);

    // Her conversation holds what she wrote and what was sent to her, newest first.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kRowX, kFirstRowY, "Trelin://conversation.page"));
    EXPECT_TRUE(shell.Logs("conversation: title Ana Moreira\n", from));
    EXPECT_TRUE(shell.Logs("conversation: 22 messages, newest Are you coming?\n", from));
    EXPECT_TRUE(shell.Logs("conversation: row Me | Hello from me\n", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MessagingConversationsProcessTest, AnAccountsSentMailIsOneTapFromItsInboxAndTheCheckSaysWhenItEnds)
{
    // Sent from this phone by its composer, and a mail waiting at the server.
    ASSERT_EQ(shell.RunProgram(
                  TRELIN_COMPOSER_PROGRAM,
                  {"-service", "Mail", "-to", "tomas@example.se", "-subject", "Re: Ferry times", "-text", "At 9"}, {}),
              0)
        << shell.InstanceLog();
    const std::string eml = shell.Base() + "/queued.eml";
    {
        std::ofstream out(eml, std::ios::binary);
        out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: Ferry moved\r\n"
               "Date: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nIt leaves at ten.\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "queue", eml, "Mail"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.Logs("folder: Mail 15 messages", from));

    // Synchronise: the notice shows while the fetched mail is on its way to the
    // list, and goes once it is listed.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSyncX, kButtonY), 0);
    ASSERT_TRUE(shell.Logs("folder: status Checking for new mail…", from));
    ASSERT_TRUE(shell.Logs("folder: row Tomas Lind | Ferry moved", from));
    EXPECT_TRUE(shell.Logs("folder: status \n", from, std::chrono::seconds(5))) << "the notice outlives the check";
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return CountNear(shot, kFolderStatus, kRed, 40) == 0 && CountNear(shot, kFolderStatus, kMessagingBlue, 40) == 0;
    })) << "the notice still shows";
    // Nothing more at the server: said so at once, as a notice, not in the red of failures.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSyncX, kButtonY), 0);
    EXPECT_TRUE(shell.Logs("folder: status No new mail", from));
    EXPECT_TRUE(shell.ShowsColour(kFolderStatus, kMessagingBlue, 40)) << "the notice does not show in blue";
    EXPECT_EQ(CountNear(shell.Shot(), kFolderStatus, kRed, 40), 0) << "the notice shows in red";

    // Sent items, one tap away: what was sent, to whom.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kSentX, kButtonY, "Trelin://folder.page?folder=sent&store=" + Hex("Mail")));
    ASSERT_TRUE(shell.Logs("folder: Mail sent ", from));
    EXPECT_TRUE(shell.Logs("folder: row To tomas@example.se | Re: Ferry times", from));
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kRowX, kFirstRowY, "Trelin://message.page"));
    EXPECT_TRUE(shell.Logs("message: Re: Ferry times | ", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A conversation that holds texts not read is marked, also when its newest text
// is one's own (as both bundled ones are): the page's "4 unread" is where it
// says. Reading a conversation takes its mark away and leaves the other's.
TEST_F(MessagingConversationsProcessTest, AConversationWithTextsNotReadIsMarkedWhateverItsNewest)
{
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(240, kSmsBarY, "Trelin://folder.page"));
    ASSERT_TRUE(shell.Logs("folder: SMS 20 messages, 4 unread, 2 conversations", from));
    const struct {
        const char *name, *newest;
    } people[] = {{"Ana Moreira", "You: We'll survive \xF0\x9F\x98\x84"},
                  {"Bj\xC3\xB6rn \xC3\x85kesson", "You: Mums!"}};
    for (const auto &person : people)
        EXPECT_TRUE(
            shell.Logs(std::string("folder: row ") + person.name + " | " + person.newest + " | unread\n", from));
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return CountNear(shot, UnreadMark(0), kUnreadBlue, 20) > 100 &&
               CountNear(shot, UnreadMark(1), kUnreadBlue, 20) > 100;
    })) << "a conversation with texts not read shows no mark";

    // The first conversation read: its mark goes, the other's stays.
    shell.Settled({24, 68, 432, 2 * kFolderRowH});
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("folder: open ", from));
    ASSERT_TRUE(shell.Shown("Trelin://conversation.page", from));
    const std::string log = shell.Log();
    const std::size_t at = log.find("folder: open ", from) + std::string("folder: open ").size();
    const std::string opened = log.substr(at, log.find(" | ", at) - at);
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.Logs(", 2 unread, 2 conversations", from));
    for (const auto &person : people) {
        if (opened != person.name)
            continue;
        EXPECT_TRUE(shell.Logs(std::string("folder: row ") + person.name + " | " + person.newest + "\n", from));
    }
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return CountNear(shot, UnreadMark(0), kUnreadBlue, 20) == 0 &&
               CountNear(shot, UnreadMark(1), kUnreadBlue, 20) > 100;
    })) << "the read conversation's mark stays, or the other's went";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A reply to an e-mail takes line breaks: Return starts a new line of its text.
TEST_F(MessagingConversationsProcessTest, ReturnStartsALineInAMailsText)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.TapTo(kRowX, kFirstRowY, "Trelin://message.page"));
    ASSERT_TRUE(shell.TapTo(412, 91, "Trelin://compose.page"));
    Type("Line one");
    ASSERT_EQ(shell.Key("Return"), 0);
    Type("Line two");
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(shell.Logs("compose: sent to ", from));
    // The store holds the reply's text with its line break.
    namespace db = platform::pim::messagedb;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string body;
    while (body.empty() && std::chrono::steady_clock::now() < deadline) {
        sqlite3 *store = db::OpenExisting(shell.DevicePath(""));
        if (!store)
            continue;
        {
            // Bodies are kept as UTF-8 bytes: compared here, not by the store.
            db::Statement rows(store, "SELECT m.body FROM messages m JOIN stores s ON s.id = m.store"
                                      " WHERE s.name = 'Mail' AND m.body IS NOT NULL");
            while (body.empty() && rows.Step())
                if (rows.Blob(0).substr(0, 8) == "Line one")
                    body = std::string(rows.Blob(0));
        }
        sqlite3_close(store);
    }
    EXPECT_EQ(body, "Line one\nLine two") << shell.Log().substr(from);
}

TEST_F(MessagingConversationsProcessTest, ATextAConversationAndAnEmailAreDeletedAfterAQuestion)
{
    const int anasTexts = TextsWith(shell.DevicePath(""), kAna);
    ASSERT_GT(anasTexts, 2);
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(240, kSmsBarY, "Trelin://folder.page"));
    ASSERT_TRUE(shell.Logs(" conversations\n", from));
    const int conversations = NumberAfter(shell.Log(), "unread, ", from);

    // A long press on Ana's conversation asks; Cancel keeps it, and the release opened nothing.
    from = shell.LogSize();
    LongPress(kRowX, kFirstRowY);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("dialog: asks Delete this conversation?", from));
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("delete: conversation kept", from));
    EXPECT_EQ(shell.Log().find("folder: open", from), std::string::npos) << "the long press opened the row";
    EXPECT_EQ(TextsWith(shell.DevicePath(""), kAna), anasTexts);

    // In the conversation, a long press on a text deletes that text once asked.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kRowX, kFirstRowY, "Trelin://conversation.page"));
    ASSERT_TRUE(shell.Logs("conversation: " + std::to_string(anasTexts) + " messages", from));
    from = shell.LogSize();
    LongPress(kRowX, kFirstTextY);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("dialog: asks Delete this text?", from));
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("conversation: deleted ", from));
    EXPECT_TRUE(shell.Logs("conversation: " + std::to_string(anasTexts - 1) + " messages", from));
    EXPECT_EQ(shell.Log().find("Navigate in complete: Trelin://message.page", from), std::string::npos)
        << "the long press opened the text";
    EXPECT_EQ(TextsWith(shell.DevicePath(""), kAna), anasTexts - 1);

    // Back on the list, Björn's conversation is first (his newest text is now the
    // newest): deleted whole once asked, his unread texts go from home's count.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.Logs("folder: SMS 20 messages, 2 unread", from));
    const int bjornsTexts = TextsWith(shell.DevicePath(""), kBjorn);
    ASSERT_GT(bjornsTexts, 0);
    from = shell.LogSize();
    LongPress(kRowX, kFirstRowY);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("dialog: asks Delete this conversation?", from));
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("folder: deleted the conversation with Bj\xC3\xB6rn \xC3\x85kesson, " +
                               std::to_string(bjornsTexts) + " texts",
                           from));
    EXPECT_TRUE(shell.Logs(", " + std::to_string(conversations - 1) + " conversations\n", from));
    EXPECT_EQ(TextsWith(shell.DevicePath(""), kBjorn), 0);
    EXPECT_EQ(TextsWith(shell.DevicePath(""), kAna), anasTexts - 1) << "another person's texts went too";
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0); // Home
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: sms 0", from)) << "home still counts the deleted unread texts";

    // An e-mail, from its account's inbox.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.Logs("folder: Mail 15 messages, 10 unread", from));
    from = shell.LogSize();
    LongPress(kRowX, kFirstRowY);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("dialog: asks Delete this e-mail?", from));
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    EXPECT_TRUE(shell.Logs("folder: Mail 14 messages", from));
    EXPECT_EQ(shell.Log().find("Navigate in complete: Trelin://message.page", from), std::string::npos);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(MessagingConversationsProcessTest, PagesOpenedByTheirAddressAloneSaySoAndNameNobodyByTheStoresName)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://conversation.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://conversation.page", from));
    EXPECT_TRUE(shell.Logs("conversation: title No conversation chosen\n", from));
    EXPECT_EQ(shell.Log().find("Moreira, Ana", from), std::string::npos) << "named by the store's file-as name";
    EXPECT_EQ(shell.Log().find("conversation: row ", from), std::string::npos) << "somebody's texts listed";

    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://message.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://message.page", from));
    EXPECT_TRUE(shell.Logs("message: none chosen", from));
    EXPECT_TRUE(shell.ShowsColour(kMessageHead, kWhite, 30)) << "the head is empty";
    // Back leads away, as on every page.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    EXPECT_TRUE(shell.Shown("Trelin://", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The messages list draws right-to-left texts from the right, as compose does:
// the last text of a conversation whose first letter is an alef shows the alef at
// its right end, which is the right edge of the row's text. The alef alone
// (another conversation's text) is the mark to find; the dals after it join no
// letter, so the alef is drawn as it is alone.
TEST_F(MessagingConversationsProcessTest, TheListDrawsArabicFromTheRight)
{
    const std::string alef = "\xd8\xa7", dal = "\xd8\xaf";
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+15550170", alef}), 0);
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+15550171", alef + dal + dal + dal}), 0);
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("SMS")}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    ASSERT_TRUE(shell.Logs("folder: row +15550171 | " + alef + dal + dal + dal, from));
    ASSERT_TRUE(shell.Logs("folder: row +15550170 | " + alef, from));
    // The newest conversations first: the word's row, then the letter's.
    std::vector<std::vector<std::vector<int>>> texts;
    for (int row = 0; row < 2; ++row) {
        const Area text{40, 68 + kFolderRowH * row + 32, 400, 22};
        const std::vector<int> pixels = shell.Settled(text);
        texts.push_back(shelltest::InkMarks(pixels, text));
        // The row's text box is the area: a right-to-left text starts at its right edge.
        const std::vector<std::pair<int, int>> spans = shelltest::InkSpans(pixels, text);
        ASSERT_FALSE(spans.empty()) << "row " << row;
        EXPECT_GE(spans.back().second, text.width - 4) << "row " << row << " does not start at the right edge";
    }
    const auto &word = texts[0];
    const auto &letter = texts[1];
    ASSERT_EQ(letter.size(), 1u) << "no row shows the alef alone";
    // (At the list's size the dals touch: one mark or three.)
    ASSERT_GE(word.size(), 2u) << "the word's row shows " << word.size() << " marks";
    EXPECT_EQ(word.back(), letter.front()) << "the first letter is not at the right end";
    EXPECT_NE(word.front(), letter.front()) << "the first letter is at the left end";
}

} // namespace messaging_conversations_process_test
