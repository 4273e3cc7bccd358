/*
 * Pins how BString converts text: printf-style formatting, integer parsing, decoding of narrow
 * bytes, and splitting and joining through BStringList. Several tests walk a table of inputs and
 * expected results, and text is compared through view(), so UTF-16 units are what must match.
 * Failure cases run inside ThrownText, which folds the kind of exception and its message into one
 * string. Each test builds its own strings and lists, so the tests can run in any order.
 */
#include "foundation/BString.h"
#include "foundation/BStringList.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Bstrlib::BString;
using Bstrlib::BStringException;
using Bstrlib::BStringList;

// The prefix records which handler caught the exception, so one string comparison checks both type
// and message. An action that returns normally gives a marker text, which makes a missing
// exception show up as a mismatch.
std::string ThrownText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BStringException &e) {
        return std::string("BStringException: ") + e.what();
    } catch (const std::exception &e) {
        return std::string("std::exception: ") + e.what();
    }
    return "<nothing thrown>";
}

TEST(BStringFormatTest, WideRules)
{
    BString s;
    s.format(u"%d:%02d", 5, 7);
    EXPECT_EQ(s.view(), u"5:07");
    // In a wide format %s takes char16_t text, while %hs and %S take narrow text. The narrow bytes
    // C3 A4 must come out as the single unit U+00E4.
    s.format(u"%s and %hs and %S", u"w\u00E9de", "n\xC3\xA4rrow", "S");
    EXPECT_EQ(s.view(), u"w\u00E9de and n\u00E4rrow and S");
    s.format(u"%ld|%lu|%lx", -1L, 4294967295UL, 0xABCDEF12L);
    EXPECT_EQ(s.view(), u"-1|4294967295|abcdef12") << "long is 32-bit";
    // %c accepts a wide and a narrow character alike.
    s.format(u"%c%c", u'\u0416', 'x');
    EXPECT_EQ(s.view(), u"\u0416x");
    // %-4s pads on the right, so "ab" is followed by two spaces before the bar.
    s.format(u"%.2f %-4s|", 3.14159, u"ab");
    EXPECT_EQ(s.view(), u"3.14 ab  |");
    s.format(u"100%%");
    EXPECT_EQ(s.view(), u"100%");
    s.format(u"%ls", static_cast<const char16_t *>(nullptr));
    EXPECT_EQ(s.view(), u"(null)");
}

TEST(BStringFormatTest, ResultLengthsAroundTheFirstGuess)
{
    // The first guess is twice the format length and at least 16 units.
    for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 100, 5000}) {
        // The format "%s" has only 2 units, so the first guess is 16: lengths 15, 16 and 17 fall
        // on both sides of it, and 5000 goes far beyond.
        const std::u16string expected(size_t(n), u'x');
        BString s;
        s.format(u"%s", expected.c_str());
        EXPECT_EQ(s.view(), expected) << n;
        // Strictly greater, because the capacity must also hold the terminator.
        EXPECT_GT(s.capacity(), s.length());
    }
}

TEST(BStringFormatTest, ReplacesASharedValueOnly)
{
    BString a(u"old");
    BString b = a;
    // Formatting into the copy must not show through in the string it was copied from.
    b.format(u"%d", 42);
    EXPECT_EQ(a.view(), u"old");
    EXPECT_EQ(b.view(), u"42");
}

TEST(BStringFormatTest, NullFormatLeavesNullMarker)
{
    // Starting with text shows that the failing call replaces the old value and does not keep it.
    BString s(u"before");
    EXPECT_EQ(ThrownText([&] { s.format(nullptr); }),
              "BStringException: BString::BString::format (NULL, ...) is erroneous.");
    EXPECT_EQ(s.view(), u"<NULL>");
}

TEST(BStringParseTest, IntegerTable)
{
    struct Case
    {
        const char16_t *text;
        bool set;
        long value;
    };
    // Parsing is decimal and stops at the first unit that is not a digit, so "0x10" gives 0 and
    // still counts as set. A sign needs a digit directly after it, which is why "- 1" fails.
    const Case cases[] = {
        {u"12abc", true, 12},
        {u"abc", false, 0},
        {u"", false, 0},
        {u"  \t-42", true, -42},
        {u"+7", true, 7},
        {u"-", false, 0},
        {u"- 1", false, 0},
        {u"0x10", true, 0},
        {u"2147483647", true, 2147483647L},
        {u"-2147483648", true, -2147483647L - 1},
        {u"2147483648", true, 2147483647L},   // saturates: long is 32-bit
        {u"-99999999999", true, -2147483647L - 1},
        {u"\u3000" u"5", true, 5},             // Unicode white space is skipped
        {u"\u0661", false, 0},                 // only ASCII digits
    };
    for (const Case &c : cases) {
        const BString s(c.text);
        const auto asLong = s.toLong();
        const auto asInt = s.toInt();
        // ASSERT ends the test here on a mismatch, so the dereferences below never touch an empty
        // optional.
        ASSERT_EQ(asLong.has_value(), c.set) << s.length();
        ASSERT_EQ(asInt.has_value(), c.set);
        if (c.set) {
            EXPECT_EQ(*asLong, c.value);
            EXPECT_EQ(*asInt, int(c.value));
        }
        // No row expects -77, so finding it afterwards proves that nothing was written.
        int out = -77;
        EXPECT_EQ(s.toInt(out), c.set);
        EXPECT_EQ(out, c.set ? int(c.value) : -77) << "the output is untouched on failure";
    }
}

TEST(BStringParseTest, UnsignedTable)
{
    struct Case
    {
        const char16_t *text;
        bool set;
        unsigned value;
    };
    // Values past the maximum saturate, and "-1" gives 4294967295 where one might expect a
    // failure.
    const Case cases[] = {
        {u"4294967295", true, 4294967295u},
        {u"4294967296", true, 4294967295u},
        {u"-1", true, 4294967295u},
        {u" 12 34", true, 12u},
        {u"x1", false, 0},
    };
    for (const Case &c : cases) {
        const auto v = BString(c.text).toUInt();
        ASSERT_EQ(v.has_value(), c.set);
        if (c.set) {
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(BStringDecodeTest, Utf8)
{
    struct Case
    {
        const char *bytes;
        int count;
        // A std::u16string, not a pointer, so that the row with an embedded NUL keeps all 7 units.
        std::u16string expected;
    };
    // The count is in bytes: the second row's 9 bytes become 6 units, and the third row's 4 bytes
    // become a surrogate pair.
    const Case cases[] = {
        {"plain", 5, u"plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", 9, u"caf\u00E9 \u20AC"},
        {"\xF0\x9F\x98\x80", 4, u"\U0001F600"},
        {"abc\0def", 7, std::u16string(u"abc\0def", 7)},   // counted bytes include NUL
        {"caf\xC3\xA9", 4, u"caf\uFFFD"},                  // cut sequence
        {"\xFF" "a", 2, u"\uFFFD" u"a"},
    };
    for (const Case &c : cases) {
        const BString s = BString::__UTF8ToBString(c.bytes, c.count);
        EXPECT_EQ(s.view(), c.expected) << c.bytes;
        // Decoding allocates exactly the text plus its terminator.
        EXPECT_EQ(s.capacity(), s.length() + 1);
    }
    EXPECT_EQ(BString::__UTF8ToBString("caf\xC3\xA9").view(), u"caf\u00E9");
    // A count of zero gives a null string even though the pointer is valid.
    EXPECT_TRUE(BString::__UTF8ToBString("abc", 0).isNull());
    const BString empty = BString::__UTF8ToBString("");
    EXPECT_EQ(empty.length(), 0);

    EXPECT_EQ(ThrownText([] { BString::__UTF8ToBString(nullptr); }),
              "std::exception: BString::__UTF8ToBString -- null pointer passed.");
    EXPECT_EQ(ThrownText([] { BString::__UTF8ToBString(nullptr, 3); }),
              "std::exception: BString::__UTF8ToBString -- null pointer passed.");
}

TEST(BStringDecodeTest, MultiByte)
{
    EXPECT_EQ(BString::__ASCIIToBString("hello").view(), u"hello");
    // Multi-byte input is read as UTF-8 here, but an invalid byte throws, where __UTF8ToBString
    // puts U+FFFD.
    EXPECT_EQ(BString::__ASCIIToBString("\xC3\xA4\xF0\x9F\x98\x80").view(), u"\u00E4\U0001F600");
    EXPECT_EQ(BString::__ASCIIToBString("").length(), 0);
    EXPECT_EQ(ThrownText([] { BString::__ASCIIToBString("bad \xFF byte"); }),
              "BStringException: BString::Failure in alloc");
    EXPECT_EQ(ThrownText([] { BString::__ASCIIToBString(nullptr); }),
              "std::exception: BString::__ASCIIToBString -- null pointer passed.");
}

// The length given bounds what is read: a shorter length cuts the text, and a buffer
// with no NUL at all is read only up to that length.
TEST(BStringDecodeTest, MultiByteNeverReadsPastTheLength)
{
    EXPECT_EQ(BString::__ASCIIToBString("abcdef", 3).view(), u"abc");
    // A NUL inside the length ends the text, unlike the counted __UTF8ToBString, which keeps it.
    EXPECT_EQ(BString::__ASCIIToBString("ab\0cd", 5).view(), u"ab");

    const char unterminated[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(BString::__ASCIIToBString(unterminated, 4).view(), u"wxyz");
    // Invalid bytes beyond the length are never looked at.
    const char tail[] = {'o', 'k', '\xFF', '\xFF', 0};
    EXPECT_EQ(BString::__ASCIIToBString(tail, 2).view(), u"ok");
    // A sequence cut by the length is not valid text.
    EXPECT_EQ(ThrownText([] { BString::__ASCIIToBString("\xC3\xA4", 1); }),
              "BStringException: BString::Failure in alloc");
}

TEST(BStringListTest, SplitAndJoin)
{
    struct Case
    {
        std::u16string text;
        std::vector<std::u16string> parts;
    };
    const Case cases[] = {
        {u"a&&b", {u"a", u"", u"b"}},
        {u"", {u""}},
        {u"a&", {u"a", u""}},
        {u"&", {u"", u""}},
        {u"one", {u"one"}},
    };
    for (const Case &c : cases) {
        // A fresh list for each row, since split adds to what the list already holds.
        BStringList list;
        const BString s{std::u16string_view(c.text)};
        EXPECT_EQ(list.split(s, u'&'), int(c.parts.size()));
        // The loop below indexes the expected parts by the list's size, so the sizes must agree
        // first.
        ASSERT_EQ(list.size(), c.parts.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].view(), c.parts[i]);
        EXPECT_EQ(BString(list, u'&').view(), c.text) << "joining undoes splitting";
    }
    BStringList list;
    list.split(BString(u"x"), u',');
    // The result is the new total, not the number added: "x" plus "y" and "z" makes 3.
    EXPECT_EQ(list.split(BString(u"y,z"), u','), 3) << "split appends";

    // The default-built item in the middle joins as empty text, but its separators stay.
    BStringList items{BString(u"a"), BString(), BString(u"b")};
    EXPECT_EQ(BString(items, u'|').view(), u"a||b");
    // Joining no items gives an empty string that is not null.
    const BString none(BStringList{}, u'|');
    EXPECT_EQ(none.length(), 0);
    EXPECT_FALSE(none.isNull());
}

} // namespace
