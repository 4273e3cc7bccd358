/*
 * Tests printf-style formatting into UTF-16, both as a returned string and into a caller's buffer.
 * The table covers the Windows-style size and string prefixes beside the standard ones, where a
 * plain %s takes UTF-16 text and %hs takes UTF-8 bytes. The buffer form cuts the text to fit but
 * returns the length the whole text would have had.
 */
#include "platform/text/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using namespace platform::text;

TEST(FormatTest, ConversionTable)
{
    struct Case
    {
        std::u16string actual, expected;
    };
    int stored = 5;
    // Each string is formatted while the table is built, so the %n entry has already run when the
    // loop starts. Short sizes keep the low bits: 70000 - 65536 = 4464 for %hd, and 300 - 256 = 44
    // for %hhd. A zero with precision 0 prints nothing, and -1.25 to one place gives -1.2, as the
    // exact tie goes to the even digit. An unknown conversion or a lone % at the end is copied as
    // it stands.
    const Case cases[] = {
        {FormatString(u"%d %i %u", -12, 34, 4000000000u), u"-12 34 4000000000"},
        {FormatString(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), u"   42|42   |-0042|+42| 42"},
        {FormatString(u"%.3d|%.0d|%3.2d", 7, 0, 5), u"007|| 05"},
        {FormatString(u"%x %X %#x %#o %o", 255, 255, 255, 8, 8), u"ff FF 0xff 010 10"},
        {FormatString(u"%hd %hu %hhd", 70000, 70000, 300), u"4464 4464 44"},
        {FormatString(u"%ld %li %lu", long(INT32_MIN), 7L, 3000000000UL), u"-2147483648 7 3000000000"},
        {FormatString(u"%lld %I64d %I64u", -5000000000LL, 5000000000LL, UINT64_MAX),
         u"-5000000000 5000000000 18446744073709551615"},
        {FormatString(u"%zu %I32d", size_t(12), -3), u"12 -3"},
        {FormatString(u"%*d|%-*d|%.*d", 4, 1, 3, 2, 3, 3), u"   1|2  |003"},
        {FormatString(u"%*d", -3, 9), u"9  "},
        {FormatString(u"%s|%ls|%ws", u"a", u"\u00E9", u"\U0001F600"), u"a|\u00E9|\U0001F600"},
        {FormatString(u"%hs|%S|%lS", "n\xC3\xA4", "S", u"W"), u"n\u00E4|S|W"},
        {FormatString(u"%5s|%-5s|%.2s|%.1hs", u"ab", u"ab", u"abcd", "xyz"), u"   ab|ab   |ab|x"},
        {FormatString(u"%s %hs", static_cast<const char16_t *>(nullptr), static_cast<const char *>(nullptr)),
         u"(null) (null)"},
        {FormatString(u"%c%lc%wc%C%hc", u'\u0416', u'b', u'c', 'D', 'e'), u"\u0416bcDe"},
        {FormatString(u"%3c|%-3c|", u'x', u'y'), u"  x|y  |"},
        {FormatString(u"%f %.2f %8.3f %-8.1f|", 1.5, 2.345, 3.14159, -1.25), u"1.500000 2.35    3.142 -1.2    |"},
        {FormatString(u"%e %E %g %G", 12345.678, 0.00012, 0.0001, 1e20), u"1.234568e+04 1.200000E-04 0.0001 1E+20"},
        {FormatString(u"%010.2f %+.1f", 3.14159, 2.0), u"0000003.14 +2.0"},
        {FormatString(u"%Lf", 1.5L), u"1.500000"},
        {FormatString(u"%%|100%%"), u"%|100%"},
        {FormatString(u"%n|%d", &stored, 3), u"|3"},
        {FormatString(u"%y|%"), u"%y|%"},
        {FormatString(u"%08p", reinterpret_cast<void *>(uintptr_t(0xBEEF))), u"000000000000BEEF"},
    };
    for (const Case &c : cases) {
        // Narrowing keeps one byte of each unit, which makes a failure readable but can hide a
        // difference; the comparison of the full strings after it decides.
        EXPECT_EQ(std::string(c.actual.begin(), c.actual.end()), std::string(c.expected.begin(), c.expected.end()))
            << "case " << (&c - cases);
        EXPECT_EQ(c.actual, c.expected) << "case " << (&c - cases);
    }
    EXPECT_EQ(stored, 5) << "%n never stores";
}

TEST(FormatTest, BoundedBufferKeepsTheTerminatorAndReportsTheWholeLength)
{
    char16_t buffer[8];
    // The filler shows which units a call has written.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The whole text, "abc-12345", has 9 units; a limit of 5 leaves room for "abc-" and the
    // terminator.
    EXPECT_EQ(Format(buffer, 5, u"%s-%d", u"abc", 12345), 9);
    EXPECT_EQ(std::u16string(buffer), u"abc-");
    EXPECT_EQ(buffer[5], u'#') << "nothing written beyond the limit";

    EXPECT_EQ(Format(buffer, 8, u"%d", 42), 2);
    EXPECT_EQ(std::u16string(buffer), u"42");
    EXPECT_EQ(Format(nullptr, 0, u"%d", 123456), 6) << "measuring only";
    // The buffer still holds "42" here, so the zero found next shows that a null format also
    // empties the buffer.
    EXPECT_EQ(Format(buffer, 8, nullptr), -1);
    EXPECT_EQ(buffer[0], u'\0');

    std::u16string out = u"x=";
    const std::u16string long1000(1000, u'z');
    out += FormatString(u"%s", long1000.c_str());
    EXPECT_EQ(out.size(), 1002u);
}

} // namespace
