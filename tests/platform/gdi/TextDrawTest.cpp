#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

using namespace platform::gdi;

namespace {

// The bounding box of every lit pixel; empty (left > right) when nothing is lit.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

Ink InkOf(const Dib &dib)
{
    Ink ink;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            if (dib.At(x, y) != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

class TextDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogFont description;
        description.height = -16;
        font = Font::Create(description);
        ASSERT_TRUE(font);
        dib = Dib::Create(200, 60);
        ASSERT_TRUE(dib);
    }

    Ink Draw(std::u16string_view text, Rect rect, uint32_t format, COLORREF color = RGB(255, 255, 255))
    {
        dib->Fill({0, 0, dib->Width(), dib->Height()}, RGB(0, 0, 0));
        DrawText(dib.get(), font.get(), text, rect, format, color);
        return InkOf(*dib);
    }

    // The width CALCRECT reports for the text in a box of the given width.
    int MeasuredWidth(std::u16string_view text, int width, uint32_t format)
    {
        Rect rect{0, 0, width, 60};
        DrawText(nullptr, font.get(), text, rect, format | DT_CALCRECT, 0);
        return rect.right - rect.left;
    }

    std::shared_ptr<Font> font;
    std::unique_ptr<Dib> dib;
};

} // namespace

TEST(Dib, RefusesEmptySizesAndStartsBlackWithAlignedRows)
{
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 4}}) {
        uint32_t error = 0;
        EXPECT_FALSE(Dib::Create(w, h, &error)) << w << " x " << h;
        EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    }
    uint32_t error = 1;
    auto dib = Dib::Create(5, 3, &error);
    ASSERT_TRUE(dib);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(dib->Stride(), 6);  // rows on 4-byte boundaries
    dib->Fill({-3, 1, 100, 2}, RGB(255, 0, 0));
    EXPECT_EQ(dib->At(0, 0), 0);
    EXPECT_EQ(dib->At(0, 1), 0xF800);
    EXPECT_EQ(dib->At(4, 1), 0xF800);
    EXPECT_EQ(dib->At(4, 2), 0);
    EXPECT_EQ(Dib::To565(RGB(0, 255, 0)), 0x07E0);
    EXPECT_EQ(Dib::To565(RGB(0, 0, 255)), 0x001F);
}

TEST(Font, FaceNamesResolveThroughFontconfigWithAFallback)
{
    LogFont description;
    description.height = -12;
    description.faceName = u"DejaVu Sans";
    auto regular = Font::Create(description);
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->GetFamilyName(), u"DejaVu Sans");

    description.weight = FW_BOLD;
    auto bold = Font::Create(description);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->GetFilePath(), regular->GetFilePath());
    EXPECT_GT(bold->GetGlyph(U'M').advance, regular->GetGlyph(U'M').advance);

    description.faceName = u"No Such Face Anywhere";
    description.weight = FW_NORMAL;
    auto fallback = Font::Create(description);
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->GetFamilyName().empty());

    // A negative height is the em size; twice the size is about twice as tall.
    description.faceName = u"DejaVu Sans";
    description.height = -24;
    auto large = Font::Create(description);
    ASSERT_TRUE(large);
    EXPECT_NEAR(large->LineHeight(), 2 * regular->LineHeight(), 2);
    // A positive height is the cell height.
    description.height = 30;
    auto cell = Font::Create(description);
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->LineHeight(), 30, 1);
}

TEST_F(TextDraw, DrawsWhiteTextInsideTheBoxOnly)
{
    const Ink ink = Draw(u"Hello, world", {20, 10, 90, 40}, DT_SINGLELINE | DT_NOPREFIX);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 20);
    EXPECT_LT(ink.right, 90);
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 40);
    // Antialiased white over black reaches full white somewhere.
    bool white = false;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            white = white || dib->At(x, y) == 0xFFFF;
    EXPECT_TRUE(white);
}

TEST_F(TextDraw, AlignsSingleLinesInBothDirections)
{
    const Rect box{0, 0, 200, 60};
    struct Case {
        uint32_t format;
        int expectLeft;   // -1: centred
        int expectTop;    // -1: centred
    } const cases[] = {
        {DT_LEFT | DT_TOP, 0, 0},
        {DT_CENTER | DT_TOP, -1, 0},
        {DT_RIGHT | DT_TOP, 200, 0},
        {DT_LEFT | DT_VCENTER, 0, -1},
        {DT_LEFT | DT_BOTTOM, 0, 60},
    };
    for (const Case &c : cases) {
        const Ink ink = Draw(u"Mid", box, c.format | DT_SINGLELINE | DT_NOPREFIX);
        ASSERT_FALSE(ink.Empty());
        if (c.expectLeft == 0)
            EXPECT_LE(ink.left, 3) << c.format;
        else if (c.expectLeft == 200)
            EXPECT_GE(ink.right, 195) << c.format;
        else
            EXPECT_NEAR(ink.CentreX(), 100, 3) << c.format;
        if (c.expectTop == 0)
            EXPECT_LE(ink.top, 6) << c.format;
        else if (c.expectTop == 60)
            EXPECT_GE(ink.bottom, 53) << c.format;
        else
            EXPECT_NEAR(ink.CentreY(), 30, 4) << c.format;
    }
}

TEST_F(TextDraw, VerticalCentringAppliesToSingleLinesOnly)
{
    const Ink ink = Draw(u"Mid", {0, 0, 200, 60}, DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.top, 6);
}

TEST_F(TextDraw, WordBreakWrapsAtBlanksAndCalcRectMeasures)
{
    const std::u16string_view text = u"one two three four five";
    Rect narrow{0, 0, 60, 10};
    const int height = DrawText(nullptr, font.get(), text, narrow, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX, 0);
    EXPECT_GE(height, 3 * font->LineHeight());
    EXPECT_EQ(narrow.bottom, height);
    EXPECT_LE(narrow.right, 60);

    Rect single{0, 0, 60, 10};
    EXPECT_EQ(DrawText(nullptr, font.get(), text, single, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX, 0),
              font->LineHeight());
    EXPECT_GT(single.right, 60);

    // Line ends break too, without word break.
    Rect lines{0, 0, 200, 10};
    EXPECT_EQ(DrawText(nullptr, font.get(), u"a\r\nb\nc", lines, DT_CALCRECT | DT_NOPREFIX, 0),
              3 * font->LineHeight());
}

TEST_F(TextDraw, EllipsesTrimAtCharactersOrWords)
{
    const std::u16string_view text = u"alpha beta gamma delta";
    const int full = MeasuredWidth(text, 1000, DT_SINGLELINE | DT_NOPREFIX);
    const int box = full / 2;
    EXPECT_GT(MeasuredWidth(text, box, DT_SINGLELINE | DT_NOPREFIX), box);  // clipped, not trimmed

    const int endTrimmed = MeasuredWidth(text, box, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    EXPECT_LE(endTrimmed, box);
    EXPECT_GT(endTrimmed, box - font->GetGlyph(U'm').advance - 1);

    // Whole words are kept with the ellipsis after them.
    const int twoWords = MeasuredWidth(u"alpha beta...", 1000, DT_SINGLELINE | DT_NOPREFIX);
    const int oneWord = MeasuredWidth(u"alpha...", 1000, DT_SINGLELINE | DT_NOPREFIX);
    const uint32_t words = DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS;
    EXPECT_EQ(MeasuredWidth(text, twoWords + 1, words), twoWords);
    EXPECT_EQ(MeasuredWidth(text, twoWords - 1, words), oneWord);
    // A first word that does not fit is cut like the end ellipsis.
    EXPECT_LE(MeasuredWidth(text, oneWord - 2, words), oneWord - 2);

    // A text that fits is left alone.
    EXPECT_EQ(MeasuredWidth(u"alpha", box, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS),
              MeasuredWidth(u"alpha", 1000, DT_SINGLELINE | DT_NOPREFIX));

    // The drawn text stays inside the box with the ellipsis.
    const Ink ink = Draw(text, {0, 0, box, 60}, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    EXPECT_LT(ink.right, box);
}

TEST_F(TextDraw, PrefixCharactersUnlessNoPrefix)
{
    EXPECT_EQ(MeasuredWidth(u"&File", 1000, DT_SINGLELINE), MeasuredWidth(u"File", 1000, DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_EQ(MeasuredWidth(u"a&&b", 1000, DT_SINGLELINE), MeasuredWidth(u"a&b", 1000, DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_GT(MeasuredWidth(u"&File", 1000, DT_SINGLELINE | DT_NOPREFIX),
              MeasuredWidth(u"File", 1000, DT_SINGLELINE | DT_NOPREFIX));
}

TEST_F(TextDraw, TextTakesItsColourAndBlendsOverWhatIsThere)
{
    Draw(u"MMMM", {0, 0, 200, 60}, DT_SINGLELINE | DT_NOPREFIX, RGB(255, 0, 0));
    bool red = false;
    for (int y = 0; y < dib->Height(); ++y)
        for (int x = 0; x < dib->Width(); ++x) {
            EXPECT_EQ(dib->At(x, y) & 0x07FF, 0) << x << "," << y;  // no green or blue
            red = red || dib->At(x, y) == 0xF800;
        }
    EXPECT_TRUE(red);
}

TEST_F(TextDraw, UnderlineAndNothingToDrawInto)
{
    LogFont description;
    description.height = -16;
    description.underline = true;
    auto underlined = Font::Create(description);
    ASSERT_TRUE(underlined);
    dib->Fill({0, 0, 200, 60}, RGB(0, 0, 0));
    Rect rect{0, 0, 200, 60};
    DrawText(dib.get(), underlined.get(), u"i i", rect, DT_SINGLELINE | DT_NOPREFIX, RGB(255, 255, 255));
    // The line runs under the blank between the letters too.
    const int width = MeasuredWidth(u"i i", 1000, DT_SINGLELINE | DT_NOPREFIX);
    bool lineUnderBlank = false;
    for (int y = 0; y < 60; ++y)
        lineUnderBlank = lineUnderBlank || dib->At(width / 2, y) != 0;
    EXPECT_TRUE(lineUnderBlank);

    EXPECT_EQ(DrawText(nullptr, font.get(), u"x", rect, DT_SINGLELINE, 0), 0);
    EXPECT_EQ(DrawText(dib.get(), nullptr, u"x", rect, DT_SINGLELINE, 0), 0);
}

namespace {

// A picture of the text drawn in a box `width` wide and tall enough for all its lines.
std::unique_ptr<Dib> Picture(Font &font, std::u16string_view text, int width, uint32_t format)
{
    auto picture = Dib::Create(width, 40 * font.LineHeight());
    Rect box{0, 0, width, 40 * font.LineHeight()};
    if (picture)
        DrawText(picture.get(), &font, text, box, format, RGB(255, 255, 255));
    return picture;
}

bool SamePicture(const Dib &a, const Dib &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

std::u16string Repeated(std::u16string_view piece, int times)
{
    std::u16string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// A word longer than the line (an address, a run of one letter) breaks where it
// must, so the whole of it shows: no line is wider than the box, the trimming a
// text box asks for cuts nothing, and the last character (a caret) is drawn.
TEST_F(TextDraw, AWordLongerThanTheLineBreaksAndShowsWhole)
{
    const std::u16string url = u"https://www.example.org/a/rather/long/path/with/no/blanks/index.html?query=1&x=2";
    const std::u16string accents = Repeated(u"\u00e9", 320);
    struct Case {
        const char *name;
        std::u16string text;
    } const cases[] = {
        {"320 e-acute", accents},
        {"an address", url},
        {"an address after a short word", u"see " + url},
        {"a caret inside a long word", Repeated(u"\u00e9", 60) + u"|" + Repeated(u"\u00e9", 60)},
        {"a long word in a short text", u"ok " + Repeated(u"W", 40) + u" end"},
    };
    const int width = 150;
    const uint32_t box = DT_WORDBREAK | DT_NOPREFIX;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rect measured{0, 0, width, 10};
        const int height = DrawText(nullptr, font.get(), c.text, measured, box | DT_CALCRECT, 0);
        EXPECT_LE(measured.right, width) << "a line wider than the box";
        EXPECT_GT(height, font->LineHeight()) << "the text was not broken";

        auto trimmed = Picture(*font, c.text, width, box | DT_END_ELLIPSIS);
        auto whole = Picture(*font, c.text, width, box);
        ASSERT_TRUE(trimmed && whole);
        EXPECT_TRUE(SamePicture(*trimmed, *whole)) << "the end ellipsis cut the text";

        // The caret after the last character shows (a no-break space in its place draws nothing).
        auto caret = Picture(*font, c.text + u"|", width, box | DT_END_ELLIPSIS);
        auto blank = Picture(*font, c.text + u"\u00a0", width, box | DT_END_ELLIPSIS);
        ASSERT_TRUE(caret && blank);
        EXPECT_FALSE(SamePicture(*caret, *blank)) << "a caret at the end is not drawn";
    }
}

// Right-to-left text is drawn in the order the bidirectional algorithm sees it,
// left to right on the screen: each case's picture is its visual order drawn a
// character at a time. The Arabic letters are ones that never join the letter
// after them, so each is drawn in the same form alone as in the word.
TEST_F(TextDraw, RightToLeftTextIsDrawnInVisualOrder)
{
    struct Case {
        const char *name;
        std::u16string_view logical;
        std::u16string_view visual;
    } const cases[] = {
        {"Arabic", u"\u0627\u062f\u0631\u0632", u"\u0632\u0631\u062f\u0627"},
        {"Arabic in a Latin line", u"ab \u0627\u062f cd", u"ab \u062f\u0627 cd"},
        // Digits after Arabic read with it, in a Latin line too.
        {"digits after Arabic in a Latin line", u"ab \u0627\u062f 12", u"ab 12 \u062f\u0627"},
        {"digits and Latin in an Arabic line", u"\u0627\u062f 12 ab", u"ab 12 \u062f\u0627"},
        {"a number in Arabic", u"\u0627 123 \u062f", u"\u062f 123 \u0627"},
        {"a caret between Arabic letters", u"\u0627|\u062f\u0631", u"\u0631\u062f|\u0627"},
        {"a caret after Arabic", u"\u0627\u062f|", u"|\u062f\u0627"},
        {"brackets mirrored", u"\u0627(\u062f)", u"(\u062f)\u0627"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const uint32_t lines : {uint32_t(DT_SINGLELINE), uint32_t(DT_WORDBREAK)}) {
            auto drawn = Dib::Create(200, 30);
            auto expected = Dib::Create(200, 30);
            ASSERT_TRUE(drawn && expected);
            Rect box{0, 0, 200, 30};
            DrawText(drawn.get(), font.get(), c.logical, box, lines | DT_NOPREFIX, RGB(255, 255, 255));
            // A paragraph that starts with an Arabic letter starts at the right.
            const bool rightToLeft = c.logical.front() >= u'\u0590';
            int x = rightToLeft ? 200 - MeasuredWidth(c.logical, 1000, DT_SINGLELINE | DT_NOPREFIX) : 0;
            for (char16_t unit : c.visual) {
                // Each character in a box of its own width, so a letter alone
                // stands where its box starts, whichever way it reads.
                const std::u16string_view one(&unit, 1);
                const int width = MeasuredWidth(one, 1000, DT_SINGLELINE | DT_NOPREFIX);
                Rect at{x, 0, x + width, 30};
                DrawText(expected.get(), font.get(), one, at, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP,
                         RGB(255, 255, 255));
                x += width;
            }
            EXPECT_TRUE(SamePicture(*drawn, *expected)) << (lines == DT_SINGLELINE ? "one line" : "word break");
        }
    }
}

// A paragraph's direction is its own: an Arabic line after a Latin one in the
// same text reads right to left, the Latin one left to right.
TEST_F(TextDraw, EachParagraphTakesItsOwnDirection)
{
    auto drawn = Dib::Create(200, 60);
    auto expected = Dib::Create(200, 60);
    ASSERT_TRUE(drawn && expected);
    Rect box{0, 0, 200, 60};
    DrawText(drawn.get(), font.get(), u"ab 1\n\u0627\u062f 1", box, DT_WORDBREAK | DT_NOPREFIX, RGB(255, 255, 255));
    Rect first{0, 0, 200, 60}, second{0, font->LineHeight(), 200, 60};
    DrawText(expected.get(), font.get(), u"ab 1", first, DT_SINGLELINE | DT_NOPREFIX, RGB(255, 255, 255));
    // "1 " then the letters, right to left, from the right edge.
    int x = 200 - MeasuredWidth(u"1 \u062f\u0627", 1000, DT_SINGLELINE | DT_NOPREFIX);
    for (std::u16string_view one : {std::u16string_view(u"1"), std::u16string_view(u" "),
                                    std::u16string_view(u"\u062f"), std::u16string_view(u"\u0627")}) {
        const int width = MeasuredWidth(one, 1000, DT_SINGLELINE | DT_NOPREFIX);
        Rect at{x, second.top, x + width, 60};
        DrawText(expected.get(), font.get(), one, at, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, RGB(255, 255, 255));
        x += width;
    }
    EXPECT_TRUE(SamePicture(*drawn, *expected));
}

// A right-to-left paragraph starts at the right where the box asks for its
// start (the default, left for a left-to-right one); an explicit centre or right
// stays. Latin text keeps the box's alignment.
TEST_F(TextDraw, ARightToLeftParagraphStartsAtTheRight)
{
    enum Edge { Left, Centre, Right };
    const std::u16string_view arabic = u"\u0627\u062f\u0631", latin = u"ab cd", digits = u"123";
    struct Case {
        const char *name;
        std::u16string_view text;
        uint32_t format;
        Edge edge;
    } const cases[] = {
        {"Arabic, start", arabic, DT_LEFT, Right},
        {"Arabic, centre", arabic, DT_CENTER, Centre},
        {"Arabic, right", arabic, DT_RIGHT, Right},
        {"Arabic after digits, start", u"12 \u0627\u062f", DT_LEFT, Right},
        {"Latin then Arabic, start", u"ab \u0627\u062f", DT_LEFT, Left},
        {"Latin, start", latin, DT_LEFT, Left},
        {"Latin, centre", latin, DT_CENTER, Centre},
        {"Latin, right", latin, DT_RIGHT, Right},
        {"digits alone, start", digits, DT_LEFT, Left},
    };
    const Rect box{0, 0, 200, 60};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const uint32_t lines : {uint32_t(DT_SINGLELINE), uint32_t(DT_WORDBREAK)}) {
            const Ink ink = Draw(c.text, box, c.format | lines | DT_NOPREFIX);
            ASSERT_FALSE(ink.Empty());
            if (c.edge == Left)
                EXPECT_LE(ink.left, 3) << "not at the left edge, " << lines;
            else if (c.edge == Right)
                EXPECT_GE(ink.right, 195) << "not at the right edge, " << lines;
            else
                EXPECT_NEAR(ink.CentreX(), 100, 4) << "not centred, " << lines;
        }
    }
    // Each line of a wrapped Arabic paragraph starts at the right, and a Latin
    // paragraph after it at the left.
    const int width = MeasuredWidth(u"\u0627\u062f", 1000, DT_SINGLELINE | DT_NOPREFIX) + 2;
    dib->Fill({0, 0, dib->Width(), dib->Height()}, RGB(0, 0, 0));
    Rect narrow{0, 0, width, 60};
    DrawText(dib.get(), font.get(), u"\u0627\u062f \u0627\u062f\nab", narrow, DT_WORDBREAK | DT_NOPREFIX,
             RGB(255, 255, 255));
    for (int line = 0; line < 3; ++line) {
        Ink row;
        for (int y = line * font->LineHeight(); y < (line + 1) * font->LineHeight(); ++y)
            for (int x = 0; x < dib->Width(); ++x)
                if (dib->At(x, y) != 0) {
                    row.left = std::min(row.left, x);
                    row.right = std::max(row.right, x);
                }
        ASSERT_FALSE(row.Empty()) << "line " << line;
        if (line < 2)
            EXPECT_GE(row.right, width - 3) << "line " << line << " is not at the right";
        else
            EXPECT_LE(row.left, 1) << "the Latin line is not at the left";
    }
}

// Where each character is drawn, as a tap in a text box finds it: in reading
// order for Latin, in visual order for Arabic (its first letter at the right,
// the caret typed after it at its left), by the same layout that draws it.
TEST_F(TextDraw, CharacterPlacesFollowTheDrawing)
{
    const Rect box{0, 0, 200, 60};
    const uint32_t format = DT_WORDBREAK | DT_NOPREFIX;
    auto place = [&](std::u16string_view text, size_t index) {
        int left = -1, right = -1;
        const bool drawn = CharacterPlace(font.get(), text, box, format, index, left, right);
        return drawn ? std::pair{left, right} : std::pair{-1, -1};
    };
    const int a = MeasuredWidth(u"a", 1000, format);
    EXPECT_EQ(place(u"ab", 0), std::pair(0, a));
    EXPECT_EQ(place(u"ab", 1).first, a);
    EXPECT_EQ(place(u"ab\ncd", 3).first, 0) << "the first character of the second line";
    EXPECT_EQ(place(u"ab\ncd", 2).first, -1) << "a line break is not drawn";
    EXPECT_EQ(place(u"ab", 2).first, -1) << "past the end";
    EXPECT_EQ(place(u"\U0001F600b", 1).first, MeasuredWidth(u"\U0001F600", 1000, format))
        << "a character outside the basic plane is one";

    // Alef, dal, reh: drawn reh, dal, alef from the right edge.
    const std::u16string_view word = u"\u0627\u062f\u0631";
    const auto alef = place(word, 0), dal = place(word, 1), reh = place(word, 2);
    EXPECT_EQ(alef.second, 200) << "the first letter is not at the right edge";
    EXPECT_EQ(dal.second, alef.first);
    EXPECT_EQ(reh.second, dal.first);
    EXPECT_EQ(reh.first, 200 - MeasuredWidth(word, 1000, format));
    // A caret typed after the alef stands at its left.
    const std::u16string_view caret = u"\u0627|\u062f\u0631";
    EXPECT_EQ(place(caret, 1).second, place(caret, 0).first);
    // Digits in Arabic read left to right among the letters drawn right to left.
    const std::u16string_view number = u"\u0627 12";
    EXPECT_LT(place(number, 2).first, place(number, 3).first);
    EXPECT_LT(place(number, 3).first, place(number, 0).first);
}
