/*
 * Checks how ticker text is cleaned and decoded: tags are cut out, and a fixed-size field ends at
 * its NUL or, lacking one, at its last byte.
 */
#include "services/rss/TickerText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace Qxv::Services::RSSReader;

TEST(TickerTextTest, MarkupIsRemovedUpToItsClosingSign)
{
    struct Case {
        const char16_t *in;
        const char16_t *out;
    };
    // Without a closing sign the cut runs to the end of the text, so "a < b and more" keeps only
    // "a ". In the nested case the first closing sign ends the cut and the second stays as text.
    const Case cases[] = {
        {u"Big <b>news</b> today", u"Big news today"},
        {u"<p>Lead</p><br/>", u"Lead"},
        {u"a < b and more", u"a "},
        {u"no tags", u"no tags"},
        {u"> stray close", u"> stray close"},
        {u"<<nested>> end", u"> end"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemoveMarkup(c.in).view(), std::u16string_view(c.out)) << testing::PrintToString(std::u16string(c.in));
}

TEST(TickerTextTest, FieldsWithoutTheirEndStayWithinTheirBytes)
{
    // Two fields side by side, the first filled to its last byte.
    std::array<unsigned char, 8> utf8{'a', 'b', 'c', 'd', 'X', 'Y', 0, 0};
    EXPECT_EQ(Utf8Field(utf8.data(), 4).view(), u"abcd");
    EXPECT_EQ(Utf8Field(utf8.data() + 4, 4).view(), u"XY");

    // Utf16Field counts code units where Utf8Field counts bytes: 2 units are 4 bytes, so the next
    // field starts at +4.
    std::array<unsigned char, 8> utf16{'h', 0, 'i', 0, 'Z', 0, 0, 0};
    EXPECT_EQ(Utf16Field(utf16.data(), 2).view(), u"hi");
    EXPECT_EQ(Utf16Field(utf16.data() + 4, 2).view(), u"Z");

    // UTF-8 names decode; a broken sequence does not throw.
    const unsigned char word[] = {0xC3, 0xA9, 't', 0xC3, 0xA9, 0};
    EXPECT_EQ(Utf8Field(word, sizeof word).view(), u"\u00e9t\u00e9");
    const unsigned char broken[] = {'a', 0xC3, 0};
    EXPECT_NO_THROW(Utf8Field(broken, sizeof broken));
}

} // namespace
