#include "services/messaging/MimeBodyReader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf.h"

namespace {

using Trelin::messaging::MimeBodyReader;

struct Read {
    std::string body;
    std::string to;
};

Read ReadMessage(const std::string &raw, bool wantRecipients = true)
{
    Bstrlib::BString body;
    Bstrlib::BString to;
    MimeBodyReader reader(wantRecipients ? &to : nullptr, &body);
    reader.Feed(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    return {platform::text::ToUtf8(body.view()), platform::text::ToUtf8(to.view())};
}

std::string Plain(const std::string &headers, const std::string &body)
{
    return "Content-Type: text/plain\r\n" + headers + "\r\n" + body;
}

TEST(MimeBodyReaderTest, DecodesTransferEncodings)
{
    struct Case {
        const char *name;
        std::string message;
        std::string body;
    } const cases[] = {
        {"base64 three digits", Plain("Content-Transfer-Encoding: base64\r\n", "QUJD"), "ABC"},
        {"base64 one pad", Plain("Content-Transfer-Encoding: base64\r\n", "QUI="), "AB"},
        {"base64 two pads", Plain("Content-Transfer-Encoding: base64\r\n", "QQ=="), "A"},
        {"base64 across lines", Plain("Content-Transfer-Encoding: base64\r\n", "QU\r\nJD\r\nQUJD"), "ABCABC"},
        {"base64 incomplete group dropped", Plain("Content-Transfer-Encoding: base64\r\n", "QUJDQU"), "ABC"},
        {"base64 written in capitals", Plain("Content-Transfer-Encoding: Base64\r\n", "QUJD"), "ABC"},
        {"qp hex", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "=41=42"), "AB"},
        {"qp lower-case hex stays", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "a=3db"), "a=3db"},
        {"qp bad digit stays", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "x=4Gy"), "x=4Gy"},
        {"qp soft break", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "a=\r\nb"), "ab"},
        {"qp soft break after blanks", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "a= \t\r\nb"), "ab"},
        {"qp bare LF break stays", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "a=\nb"), "a=\nb"},
        {"qp escape 3d", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "1=3D2"), "1=2"},
        {"qp double equals", Plain("Content-Transfer-Encoding: quoted-printable\r\n", "==41"), "=A"},
        {"identity", Plain("", "as is =41"), "as is =41"},
        {"unknown encoding passes", Plain("Content-Transfer-Encoding: x-uuencode\r\n", "QUJD"), "QUJD"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadMessage(c.message).body, c.body) << c.name;
}

TEST(MimeBodyReaderTest, ReadsHeaders)
{
    struct Case {
        const char *name;
        std::string message;
        std::string to;
        std::string body;
    } const cases[] = {
        {"second to wins", "To: first\r\nTo: second\r\nContent-Type: text/plain\r\n\r\nx", "second", "x"},
        {"folded header joins", "To: a\r\n b\r\nContent-Type: text/plain\r\n\r\nx", "ab", "x"},
        {"capital names", "TO: A\r\nCONTENT-TYPE: TEXT/PLAIN\r\n\r\nx", "A", "x"},
        {"empty header value", "To:\r\nContent-Type: text/plain\r\n\r\nx", "", "x"},
        {"bare LF lines", "To: lf\nContent-Type: text/plain\n\nbody", "lf", "body"},
        {"utf-8 to", "To: J\xC3\xBCrgen\r\n\r\nx", "J\xC3\xBCrgen", ""},
        {"no content type: body dropped", "To: a\r\n\r\ntext", "a", ""},
        {"text/html converted", "Content-Type: text/html\r\n\r\n<p>a</p><p>b</p>", "", "a\nb"},
        {"other text kept out", "Content-Type: text/calendar\r\n\r\nBEGIN", "", ""},
    };
    for (const Case &c : cases) {
        const Read read = ReadMessage(c.message);
        EXPECT_EQ(read.to, c.to) << c.name;
        EXPECT_EQ(read.body, c.body) << c.name;
    }
}

TEST(MimeBodyReaderTest, SplitsMultipartBodies)
{
    const std::string alternative = "To: x@example.org\r\n"
                                    "Content-Type: multipart/alternative; boundary=X\r\n\r\n"
                                    "preamble\r\n--X\r\nContent-Type: text/plain\r\n\r\nplain text\r\n"
                                    "--X\r\nContent-Type: text/html\r\n\r\n<b>html</b>\r\n--X--\r\nepilogue";
    EXPECT_EQ(ReadMessage(alternative).body, "plain text\r\n") << "the line end before a delimiter stays in the part";
    EXPECT_EQ(ReadMessage(alternative).to, "x@example.org");

    const std::string htmlFirst = "Content-Type: multipart/alternative; boundary=\"b;1\"\r\n\r\n"
                                  "--b;1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>first</p>\r\n"
                                  "--b;1\r\nContent-Type: text/plain\r\n\r\nsecond\r\n--b;1--\r\n";
    EXPECT_EQ(ReadMessage(htmlFirst).body, "first") << "the first text leaf wins; a quoted boundary is cut at its ';'";

    const std::string quoted = "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
                               "--outer\r\nContent-Type: multipart/alternative; boundary=inner\r\n\r\n"
                               "--inner\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n\r\nS=E9ance\r\n"
                               "--inner\r\nContent-Type: text/plain\r\n\r\nlater\r\n--inner--\r\n"
                               "--outer\r\nContent-Type: text/plain\r\n\r\nattachment\r\n--outer--\r\n";
    EXPECT_EQ(ReadMessage(quoted).body, "S\xC3\xA9" "ance\r\n") << "nested parts, latin1 through its charset";

    const std::string noBoundary = "Content-Type: multipart/mixed\r\n\r\n--\r\nContent-Type: text/plain\r\n\r\nbody";
    EXPECT_EQ(ReadMessage(noBoundary).body, "body") << "without a boundary the delimiter is \"--\"";

    const std::string afterClose = "Content-Type: multipart/mixed; boundary=Q\r\n\r\n--Q--\r\n"
                                   "--Q\r\nContent-Type: text/plain\r\n\r\nlost";
    EXPECT_EQ(ReadMessage(afterClose).body, "") << "bytes after the closing delimiter are ignored";
}

TEST(MimeBodyReaderTest, DecodesCharsets)
{
    struct Case {
        const char *name;
        std::string message;
        std::string body;
    } const cases[] = {
        {"cp1251", "Content-Type: text/plain; charset=windows-1251\r\n\r\n\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"koi8-r", "Content-Type: text/plain; charset=KOI8-R\r\n\r\n\xF0", "\xD0\x9F"},
        {"gb18030", "Content-Type: text/plain; charset=gb18030\r\n\r\n\xC4\xE3", "\xE4\xBD\xA0"},
        {"unknown is cp1252", "Content-Type: text/plain; charset=x-unknown\r\n\r\n\x80", "\xE2\x82\xAC"},
        {"none is cp1252", "Content-Type: text/plain\r\n\r\n\xE9", "\xC3\xA9"},
        {"utf-8", "Content-Type: text/plain; charset=\"UTF-8\"\r\n\r\n\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadMessage(c.message).body, c.body) << c.name;
}

TEST(MimeBodyReaderTest, RefusesNestingBeyondItsLimitAtBoundedCost)
{
    // 10,000 levels of multipart, with a text part at the bottom: the deep part is absent.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "z\r\n\r\n--b" + std::to_string(i) + "z\r\n";
    deep += "Content-Type: text/plain\r\n\r\ndeep";
    EXPECT_EQ(ReadMessage(deep).body, "");

    // Within the limit the text is found.
    std::string shallow;
    for (int i = 0; i < 10; ++i)
        shallow += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "z\r\n\r\n--b" + std::to_string(i) + "z\r\n";
    shallow += "Content-Type: text/plain\r\n\r\nfound";
    EXPECT_EQ(ReadMessage(shallow).body, "found");
}

TEST(MimeBodyReaderTest, ReadsALargeMessage)
{
    std::string body;
    while (body.size() < 5u << 20)
        body += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n";
    const std::string raw = Plain("Content-Transfer-Encoding: base64\r\n", body);
    const std::string text = ReadMessage(raw).body;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(text.size() % 26, 0u);
}

TEST(MimeBodyReaderTest, EmptyAndHeaderOnlyInputs)
{
    EXPECT_EQ(ReadMessage("").body, "");
    EXPECT_EQ(ReadMessage("To: only\r\n").to, "") << "without the empty line the headers never complete";
    EXPECT_EQ(ReadMessage("To: only\r\n\r\n").to, "") << "input ending right after the headers reports nothing";
    EXPECT_EQ(ReadMessage(":::\r\n\r\n").body, "");
}

} // namespace
