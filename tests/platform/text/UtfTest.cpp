#include "platform/text/Utf.h"

#include <gtest/gtest.h>

using platform::text::FromUtf8;
using platform::text::ToUtf8;

TEST(Utf, RoundTripsEveryPlane)
{
    const std::u16string text = u"a\u00e9\u20ac\U0001F600z";
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(FromUtf8(utf8), text);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters)
{
    struct Case { std::string in; std::u16string out; };
    const Case cases[] = {
        {"\xC3", u"\uFFFD"},                 // truncated at the end
        {"\xC3" "a", u"\uFFFDa"},            // continuation missing
        {"\xC0\xAF", u"\uFFFD"},             // overlong
        {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
        {"\xFF" "b", u"\uFFFDb"},            // invalid lead byte
        {"\xE2\x82", u"\uFFFD"},             // truncated three-byte sequence
    };
    for (const auto &c : cases)
        EXPECT_EQ(FromUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
}

// Wide text (one wchar_t a code point) and UTF-16: pairs join and split, what is
// unpaired passes through unchanged both ways, values beyond Unicode are replaced.
TEST(Utf, WideTextJoinsAndSplitsSurrogatePairs)
{
    using platform::text::FromWide;
    using platform::text::ToWide;
    struct Case {
        std::u16string utf16;
        std::wstring wide;
    };
    const Case cases[] = {
        {u"", L""},
        {u"plain", L"plain"},
        {u"\u00e9\u20ac\uFFFF", L"\u00e9\u20ac\uFFFF"},
        {u"a\U0001F600b", std::wstring{L'a', wchar_t(0x1F600), L'b'}},
        {u"\U00010000\U0010FFFF", std::wstring{wchar_t(0x10000), wchar_t(0x10FFFF)}},
        {std::u16string{char16_t(0xD800), u'x'}, std::wstring{wchar_t(0xD800), L'x'}}, // lone high
        {std::u16string{u'x', char16_t(0xDC00)}, std::wstring{L'x', wchar_t(0xDC00)}}, // lone low
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}},
        {std::u16string{char16_t(0xD83D)}, std::wstring{wchar_t(0xD83D)}}, // high at the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ToUtf8(c.utf16));
        EXPECT_EQ(ToWide(c.utf16), c.wide);
        EXPECT_EQ(FromWide(c.wide), c.utf16);
    }
    const std::wstring beyond{L'a', wchar_t(0x110000), wchar_t(0x7FFFFFFF), L'b'};
    EXPECT_EQ(FromWide(beyond), u"a\uFFFD\uFFFDb");
}
