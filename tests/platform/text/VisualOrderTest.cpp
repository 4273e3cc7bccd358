#include "platform/text/VisualOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::text;

namespace {

std::vector<char32_t> CodePoints(std::u32string_view text)
{
    return {text.begin(), text.end()};
}

} // namespace

// A line in the order it is drawn: the table holds text as it is read and as it is
// seen left to right, in a paragraph of the direction its first strong character
// gives it. The caret is the character "|" where it stands.
TEST(VisualOrder, LinesComeOutInTheOrderTheyAreSeen)
{
    struct Case {
        const char *name;
        std::u32string_view logical;
        std::u32string_view visual;
    } const cases[] = {
        {"Latin alone", U"hello world", U"hello world"},
        {"Arabic", U"\u0645\u0631\u062d\u0628\u0627", U"\u0627\u0628\u062d\u0631\u0645"},
        {"Arabic words", U"\u0645\u0631 \u062d\u0628", U"\u0628\u062d \u0631\u0645"},
        {"Arabic with digits", U"\u0645\u0631 2026 \u062d", U"\u062d 2026 \u0631\u0645"},
        {"Arabic with Latin", U"\u0645\u0631 OK \u062d", U"\u062d OK \u0631\u0645"},
        {"Latin with Arabic", U"OK \u0645\u0631 go", U"OK \u0631\u0645 go"},
        // Digits after Arabic take its side, in a Latin line too.
        {"Latin, Arabic, digits", U"to \u0645\u0631 42", U"to 42 \u0631\u0645"},
        {"Latin, digits, Arabic", U"to 42 \u0645\u0631", U"to 42 \u0631\u0645"},
        {"Arabic-Indic digits stay in reading order", U"\u0645 \u0661\u0662", U"\u0661\u0662 \u0645"},
        {"a caret inside Arabic", U"\u0645\u0631|\u062d", U"\u062d|\u0631\u0645"},
        {"a caret at the end of Arabic", U"\u0645\u0631|", U"|\u0631\u0645"},
        {"a caret at the start of Arabic", U"|\u0645\u0631", U"\u0631\u0645|"},
        {"brackets mirror", U"\u0645 (\u0631)", U"(\u0631) \u0645"},
        {"Hebrew", U"\u05e9\u05dc\u05d5\u05dd", U"\u05dd\u05d5\u05dc\u05e9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> line = CodePoints(c.logical);
        ToVisualOrder(line, RightToLeftParagraph(line.data(), line.size()));
        EXPECT_EQ(std::u32string(line.begin(), line.end()), std::u32string(c.visual));
    }
}

TEST(VisualOrder, TheParagraphTakesTheDirectionOfItsFirstStrongCharacter)
{
    struct Case {
        std::u32string_view text;
        bool rightToLeft;
        bool hasRightToLeft;
    } const cases[] = {
        {U"", false, false},          {U"plain", false, false},    {U"123 \u0645", true, true},
        {U"abc \u0645", false, true}, {U"\u0645 abc", true, true}, {U"\u200f", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RightToLeftParagraph(c.text.data(), c.text.size()), c.rightToLeft) << c.text.size();
        EXPECT_EQ(HasRightToLeft(c.text.data(), c.text.size()), c.hasRightToLeft) << c.text.size();
    }
}

// Letters that join are drawn in their joined forms; the count stays, so what
// was laid out is what is drawn.
TEST(VisualOrder, ArabicLettersTakeTheirJoinedForms)
{
    std::vector<char32_t> word = CodePoints(U"\u0628\u0628\u0628 \u0627");
    ShapeArabic(word);
    // Beh initial, medial, final; alef alone.
    EXPECT_EQ(std::u32string(word.begin(), word.end()), U"\ufe91\ufe92\ufe90 \ufe8d");
}
