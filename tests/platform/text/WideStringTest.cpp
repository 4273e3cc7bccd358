/*
 * Tests the C-style helpers that measure, copy and compare NUL-terminated UTF-16 text.
 */
#include "platform/text/WideString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::text;

TEST(WideStringTest, LengthCopyCompare)
{
    EXPECT_EQ(Length(u""), 0u);
    EXPECT_EQ(Length(u"\u00E9t\u00E9"), 3u);
    EXPECT_EQ(LengthMax(u"abcdef", 4), 4u);
    EXPECT_EQ(LengthMax(u"ab", 4), 2u);

    char16_t buffer[6];
    EXPECT_EQ(Copy(buffer, u"abc"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // The count is filled up with zeros after a short text, hence the comparison over all five
    // units.
    CopyN(buffer, u"xy", 5);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"xy\0\0\0", 5));
    // The size includes the terminator: 4 leaves three units of text, which is also the result.
    EXPECT_EQ(CopyTruncate(buffer, 4, u"truncated"), 3u);
    EXPECT_EQ(std::u16string(buffer), u"tru");

    EXPECT_EQ(Compare(u"abc", u"abc"), 0);
    EXPECT_LT(Compare(u"ab", u"abc"), 0);
    EXPECT_GT(Compare(u"\uE000", u"A"), 0) << "unsigned units";
    EXPECT_EQ(CompareN(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(CompareNoCase(u"\u00C4BC", u"\u00E4bc"), 0);
    // By plain code units 'a' (0x61) would come after 'B' (0x42); only folding puts it first.
    EXPECT_LT(CompareNoCase(u"a", u"B"), 0);
    EXPECT_EQ(CompareNoCaseN(u"HELLOx", u"helloy", 5), 0);
}

} // namespace
