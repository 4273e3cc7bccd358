// Starting a message as a person does, on the bundled pages: a text from a
// contact's page, a new text to a number typed on the To line, a reply to an
// e-mail from its own account. Each ends on the compose page, whose Send says
// where the message went, and the message store shows it there. One person
// reads one way on every page; a message page with nothing to show promises
// nothing below.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ComposerAtHomeTest.h"

#include "platform/pim/MessageDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace startamessagetest {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using shelltest::CountNear;
using shelltest::Hex;
using shelltest::kPageTop;
using shelltest::Picture;
using shelltest::Rgb;

// Page pixels: home's People and Messages tiles; the first favourite; the
// contact page's Text button; the messaging page's New text button; an inbox's
// first row; the message page's Reply; the compose page's text box and Send.
constexpr int kPeopleX = 127, kPeopleY = 374;
constexpr int kMessagesX = 240, kMessagesY = 262;
constexpr int kFirstTileX = 16 + 70, kFirstTileY = 56 + 130;
constexpr int kTextX = 412, kTextY = 486;
constexpr int kNewTextX = 240, kNewTextY = 494;
constexpr int kSmsBarY = 104;
constexpr int kFirstRowY = 68 + 30;
constexpr int kReplyX = 412, kReplyY = 91;
constexpr int kComposeBoxX = 240, kComposeBoxY = 180;
constexpr int kSendX = 314, kSendY = 378;
const Area kComposeTo{84, 68, 372, 36};
const Area kComposeText{36, 118, 408, 128};
const Area kComposeStatus{24, 416, 432, 80};
const Area kMessageMore{300, 456, 160, 22};
const Area kMessageReply{364, 66, 96, 50};
const Rgb kMessagingBlue{52, 96, 196};
const Rgb kGreen{30, 140, 64};
const Rgb kRed{214, 64, 56};

// A message on its way or sent, as the store holds it.
struct Sent {
    std::string store;
    bool delivered = false; // in sent items, past the outgoing folder
    std::string address;
    std::string subject;
};

// What the device's message store holds in its outgoing folders and sent items.
std::vector<Sent> SentMessages(const std::string &deviceRoot)
{
    namespace db = platform::pim::messagedb;
    std::vector<Sent> found;
    sqlite3 *store = db::OpenExisting(deviceRoot);
    if (!store)
        return found;
    {
        db::Statement rows(store, "SELECT s.name, f.role, r.address, m.subject FROM messages m"
                                  " JOIN stores s ON s.id = m.store JOIN folders f ON f.id = m.folder"
                                  " JOIN recipients r ON r.message = m.id WHERE f.role IN (?, ?)");
        rows.Bind(1, std::int64_t(db::FolderRole::Sent)).Bind(2, std::int64_t(db::FolderRole::Outgoing));
        while (rows.Step())
            found.push_back({std::string(rows.Utf8(0)), rows.Int(1) == std::int64_t(db::FolderRole::Sent),
                             std::string(rows.Utf8(2)), std::string(rows.Utf8(3))});
    }
    sqlite3_close(store);
    return found;
}

class StartAMessageProcessTest : public ComposerAtHomeTest {
protected:
    // Waits until the store holds a delivered message of the store to the address
    // with the subject.
    ::testing::AssertionResult Delivered(const std::string &store, const std::string &address,
                                         const std::string &subject)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<Sent> sent;
        for (;;) {
            sent = SentMessages(shell.DevicePath(""));
            for (const Sent &s : sent)
                if (s.delivered && s.store == store && s.address == address && s.subject == subject)
                    return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() > deadline)
                break;
        }
        auto failure = ::testing::AssertionFailure() << "no message of " << store << " to " << address << " | "
                                                     << subject << " in sent items; the store has:";
        for (const Sent &s : sent)
            failure << "\n  " << s.store << (s.delivered ? " sent " : " outgoing ") << s.address << " | " << s.subject;
        return failure;
    }

    // Send, and the page's green answer naming where the message went.
    void SendAndSee(const std::string &said)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        ASSERT_TRUE(shell.Logs("compose: status " + said + "\n", from));
        EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kGreen, 40)) << "the success is shown in green";
        EXPECT_EQ(CountNear(shell.Shot(), kComposeStatus, kRed, 40), 0) << "and nothing in red";
    }
};

TEST_F(StartAMessageProcessTest, AContactsPageOffersATextToThatContact)
{
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kPeopleX, kPeopleY, "Trelin://people.page"));
    ASSERT_EQ(shell.Tap(397, 29), 0); // the people list's Favourites
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    ASSERT_TRUE(shell.Logs("favourites: tile Ana Moreira", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstTileX, kFirstTileY), 0);
    ASSERT_TRUE(shell.Logs("contact: Ana Moreira with 1 numbers", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));

    // The Text button beside Call opens the compose page to Ana's mobile number.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kTextX, kTextY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    EXPECT_TRUE(shell.Logs("compose: to Ana Moreira  +351 912 345 678\n", from));
    const std::vector<int> empty = shell.Settled(kComposeText);
    Type("See you at 8");
    EXPECT_TRUE(shell.Changes(kComposeText, empty)) << "the typed text shows";
    SendAndSee("Sent to Ana Moreira, +351 912 345 678");
    EXPECT_TRUE(Delivered("SMS", "+351 912 345 678", "See you at 8"));

    // The page returns to the contact, which still offers both.
    EXPECT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(StartAMessageProcessTest, ANewTextTakesANumberTypedOnTheToLineAndTheTextAfterIt)
{
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNewTextX, kNewTextY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));

    // The number goes onto the To line, not into the text.
    const std::vector<int> noNumber = shell.Settled(kComposeTo);
    const std::vector<int> noText = shell.Settled(kComposeText);
    Type("0409876543");
    EXPECT_TRUE(shell.Changes(kComposeTo, noNumber)) << "the number shows on the To line";
    EXPECT_EQ(shell.Settled(kComposeText), noText) << "and nothing of it in the text";
    // A letter is no part of a number: the To line keeps what it has.
    from = shell.LogSize();
    Type("x");
    EXPECT_TRUE(shell.Logs("compose: status The To line takes a number", from));
    // Send without a text says so and sends nothing.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(shell.Logs("compose: status Type a message first", from));

    // Return goes on to the text.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    ASSERT_TRUE(shell.Logs("compose: the text follows, to 0409876543", from));
    const std::vector<int> number = shell.Settled(kComposeTo);
    Type("Running late");
    EXPECT_TRUE(shell.Changes(kComposeText, noText)) << "the text shows";
    EXPECT_EQ(shell.Settled(kComposeTo), number) << "the number stays as typed";
    SendAndSee("Sent to 0409876543");
    EXPECT_TRUE(Delivered("SMS", "0409876543", "Running late"));
    // Back where the person started it.
    EXPECT_TRUE(shell.Shown("Trelin://messaging.page", from));

    // Again, going on to the text with a tap on its box; a number a contact has
    // is named as that contact.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNewTextX, kNewTextY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    Type("0701234567");
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kComposeBoxX, kComposeBoxY), 0);
    ASSERT_TRUE(shell.Logs("compose: the text follows, to 0701234567", from));
    Type("Hej");
    SendAndSee("Sent to Bj\xC3\xB6rn \xC3\x85kesson, 0701234567");
    EXPECT_TRUE(Delivered("SMS", "0701234567", "Hej"));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(StartAMessageProcessTest, AnEmailIsAnsweredFromItsOwnAccountWithReAndItsSubject)
{
    const std::string eml = shell.Base() + "/question.eml";
    {
        std::ofstream out(eml, std::ios::binary);
        out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: Ferry times\r\n"
               "Date: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nWhen does it leave?\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "receive", eml, "Mail"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Logs("folder: Mail 16 messages", from));
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("message: Ferry times | ", from));
    ASSERT_TRUE(shell.Shown("Trelin://message.page", from));
    EXPECT_TRUE(shell.ShowsColour(kMessageReply, kMessagingBlue, 30)) << "the e-mail offers a reply";

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kReplyX, kReplyY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    EXPECT_TRUE(shell.Logs("compose: to Tomas Lind  tomas@example.se\n", from));
    EXPECT_TRUE(shell.Logs("compose: Mail | Re: Ferry times\n", from));
    // The keys go into the text: the reply's To line is the sender's.
    const std::vector<int> to = shell.Settled(kComposeTo);
    Type("At 9");
    EXPECT_EQ(shell.Settled(kComposeTo), to);
    SendAndSee("Sent to Tomas Lind, tomas@example.se, from Mail");
    EXPECT_TRUE(Delivered("Mail", "tomas@example.se", "Re: Ferry times"));
    EXPECT_TRUE(shell.Shown("Trelin://message.page", from)) << "back to the e-mail";

    // A reply to a reply keeps one "Re:".
    const std::string again = shell.Base() + "/again.eml";
    {
        std::ofstream out(again, std::ios::binary);
        out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: RE: Ferry times\r\n"
               "Date: Fri, 01 Jan 2027 10:00:00 +0000\r\n"
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThanks.\r\n";
    }
    ASSERT_EQ(shell.RunDevice({"mail", "receive", again, "Mail"}), 0);
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("Mail")}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://message.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kReplyX, kReplyY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    EXPECT_TRUE(shell.Logs("compose: Mail | RE: Ferry times\n", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(StartAMessageProcessTest, APersonReadsOneWayOnTheMessagingPages)
{
    // Ana writes: the phone stores her as "Moreira, Ana", her contact's file-as name.
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+351 912 345 678", "Call me"}), 0);
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kSmsBarY), 0);
    ASSERT_TRUE(shell.Logs("folder: SMS 21 messages", from));
    ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
    // The text messages' rows, the conversation's head, its sender labels and a
    // message opened whole name Ana as Favourites, Calls and her contact do.
    EXPECT_TRUE(shell.Logs("folder: row Ana Moreira | ", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, kFirstRowY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://conversation.page", from));
    EXPECT_TRUE(shell.Logs("conversation: title Ana Moreira\n", from));
    EXPECT_TRUE(shell.Logs("conversation: header Ana Moreira\n", from));
    EXPECT_TRUE(shell.Logs("conversation: row Ana Moreira | Call me", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(120, 68 + 30 + 28), 0);
    ASSERT_TRUE(shell.Shown("Trelin://message.page", from));
    EXPECT_TRUE(shell.Logs("message: text from Ana Moreira | 7 bytes of text", from));
    shell.Settled(kMessageReply);
    EXPECT_EQ(CountNear(shell.Shot(), kMessageReply, kMessagingBlue, 40), 0) << "a text offers no e-mail's reply";
    // A number no contact has reads as the number.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"sms", "receive", "+15551234", "Who is this?"}), 0);
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + Hex("SMS")}), 0);
    EXPECT_TRUE(shell.Logs("folder: row +15551234 | Who is this?", from));
    EXPECT_EQ(shell.Log().find("Moreira, Ana"), std::string::npos) << "the file-as name shows nowhere";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(StartAMessageProcessTest, AMessagePageWithNothingToShowPromisesNothingBelow)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://message.page"}), 0);
    ASSERT_TRUE(shell.Logs("message: none chosen", from));
    ASSERT_TRUE(shell.Shown("Trelin://message.page", from));
    // Judged on the page at rest: its navigation ends a moment before its frame shows.
    ASSERT_FALSE(shell.Settled(kMessageMore).empty());
    ASSERT_FALSE(shell.Settled(kMessageReply).empty());
    const Picture shot = shell.Shot();
    EXPECT_EQ(CountNear(shot, kMessageMore, kMessagingBlue, 40), 0) << "no mark of more below";
    EXPECT_EQ(CountNear(shot, kMessageReply, kMessagingBlue, 40), 0) << "and nothing to reply to";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace startamessagetest
