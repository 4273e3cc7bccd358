/*
 * Checks how a stored message yields its body text, receiver, sender address and type. The
 * store-backed tests deliver a message through the fixture, query the Mail store afresh, and
 * compare what the message reports. Where such a test loops over cases, it deletes the message at
 * the end of each pass, because the query expects exactly one. Address parsing and a message with
 * no store behind it need no fixture and run as plain tests.
 */
#include "services/messaging/MailMessage.h"

#include <gtest/gtest.h>

#include "platform/text/Utf.h"
#include "services/messaging/MailDatabase.h"
#include "tests/services/messaging/MailTestStore.h"
#include "tests/support/Narrow.h"

namespace {

using namespace Trelin::database;
using mailtest::At;
namespace pim = platform::pim;

using testsupport::Utf8;

class MailMessageTest : public mailtest::MailStoreTest {
protected:
    // The only message of the Mail store's inbox.
    std::shared_ptr<MailMessage> Only()
    {
        db = std::make_unique<MailDatabase>(u"Mail", log);
        result = db->SelectMail(nullptr, nullptr);
        // EXPECT, not ASSERT: gtest's fatal checks return without a value, so they can't be used
        // in a function that returns one. After a wrong count the code therefore still goes on to
        // GetShared(0).
        EXPECT_EQ(result->GetCount(), 1);
        return result->GetShared(0);
    }
    // Kept as a member so that a test can still call db->Delete() after Only() returns. Declared
    // before the result, so at the end of a test the result is released first.
    std::unique_ptr<MailDatabase> db;
    boost::intrusive_ptr<MailQueryResult> result;
};

TEST_F(MailMessageTest, ReadsTheBodyFromWhicheverFormItHas)
{
    // A MIME text the store hands out in several blocks, escapes cut between them.
    std::string longText;
    // The same text in quoted-printable. The "=" at a line's end is a soft break that decoding
    // removes, so the two lines written per pass decode to one: "r=C3=A9sum=", "=C3=A9 0" gives
    // "résumé 0".
    std::string longEscaped;
    for (int i = 0; longText.size() < 200 * 1024; ++i) {
        const std::string n = std::to_string(i);
        longText += "r\xC3\xA9sum\xC3\xA9 " + n + "\r\n";
        longEscaped += "r=C3=A9sum=\r\n=C3=A9 " + n + "\r\n";
    }
    struct Case {
        const char *name;
        std::uint32_t kind;
        // A std::string because a case may contain a NUL: the plain case passes its length, 10, to
        // keep all of "café", NUL and "tail", and only the 5 bytes before the NUL are expected
        // back.
        std::string stored;
        // Expected text in UTF-8, whatever charset the stored form used. Literals such as "S\xE9"
        // "ance" are split because a hex escape takes every hex digit after it and would swallow
        // the "a".
        std::string body;
        bool plain;
        bool html;
    } const cases[] = {
        {"mime", pim::MSGSTATUS_HAS_MIME,
         "To: Ann <ann@example.org>\r\nContent-Type: multipart/alternative; boundary=X\r\n\r\n--X\r\n"
         "Content-Type: text/plain; charset=windows-1251\r\n\r\n\xCF\xF0\xE8\r\n--X--\r\n",
         "\xD0\x9F\xD1\x80\xD0\xB8\r\n", true, false},
        {"mime of several blocks", pim::MSGSTATUS_HAS_MIME,
         "To: Ann\r\nContent-Type: multipart/mixed; boundary=X\r\n\r\n--X\r\nContent-Type: text/plain; "
         "charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
             longEscaped + "--X--\r\n",
         longText, true, false},
        {"plain up to its NUL", pim::MSGSTATUS_HAS_PLAIN, std::string("caf\xC3\xA9\0tail", 10), "caf\xC3\xA9", true,
         false},
        {"html without charset is UTF-8", pim::MSGSTATUS_HAS_HTML, "<p>caf\xC3\xA9 &amp; more</p>",
         "caf\xC3\xA9 & more", false, true},
        {"html latin1", pim::MSGSTATUS_HAS_HTML,
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><p>S\xE9"
         "ance</p>",
         "S\xC3\xA9"
         "ance",
         false, true},
        {"html gb18030 in capitals", pim::MSGSTATUS_HAS_HTML,
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GB18030\">\xC4\xE3\xBA\xC3",
         "\xE4\xBD\xA0\xE5\xA5\xBD", false, true},
        {"none", 0, "", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's database and result, so the next message is delivered with no
        // query of this test open. On the first pass both are still null.
        db.reset();
        result.reset();
        Mail(u"Mail", u"Bob <bob@example.org>", u"subject", At(1, 9, 0), c.kind, c.stored);
        auto message = Only();
        ASSERT_TRUE(message);
        EXPECT_EQ(Utf8(message->GetBody()), c.body);
        EXPECT_EQ(message->IsBodyPlainText(), c.plain);
        EXPECT_EQ(message->IsBodyHTML(), c.html);
        // Leaves the inbox empty again; otherwise the next pass would find two messages and the
        // count in Only() would fail.
        EXPECT_EQ(db->Delete(message.get()), Success);
    }
}

TEST_F(MailMessageTest, TakesTheReceiverFromTheMimeText)
{
    // Mail() sets no receiver of its own, so the one expected below can only come from the text's
    // headers. With two To lines, the later is the one expected.
    Mail(u"Mail", u"x@example.org", u"s", At(1, 9, 0), pim::MSGSTATUS_HAS_MIME,
         "To: first\r\nTo: Ann <ann@example.org>\r\nContent-Type: text/plain\r\n\r\nbody");
    auto message = Only();
    EXPECT_EQ(Utf8(message->GetReceiver()), "Ann <ann@example.org>");
    EXPECT_EQ(Utf8(MailMessage::GetRawAddress(message->GetReceiver())), "ann@example.org");
    EXPECT_EQ(message->GetMessageType(), Email);
    EXPECT_EQ(Utf8(message->GetSenderAddress()), "x@example.org");
}

TEST_F(MailMessageTest, KnowsItsTypeByItsClass)
{
    // The rows fix the matching rules: a suffix after the SMS class still counts as SMS, while
    // "ipm.note" in lower case is Other, so case matters.
    struct Case {
        const char16_t *messageClass;
        MessageType type;
    } const cases[] = {{u"IPM.SMStext", SMS}, {u"IPM.SMStext.SIM", SMS}, {u"IPM.MMS", MMS},
                       {u"IPM.Note", Email},  {u"ipm.note", Other},      {u"IPM.Appointment", Other}};
    for (const Case &c : cases) {
        pim::IncomingMessage m;
        m.store = u"Mail";
        m.messageClass = c.messageClass;
        // Each double quote in the address is expected back with a backslash before it.
        m.senderAddress = u"\"quoted\" <q@example.org>";
        Deliver(m);
        auto message = Only();
        EXPECT_EQ(message->GetMessageType(), c.type) << platform::text::ToUtf8(c.messageClass);
        EXPECT_EQ(Utf8(message->GetSenderAddress()), "\\\"quoted\\\" <q@example.org>");
        db->Delete(message.get());
    }
}

TEST(MailMessageAddressTest, RawAddress)
{
    // The last bracketed part wins, so "<a> and <b>" gives "b". Without a ">" after the last "<",
    // as in "odd > order <", the whole text comes back.
    struct Case {
        const char16_t *text;
        const char *raw;
    } const cases[] = {
        {u"Ann <ann@example.org>", "ann@example.org"},
        {u"ann@example.org", "ann@example.org"},
        {u"odd > order <", "odd > order <"},
        {u"<a> and <b>", "b"},
        {u"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(MailMessage::GetRawAddress(Bstrlib::BString(c.text))), c.raw);
}

TEST(MailMessageUnboundTest, AMessageWithoutAStoreLoadsNothing)
{
    MailMessage message;
    EXPECT_FALSE(message.Load(false));
    EXPECT_TRUE(message.GetUnread());
    EXPECT_EQ(message.GetSize(), 0u);
    EXPECT_EQ(message.GetBody().length(), 0);
    EXPECT_EQ(message.GetMessageType(), Other);
    // Nothing is checked afterwards: the call only has to return when there is no store to write
    // to.
    message.SetUnread(false);
}

} // namespace
