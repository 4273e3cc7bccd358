/*
 * Tests the reading of a decimal number from the start of UTF-16 text, signed and unsigned. A
 * result is empty when no digit follows the optional white space and sign; a number too large is
 * clamped to the limit of its type.
 */
#include "platform/text/Scan.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace platform::text;

TEST(ScanTest, SignedLikePercentLd)
{
    struct Case
    {
        std::u16string_view text;
        std::optional<int32_t> expected;
    };
    // Reading stops at the first unit that is no digit, so " \t\n-45xyz" gives -45. The last text
    // carries its length because it starts with a NUL, which is not skipped as white space.
    const Case cases[] = {
        {u"0", 0},
        {u"123", 123},
        {u" \t\n-45xyz", -45},
        {u"+8", 8},
        {u"007", 7},
        {u"2147483647", INT32_MAX},
        {u"2147483648", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-2147483649", INT32_MIN},
        {u"123456789012345678901234567890", INT32_MAX},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"+", std::nullopt},
        {u"--1", std::nullopt},
        {u"x1", std::nullopt},
        {std::u16string_view(u"\0" u"1", 2), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScanInt32(c.text), c.expected) << (&c - cases);
}

TEST(ScanTest, UnsignedLikePercentU)
{
    struct Case
    {
        std::u16string_view text;
        std::optional<uint32_t> expected;
    };
    // A minus sign wraps modulo 2^32, so -2 gives 4294967294, whereas 4294967296 is clamped to the
    // maximum.
    const Case cases[] = {
        {u"4294967295", UINT32_MAX},
        {u"4294967296", UINT32_MAX},
        {u"-1", UINT32_MAX},
        {u"-2", UINT32_MAX - 1},
        {u" 42 ", 42u},
        {u"q", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScanUInt32(c.text), c.expected) << (&c - cases);
}

} // namespace
