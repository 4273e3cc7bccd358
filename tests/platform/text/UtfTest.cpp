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
