/*
 * These tests check a mail body reader that pulls the recipients and the first readable text out
 * of a raw message. Small helpers build messages: one adds a plain-text header, two encode bytes
 * as base64 or quoted-printable, one makes repeatable byte mixes. The short tests pass a message
 * through ReadMessage and compare UTF-8 with literal tables. The long ones fill the output strings
 * directly and compare UTF-16 with what DecodeToUtf16 gives for the same bytes, so they test
 * slicing and splitting rather than the code page tables. One test also drives the reader block by
 * block through Begin, Take and End.
 */
#include "services/messaging/MimeBodyReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/text/Utf.h"
#include "services/messaging/CodePageFromCharset.h"

namespace {

using Trelin::messaging::MimeBodyReader;

// Both fields are UTF-8, whatever charset the message used, so the tables can hold expected text
// as byte literals.
struct Read {
    std::string body;
    std::string to;
};

// Hands the whole message to Feed in one call. A null recipients pointer is a valid argument to
// the reader, and then the returned recipients stay empty because nothing is given the address of
// that string.
Read ReadMessage(const std::string &raw, bool wantRecipients = true)
{
    Bstrlib::BString body;
    Bstrlib::BString to;
    // The reader gets only the addresses of the two strings and fills them during Feed. They are
    // declared before it, so they are destroyed after it.
    MimeBodyReader reader(wantRecipients ? &to : nullptr, &body);
    reader.Feed(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    return {platform::text::ToUtf8(body.view()), platform::text::ToUtf8(to.view())};
}

// The extra headers must be empty or end in their own line end, because the line end added after
// them has to form the empty line that closes the headers. With no extra headers it directly
// follows the Content-Type line and does the same job.
std::string Plain(const std::string &headers, const std::string &body)
{
    return "Content-Type: text/plain\r\n" + headers + "\r\n" + body;
}

// Packs three bytes into 24 bits and writes them as four digits of six bits. The single byte "A"
// is 0x41, so the group is 0x410000: its top two digits are both 16, which is Q, and the two
// missing bytes become pads, giving "QQ==".
std::string Base64(const std::string &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps a byte such as 0xE9 from being sign-extended over the
        // rest of the group where char is signed.
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[group >> 18];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
        // The group that starts at offset 54 of each 57 bytes is the nineteenth on its line, so
        // lines hold 76 digits. Input that ends in this group gets a line end after its last digit
        // too.
        if (i % 57 == 54)
            out += "\r\n";
    }
    return out;
}

// Letters and digits as they are, every other byte escaped, soft breaks between.
std::string QuotedPrintable(const std::string &bytes)
{
    std::string out;
    std::size_t line = 0;
    for (const char c : bytes) {
        // Room for "=", two hex digits and the terminator. The cast through unsigned char below
        // matters for this size: a signed 0xC3 would print as FFFFFFC3 and be cut to "=FF".
        char escaped[4];
        // Capitals are escaped as well, as are blanks, line ends and "-". The encoded text
        // therefore holds no raw "-", and in a multipart message the splitter cannot meet a
        // delimiter inside it.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            escaped[0] = c, escaped[1] = 0;
        else
            std::snprintf(escaped, sizeof escaped, "=%02X", unsigned(static_cast<unsigned char>(c)));
        out += escaped;
        // The count is at most 70 before an escape of three characters is added, so a line reaches
        // 73 characters and 74 with its soft break, inside the 76 that quoted-printable allows.
        if ((line += std::char_traits<char>::length(escaped)) > 70) {
            out += "=\r\n";
            line = 0;
        }
    }
    return out;
}

// Text of the kind a decoder must not split wrongly: whole, cut and stray UTF-8
// sequences, GB18030 pieces, bytes of every value, line ends, and the delimiter's
// first byte.
std::string MixedBytes(std::size_t size, unsigned seed)
{
    // The pieces are added as C strings, so none can hold a zero byte; zeros come only from the
    // random bytes below. The GB18030 pieces are a whole four-byte sequence, the first half of
    // one, and a two-byte character.
    static const char *const pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\xE2\x82", "\xF0\x9F",
                                         "\x80", "\xBF\xBF\xBF\xBF", "\xFF", "\x81\x30\x81\x30", "\x81\x30", "\xC4\xE3",
                                         "plain text ", "\r\n", "\n", "-", "--"};
    // The standard fixes the output of mt19937 for a given seed, and the draws are reduced with %
    // instead of a library distribution, so a seed gives the same bytes on every platform and a
    // failure can be repeated.
    std::mt19937 random(seed);
    std::string out;
    // The result can run over the asked size by up to ten bytes, since the longest piece has
    // eleven.
    while (out.size() < size) {
        if (random() % 4 == 0)
            out += char(random() % 256);
        else
            out += pieces[random() % std::size(pieces)];
    }
    return out;
}

// Among the base64 rows, bytes outside the alphabet are skipped without ending a group, and a pad
// ends only its own group. In "QU=D" the pad counts as a zero digit, which makes the bytes 41 40
// 03, and the one pad takes off the last, leaving "A@". In the quoted-printable rows an "="
// without two capital hex digits or a CRLF after it stays as text, so "==41" keeps the first "="
// and decodes the rest to "=A".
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
        {"base64 stray byte inside a group", Plain("Content-Transfer-Encoding: base64\r\n", "QUJDQ*UJ\tD.QUJD"),
         "ABCABCABC"},
        {"base64 line end inside a group", Plain("Content-Transfer-Encoding: base64\r\n", "QUJDQ\r\nUJDQUJD"),
         "ABCABCABC"},
        {"base64 groups after a pad", Plain("Content-Transfer-Encoding: base64\r\n", "QUJDQQ==QUJDQUI=QUJD"),
         "ABCAABCABABC"},
        {"base64 pad inside a group", Plain("Content-Transfer-Encoding: base64\r\n", "QU=DQUJD"), "A@ABC"},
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

// A later To header replaces an earlier one, and a folded line is joined without its line end or
// leading blank. The body depends on the content type: plain text is passed on, HTML is converted
// with its paragraphs as lines, and any other type, or none, leaves the body empty while the
// recipients are still reported.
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

// Each message holds more than one candidate text or an oddly formed delimiter, and the expected
// body shows which part was taken and where it was cut.
TEST(MimeBodyReaderTest, SplitsMultipartBodies)
{
    const std::string alternative = "To: x@example.org\r\n"
                                    "Content-Type: multipart/alternative; boundary=X\r\n\r\n"
                                    "preamble\r\n--X\r\nContent-Type: text/plain\r\n\r\nplain text\r\n"
                                    "--X\r\nContent-Type: text/html\r\n\r\n<b>html</b>\r\n--X--\r\nepilogue";
    EXPECT_EQ(ReadMessage(alternative).body, "plain text\r\n") << "the line end before a delimiter stays in the part";
    EXPECT_EQ(ReadMessage(alternative).to, "x@example.org");

    // The boundary is cut to "b", and the lines that begin with "--b;1" still begin with "--b", so
    // the parts are found. The HTML conversion drops the line end before the delimiter, which a
    // plain part would keep.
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
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ance" is one.
    EXPECT_EQ(ReadMessage(quoted).body, "S\xC3\xA9" "ance\r\n") << "nested parts, latin1 through its charset";

    const std::string noBoundary = "Content-Type: multipart/mixed\r\n\r\n--\r\nContent-Type: text/plain\r\n\r\nbody";
    EXPECT_EQ(ReadMessage(noBoundary).body, "body") << "without a boundary the delimiter is \"--\"";

    const std::string afterClose = "Content-Type: multipart/mixed; boundary=Q\r\n\r\n--Q--\r\n"
                                   "--Q\r\nContent-Type: text/plain\r\n\r\nlost";
    EXPECT_EQ(ReadMessage(afterClose).body, "") << "bytes after the closing delimiter are ignored";
}

// Each row uses bytes whose meaning depends on the code page. 0x80 is the euro sign in cp1252 but
// a control character in iso-8859-1, so the row for an unknown charset tells those two apart,
// while 0xE9 in the row without a charset reads the same in both. Charset names match in any case
// and with quotes around them.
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

// A long plain part is decoded a slice at a time where its code page allows it; the
// text must be just what decoding all of it at once gives, whatever the encoding
// and however the part's bytes arrive (one block, the decoders' blocks, or cut at
// each "-" by the multipart splitter).
TEST(MimeBodyReaderTest, DecodesALongPlainPartAsWhole)
{
    // Code pages of one character per byte, bytes they leave undefined among them
    // (us-ascii, windows-1253, iso-8859-7), and code pages decoded only whole.
    const char *const charsets[] = {"utf-8", "iso-8859-1", "windows-1251", "koi8-r", "", "gb18030", "windows-1255", "utf-16",
                                    "us-ascii", "windows-1253", "iso-8859-7", "ibm866", "macintosh"};
    // Sequences of seven bytes: some slice ends inside one, whatever the slice size.
    std::string repeated;
    // Seven bytes decode to three UTF-16 units, two of them a surrogate pair, so a slice that cuts
    // a sequence shows as a wrong length or wrong units.
    while (repeated.size() < 300 * 1024)
        repeated += "\xF0\x9F\x98\x80\xE2\x82\xAC";
    // Each charset draws two new seeds, 1 and 2 for the first, 3 and 4 for the next. The array
    // below is a braced list, which is evaluated from left to right, so the seeds go to the same
    // texts on every compiler.
    unsigned seed = 1;
    for (const char *charset : charsets) {
        // A long text, decoded in slices, a short one and none.
        const std::string texts[] = {MixedBytes(300 * 1024, seed++), repeated, MixedBytes(2000, seed++), ""};
        for (const std::string &bytes : texts) {
            // An empty charset leaves the parameter out altogether, and the expected text is then
            // decoded with code page 0. The string ends in one line end, so each message has to
            // add another to close the headers.
            const std::string contentType = std::string("Content-Type: text/plain") + (*charset ? "; charset=" : "") + charset + "\r\n";
            const unsigned codePage = *charset ? Trelin::messaging::CodePageFromCharset(Bstrlib::BString::__ASCIIToBString(charset)) : 0;
            const struct {
                const char *name;
                std::string message;
                // Inside a multipart the line end before the delimiter belongs to the part, so
                // those rows expect two more bytes. The boundary "=_b" cannot turn up in
                // quoted-printable text, where "=" is followed by hex digits or a line end.
                std::string text; // the part's decoded bytes
            } cases[] = {
                {"as is", contentType + "\r\n" + bytes, bytes},
                {"base64", contentType + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(bytes), bytes},
                {"quoted-printable", contentType + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + QuotedPrintable(bytes), bytes},
                {"in a multipart",
                 "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\n" + contentType + "\r\n" + bytes + "\r\n--=_b--\r\n",
                 bytes + "\r\n"},
                // The splitter hands a long part on in slices: escapes cut between them.
                {"quoted-printable in a multipart",
                 "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\n" + contentType +
                     "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + QuotedPrintable(bytes) + "\r\n--=_b--\r\n",
                 bytes + "\r\n"},
            };
            for (const auto &c : cases) {
                // The UTF-16 units are compared as the reader wrote them, not through ReadMessage,
                // so no second conversion stands between the decoder and the check.
                Bstrlib::BString body;
                MimeBodyReader(nullptr, &body).Feed(reinterpret_cast<const unsigned char *>(c.message.data()), c.message.size());
                const std::u16string expected = Trelin::messaging::DecodeToUtf16(c.text, codePage);
                EXPECT_EQ(std::size_t(body.length()), expected.size()) << c.name << ", charset " << charset;
                // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of thousands
                // of units; the length check before it already gives two readable numbers.
                EXPECT_TRUE(body.view() == expected) << c.name << ", charset " << charset;
            }
        }
    }
}

TEST(MimeBodyReaderTest, DecodesAPartOfSeveralMegabytesByItsTable)
{
    // A body this large is written around the cache: every unit lands right at each
    // alignment, in runs of ASCII and among other bytes, whole and in escaped slices.
    const std::string mixed = MixedBytes(9u << 19, 7);
    std::string mostlyAscii;
    // The line has 58 bytes, five of them above 0x7F. As 58 is not a multiple of 16, those five
    // fall at another offset within a 16-byte block on the next line.
    while (mostlyAscii.size() < 9u << 19)
        mostlyAscii += "minutes of the meeting, \xE9t\xE9 \x80\x9F\xFF and the rest of the line\r\n";
    const std::string *const texts[] = {&mixed, &mostlyAscii};
    // Encoded once, ahead of the charset loop, since the escapes do not depend on the charset. The
    // order must match the array of texts, because one index picks from both.
    const std::string escaped[] = {QuotedPrintable(mixed), QuotedPrintable(mostlyAscii)};
    for (const char *charset : {"iso-8859-1", "windows-1251", "us-ascii"}) {
        const unsigned codePage = Trelin::messaging::CodePageFromCharset(Bstrlib::BString::__ASCIIToBString(charset));
        const std::string contentType = std::string("Content-Type: text/plain; charset=") + charset + "\r\n";
        for (std::size_t t = 0; t < std::size(texts); ++t) {
            const std::string *const bytes = texts[t];
            const struct {
                const char *name;
                std::string message;
                std::string text;
            } cases[] = {
                {"as is", contentType + "\r\n" + *bytes, *bytes},
                {"quoted-printable in a multipart",
                 "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\n" + contentType +
                     "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + escaped[t] + "\r\n--=_b--\r\n",
                 *bytes + "\r\n"},
            };
            for (const auto &c : cases) {
                Bstrlib::BString body;
                MimeBodyReader(nullptr, &body).Feed(reinterpret_cast<const unsigned char *>(c.message.data()), c.message.size());
                const std::u16string expected = Trelin::messaging::DecodeToUtf16(c.text, codePage);
                // This has to stop the test on a difference: the mismatch call below reads as many
                // units from the body as the expected text has, and a shorter body would be read
                // past its end.
                ASSERT_EQ(std::size_t(body.length()), expected.size()) << c.name << ", charset " << charset;
                // The first iterator returned points into the expected text and the second into
                // the body. The distance checked below is therefore the index of the first wrong
                // unit, which a failure prints in place of the text.
                const auto [got, want] = std::mismatch(expected.begin(), expected.end(), body.view().begin());
                EXPECT_EQ(got - expected.begin(), std::ptrdiff_t(expected.size())) << c.name << ", charset " << charset;
            }
        }
    }
}

// A message as mail comes: text and HTML as alternatives, a photo and a text
// attachment. Read from a store in blocks of any size it gives what it gives whole:
// escapes, base64 groups and delimiters cut between blocks, and base64 decoded byte
// for byte (the first text part here is any bytes, in base64, read by a code page
// of one unit per byte).
TEST(MimeBodyReaderTest, ReadsAMessageInBlocksAsAWhole)
{
    std::mt19937 random(11);
    std::string bytes;
    // 70,001 is two more than a multiple of three, so the base64 form ends in a group with one
    // pad.
    for (int i = 0; i < 70001; ++i)
        bytes += char(random() % 256);
    // The text holds a literal "=", which has to travel as =3D, and characters of two and three
    // bytes, whose escapes small blocks cut in the middle.
    std::string text;
    while (text.size() < 40000)
        text += "Caf\xC3\xA9 =\xE2\x82\xAC 1,250 for the r\xC3\xA9sum\xC3\xA9 of the meeting, " +
                std::to_string(random() % 1000) + "\r\n";
    const std::string photo = Base64(MixedBytes(30001, 3));
    // Wraps the given part, which brings its own headers and empty line, as the first alternative.
    // The HTML, the photo and the text attachment come after it and must add nothing to the body.
    // The two delimiters share their first eight characters, "------=_", so the splitter has to
    // look beyond those to tell the inner one from the outer one, even when a block ends there.
    const auto mail = [&](const std::string &first) {
        return "To: =?UTF-8?B?QW5u?= <ann@example.org>\r\n"
               "Content-Type: multipart/mixed;\r\n\tboundary=\"----=_mixed\"\r\n\r\n"
               "This is a multi-part message in MIME format.\r\n------=_mixed\r\n"
               "Content-Type: multipart/alternative; boundary=\"----=_alt\"\r\n\r\n------=_alt\r\n" +
               first +
               "\r\n------=_alt\r\nContent-Type: text/html; charset=utf-8\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\n" +
               Base64("<p>" + text + "</p>") +
               "\r\n------=_alt--\r\n\r\n------=_mixed\r\n"
               "Content-Type: image/jpeg; name=\"a.jpg\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               photo +
               "\r\n------=_mixed\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
               "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
               QuotedPrintable(text) + "\r\n------=_mixed--\r\n";
    };
    const auto decoded = [](const std::string &part, const char *charset) {
        return Trelin::messaging::DecodeToUtf16(
            part, Trelin::messaging::CodePageFromCharset(Bstrlib::BString::__ASCIIToBString(charset)));
    };
    const struct {
        const char *name;
        std::string message;
        // The quoted-printable row keeps the line end before the delimiter. The base64 row does
        // not, because CR and LF are not base64 digits and decode to nothing.
        std::u16string body;
    } cases[] = {
        {"quoted-printable UTF-8 text",
         mail("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
              QuotedPrintable(text)),
         decoded(text + "\r\n", "utf-8")},
        {"base64 bytes of iso-8859-1",
         mail("Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
              Base64(bytes)),
         decoded(bytes, "iso-8859-1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string &expected = c.body;
        const Read whole = ReadMessage(c.message);
        // The encoded word in the To header is passed on as it stands, and is not decoded to the
        // name.
        EXPECT_EQ(whole.to, "=?UTF-8?B?QW5u?= <ann@example.org>");
        EXPECT_TRUE(platform::text::FromUtf8(whole.body) == expected);
        // Blocks of one byte cut at every possible place. Three and seven drift against base64
        // groups of four digits, as does the odd 4093, four would keep step with them but for the
        // line ends, and the last size delivers the message in a single block.
        for (const std::size_t block : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(7),
                                        std::size_t(4093), std::size_t(64 * 1024), c.message.size()}) {
            Bstrlib::BString body;
            Bstrlib::BString to;
            MimeBodyReader reader(&to, &body);
            // Begin gets the size of the whole message, not of a block. The blocks then follow in
            // order and add up to that size, the last one being shorter where needed, and End
            // comes before the strings are read.
            reader.Begin(c.message.size());
            for (std::size_t at = 0; at < c.message.size(); at += block)
                reader.Take(reinterpret_cast<const unsigned char *>(c.message.data()) + at,
                            std::min(block, c.message.size() - at));
            reader.End();
            EXPECT_TRUE(body.view() == expected) << "blocks of " << block;
            EXPECT_EQ(platform::text::ToUtf8(to.view()), whole.to) << "blocks of " << block;
        }
    }
}

TEST(MimeBodyReaderTest, RefusesNestingBeyondItsLimitAtBoundedCost)
{
    // 10,000 levels of multipart, with a text part at the bottom: the deep part is absent.
    std::string deep;
    // The "z" after the number keeps one boundary from being the start of another: "b1" would also
    // match the lines of "b10", while "b1z" does not match "b10z".
    for (int i = 0; i < 10000; ++i)
        deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "z\r\n\r\n--b" + std::to_string(i) + "z\r\n";
    deep += "Content-Type: text/plain\r\n\r\ndeep";
    EXPECT_EQ(ReadMessage(deep).body, "");

    // Within the limit the text is found.
    std::string shallow;
    // Ten levels must work and ten thousand must not, so the reader's limit may lie anywhere
    // between without changing this test.
    for (int i = 0; i < 10; ++i)
        shallow += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "z\r\n\r\n--b" + std::to_string(i) + "z\r\n";
    shallow += "Content-Type: text/plain\r\n\r\nfound";
    EXPECT_EQ(ReadMessage(shallow).body, "found");
}

TEST(MimeBodyReaderTest, ReadsALargeMessage)
{
    std::string body;
    // Each line is 36 digits for the 26 capitals, eight full groups and one with a pad, so the
    // decoder has to start a new group after a pad on every line.
    while (body.size() < 5u << 20)
        body += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n";
    const std::string raw = Plain("Content-Transfer-Encoding: base64\r\n", body);
    const std::string text = ReadMessage(raw).body;
    // An empty text would pass the remainder check below, as 0 % 26 is 0.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A byte lost or added on a single line would leave a remainder here, though the opening
    // letters were right.
    EXPECT_EQ(text.size() % 26, 0u);
}

TEST(MimeBodyReaderTest, ReadsAContentTypeOfManyParameters)
{
    // Each parameter used to cost a copy of the rest of the header: hostile
    // headers like this one took minutes.
    std::string contentType = "Content-Type: text/plain";
    // Each parameter is five characters, so the header grows to about a million bytes before the
    // charset, which stands last and is reached only after all the others.
    for (int i = 0; i < 200000; ++i)
        contentType += "; p=v";
    // 0xCF is a Cyrillic letter in windows-1251 but an accented Latin one in cp1252, the fallback,
    // so a charset that was missed would show in the result.
    const std::string raw = contentType + "; charset=windows-1251\r\n\r\n\xCF";
    Bstrlib::BString body;
    MimeBodyReader(nullptr, &body).Feed(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    EXPECT_EQ(platform::text::ToUtf8(body.view()), "\xD0\x9F");
}

TEST(MimeBodyReaderTest, KeepsNoRoomForTheRestOfTheMessage)
{
    // A text long enough to be decoded in slices, into room for the whole message,
    // ahead of a large attachment: the body keeps about its own size.
    std::string text;
    while (text.size() < 100 * 1024)
        text += "the minutes of the meeting\r\n";
    const std::string raw = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n" + text +
                            "\r\n--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                            Base64(std::string(2u << 20, 'x')) + "\r\n--b--\r\n";
    Bstrlib::BString body;
    MimeBodyReader(nullptr, &body).Feed(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    // The two extra units are the line end before the delimiter, which stays in the part.
    ASSERT_EQ(std::size_t(body.length()), text.size() + 2);
    // The text is about 100 KiB and the encoded attachment about 2.8 million characters, so a body
    // that still held room for the whole message would be far over this bound.
    EXPECT_LE(body.capacity(), 2 * body.length() + 2);
}

// The recipients are reported only once something follows the empty line: "To: only" with nothing
// after it gives none, whereas a single byte of body is enough in the header tests above.
TEST(MimeBodyReaderTest, EmptyAndHeaderOnlyInputs)
{
    EXPECT_EQ(ReadMessage("").body, "");
    EXPECT_EQ(ReadMessage("To: only\r\n").to, "") << "without the empty line the headers never complete";
    EXPECT_EQ(ReadMessage("To: only\r\n\r\n").to, "") << "input ending right after the headers reports nothing";
    EXPECT_EQ(ReadMessage(":::\r\n\r\n").body, "");
}

} // namespace
