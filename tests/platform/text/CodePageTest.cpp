/*
 * Tests the decoding of bytes in numbered code pages to UTF-16 through three entry points: one
 * appends to a string, one measures or fills a caller's buffer, and a strict one rejects malformed
 * bytes. The appending form puts U+FFFD where bytes are invalid; the strict form answers -1
 * instead. An unknown code page is a failure and leaves the output as it was.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::text;

std::u16string Decode(unsigned codePage, std::string_view bytes)
{
    std::u16string out;
    EXPECT_TRUE(AppendCodePage(out, codePage, bytes)) << codePage;
    return out;
}

TEST(CodePageTest, CodePagesThroughIconv)
{
    EXPECT_EQ(Decode(1252, "\x80 caf\xE9"), u"\u20AC caf\u00E9");
    EXPECT_EQ(Decode(28591, "\xE9\xFF"), u"\u00E9\u00FF");
    EXPECT_EQ(Decode(1251, "\xC4\xE0"), u"\u0414\u0430");
    EXPECT_EQ(Decode(932, "\x82\xA0\x83\x41"), u"\u3042\u30A2");
    // The text holds a zero byte, so its length is passed explicitly. Bytes pair up low byte
    // first: 61 00 is 'a' and 16 04 is U+0416.
    EXPECT_EQ(Decode(1200, std::string_view("a\0\x16\x04", 4)), u"a\u0416");
    EXPECT_EQ(Decode(CodePageUtf8, "\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(Decode(CodePageAnsi, "\xC3\xA9"), u"\u00E9");
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(Decode(20127, "a\xFF" "b"), u"a\uFFFD" u"b") << "invalid bytes become U+FFFD";
    EXPECT_EQ(Decode(932, "x\x82"), u"x\uFFFD") << "a cut sequence at the end";
}

TEST(CodePageTest, MeasureThenFill)
{
    const std::string_view bytes = "\x80\x80\x80";
    EXPECT_EQ(MultiByteToWide(1252, bytes, nullptr, 0), 3);
    // Zeroed and one unit larger than the result, so the string built from it below ends after the
    // three units.
    char16_t out[4] = {};
    EXPECT_EQ(MultiByteToWide(1252, bytes, out, 4), 3);
    EXPECT_EQ(std::u16string(out), u"\u20AC\u20AC\u20AC");
    EXPECT_EQ(MultiByteToWide(1252, bytes, out, 2), 0) << "too small";
    EXPECT_EQ(MultiByteToWide(12345, bytes, nullptr, 0), 0) << "unknown code page";
    EXPECT_FALSE(IsCodePageSupported(12345));
    EXPECT_TRUE(IsCodePageSupported(1252));
    std::u16string untouched = u"keep";
    EXPECT_FALSE(AppendCodePage(untouched, 12345, "x"));
    EXPECT_EQ(untouched, u"keep");
}

TEST(CodePageTest, StrictMultiByteConversion)
{
    struct Case
    {
        const char *text;
        size_t bytes;
        ptrdiff_t units; // -1: rejected
    };
    const Case cases[] = {
        {"abc", 3, 3},
        {"abc", 99, 3},              // stops at the NUL
        {"abc", 2, 2},               // stops at the length
        {"\xC3\xA9", 2, 1},
        {"\xF0\x9F\x98\x80", 4, 2},  // a surrogate pair
        {"\xC3\xA9", 1, -1},         // cut by the length
        {"\xC0\xAF", 2, -1},         // overlong
        {"\xED\xA0\x80", 3, -1},     // an encoded surrogate
        {"\xF4\x90\x80\x80", 4, -1}, // beyond U+10FFFF
        {"\x80", 1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeMultiByte(nullptr, c.text, c.bytes, 0), c.units) << (&c - cases);

    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    // Room for two units: 'a' takes one, and the pair needs two where one is left, so decoding
    // stops and the second unit keeps its '#'.
    EXPECT_EQ(DecodeMultiByte(out, "a\xF0\x9F\x98\x80" "b", 10, 2), 1) << "a pair is never split";
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], u'#');
}

} // namespace
