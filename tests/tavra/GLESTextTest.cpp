// Text nodes rasterised through the platform's text drawing and drawn through a
// 2D camera off screen (Xvfb in CI), read back pixel by pixel; and their script class.
#include "foundation/SwigRuntime.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESText.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/AssetPlugin.h"
#include "tavra/include/GLESPlatform.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/tavra/SpriteFixture.h"

#include "tests/support/HeapBlockCounter.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/tavra/swig/EngineScript.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::g_traces;

using lodrin::fixed;
using rendertest::F;
using rendertest::kBlack;
using rendertest::Rgb;
using rendertest::Scene;
using tavra::Color;
using tavra::GLESOrthographicCamera;
using tavra::GLESText;
using tavra::Size;
namespace fs = std::filesystem;

// Has to be installed where the tests run. If it is missing, copy_file throws while the fixture is
// being made. The font rebuild test also expects this file's family name, DejaVu Sans.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";


// A font file of the test's own, as a movie would ship it.
class FontFolder {
public:
    FontFolder() { fs::copy_file(kFontFile, m_folder.HostPath("Face.ttf")); }
    Bstrlib::BString FontPath() const { return Bstrlib::BString(m_folder.EnginePath(u"Face.ttf")); }

private:
    // Holds the copied file for as long as the FontFolder lives; as a member of the fixture that
    // is the whole test, so a font can be loaded again in any frame.
    testsupport::MovieDocumentFolder m_folder;
};

// The smallest rectangle round the lit pixels, with all four sides inclusive: one lit pixel at 5,7
// gives left = right = 5 and top = bottom = 7.
struct Ink {
    // The sides start inside out, so the first lit pixel sets all four through min and max, and a
    // picture without one still has left greater than right, which is what Empty looks for.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
};

class TextRender : public rendertest::TracedStageFixture {
protected:

    // A text in the test's own font at size 16, with the other properties left at their defaults.
    // It comes as a bare pointer: a scene it is built into deletes it, and a test that attaches it
    // nowhere has to delete it itself.
    GLESText *MakeText(const char16_t *string, double w = 200, double h = 50)
    {
        auto *text = new GLESText;
        text->GetStringProperty() = Bstrlib::BString(string);
        text->GetFontPathProperty() = fonts.FontPath();
        text->GetFontSizeProperty() = 16;
        text->GetSize() = Size(F(w), F(h));
        return text;
    }

    // Lit pixels of the picture's top-left width x height corner.
    Ink InkIn(int width, int height, Rgb background = kBlack)
    {
        // The pixels lie row after row, kWidth to a row with the top row first, so width must not
        // exceed kWidth or the index runs on into the next row.
        const std::vector<Rgb> pixels = Snapshot();
        Ink ink;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!(pixels[size_t(y) * kWidth + x] == background)) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

    // Compares whole traces, so the text given has to be the complete message and not just its
    // beginning.
    bool Traced(const std::u16string &text) const
    {
        return std::find(g_traces.begin(), g_traces.end(), text) != g_traces.end();
    }

    FontFolder fonts;
};

} // namespace

TEST(GLESText, RegistersItsPropertiesWithTheirDefaultsAndNamedValues)
{
    GLESText text;
    EXPECT_STREQ(reinterpret_cast<const char *>(text.GetTypeName()), reinterpret_cast<const char *>(u"GLESText"));
    EXPECT_TRUE(text.TypeOf(u"GLESText"));
    EXPECT_EQ(text.GetString(), u"Text");
    EXPECT_EQ(text.GetFontSize(), 12);
    EXPECT_EQ(text.GetSize().GetRef(), Size(fixed::FromInt(200), fixed::FromInt(50)));
    EXPECT_EQ(text.GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(text.GetTrimming().GetRef(), 0x8000);
    EXPECT_EQ(text.GetHorizontalAlignment(), 0);
    EXPECT_EQ(text.GetVerticalAlignment(), 0);
    EXPECT_FALSE(text.GetMultiline().GetRef());

    // The values are those of GDI's DT_ drawing flags. Horizontal and vertical ones use different
    // bits, so they can be joined in one flag word: Right with Bottom is 2 + 8 = 10.
    struct Named {
        const char16_t *property;
        const char16_t *name;
        int value;
    } const named[] = {
        {u"Horizontal Alignment", u"Left", 0},  {u"Horizontal Alignment", u"Center", 1},
        {u"Horizontal Alignment", u"Right", 2}, {u"Vertical Alignment", u"Top", 0},
        {u"Vertical Alignment", u"Center", 4},  {u"Vertical Alignment", u"Bottom", 8},
        {u"Trimming", u"Clip", 0},              {u"Trimming", u"End Ellipsis", 0x8000},
        {u"Trimming", u"Word Ellipsis", 0x40000},
    };
    for (const Named &entry : named) {
        auto *property = dynamic_cast<tavra::EnumProperty *>(text.GetPropertyList()->Find(NameHash(entry.property)));
        ASSERT_NE(property, nullptr);
        // -1 is no value of the table, so a lookup that left it untouched would fail also for the
        // names that stand for 0.
        int value = -1;
        EXPECT_TRUE(property->GetNamedValue(entry.name, value));
        EXPECT_EQ(value, entry.value);
    }

    const char16_t *const keys[] = {u"String", u"Font Path", u"Font Name", u"Font Size", u"Bold", u"Italic",
                                    u"Underline", u"Strikeout", u"Horizontal Alignment", u"Vertical Alignment",
                                    u"Trimming", u"Multiline", u"Size", u"Color"};
    for (const char16_t *key : keys) {
        tavra::PropertyBase *property = text.GetPropertyList()->Find(NameHash(key));
        ASSERT_NE(property, nullptr);
        // Of the fourteen properties just these two can be animated. The string_view makes this a
        // comparison of the characters and not of two addresses.
        const bool animatable = std::u16string_view(key) == u"String" || std::u16string_view(key) == u"Color";
        EXPECT_EQ(property->IsAnimatable(), animatable);
    }

    tavra::RectF bounds;
    text.GetBounds(bounds);
    // The y axis points up and the box hangs from its origin, so the lower edge of a box 50 high
    // is at -50.
    EXPECT_EQ(bounds, tavra::RectF(fixed(), fixed(), fixed::FromInt(200), -fixed::FromInt(50)));
}

TEST(GLESText, ThePlugInCreatesTextsByTheirExactTypeName)
{
    tavra::GLESPlatform platform;
    platform.RegisterAssetPlugin(new tavra::AssetPlugin<GLESText>(u"GLESText"));
    tavra::Asset *asset = nullptr;
    ASSERT_TRUE(platform.CreateAsset(Bstrlib::BString(u"GLESText"), asset));
    // The platform hands the asset over as a bare pointer and the test owns it from here, also if
    // the check below fails.
    std::unique_ptr<tavra::Asset> owned(asset);
    EXPECT_NE(dynamic_cast<GLESText *>(asset), nullptr);
    tavra::Asset *none = nullptr;
    // The type name is compared with its case, and a refused call leaves the out pointer as it
    // was.
    EXPECT_FALSE(platform.CreateAsset(Bstrlib::BString(u"glestext"), none));
    EXPECT_EQ(none, nullptr);
}

// A text box's script measures text as the node lays out its own: its font, its
// width and its breaking of lines (a caret kept in view, a tap placed).
TEST_F(TextRender, MeasuresTextAsItLaysItOut)
{
    GLESText *text = MakeText(u"", 120, 40);
    text->GetMultiline() = true;
    // The height of one line is measured and not written down, so the checks below hold for
    // whatever line height the font has. Ten pixels is just a floor for a font of size 16.
    const int line = text->MeasureHeight(u"X");
    EXPECT_GT(line, 10);
    EXPECT_EQ(text->MeasureHeight(u"one\ntwo\nthree"), 3 * line) << "a line break is a line";
    EXPECT_EQ(text->MeasureHeight(u"one\n"), 2 * line) << "a break at the end starts an empty line";
    EXPECT_GE(text->MeasureHeight(u"words that go on past the width"), 2 * line) << "words wrap at the box's width";
    EXPECT_GT(text->MeasureWidth(u"XX"), text->MeasureWidth(u"X"));
    // Longer text is wrapped first, so the width is that of the widest line and stays inside the
    // 120 of the box.
    EXPECT_LE(text->MeasureWidth(u"words that go on past the width"), 120);
    // This text was never attached to a camera, so nothing else deletes it.
    delete text;
}

TEST_F(TextRender, TextureAndBitmapSizesFollowTheBox)
{
    struct Case {
        // The expected sizes follow from the box. The texture is the next power of two that holds
        // it, 200 by 50 giving 256 by 64. The bitmap is the box in whole pixels plus 4, but no
        // larger than the texture: 100.75 gives 100 + 4 = 104, while 256 stays 256 and does not
        // become 260.
        double w, h;
        int textureW, textureH, bitmapW, bitmapH;
    } const cases[] = {
        {200, 50, 256, 64, 204, 54},
        {256, 64, 256, 64, 256, 64},
        {100.75, 33.5, 128, 64, 104, 37},
    };
    for (const Case &c : cases) {
        Scene scene;
        GLESText *text = MakeText(u"Box", c.w, c.h);
        Build(scene, {text});
        Frame(scene);
        EXPECT_NE(text->GetTextureName(), 0u);
        EXPECT_EQ(text->GetTextureWidth(), c.textureW) << c.w;
        EXPECT_EQ(text->GetTextureHeight(), c.textureH) << c.h;
        EXPECT_EQ(text->GetBitmapWidth(), c.bitmapW) << c.w;
        EXPECT_EQ(text->GetBitmapHeight(), c.bitmapH) << c.h;
        // The quad drawn is the part of the box with ink, and each of its corners shows the
        // texel that lies there when the whole picture spans the box.
        const int wholeW = int(c.w), wholeH = int(c.h);
        const double boxW = c.w, boxH = c.h;
        const GLfixed *uv = text->GetTexCoords();
        const GLfixed *xyz = text->GetPositions();
        for (int corner = 0; corner < 4; ++corner) {
            // Positions are 16.16 fixed point, hence the division by 65536. y is turned round
            // because the box hangs below its origin.
            const double x = xyz[3 * corner] / 65536.0, y = -xyz[3 * corner + 1] / 65536.0;
            EXPECT_GE(x, 0) << c.w;
            EXPECT_LE(x, boxW) << c.w;
            EXPECT_GE(y, 0) << c.h;
            EXPECT_LE(y, boxH) << c.h;
            // The picture has whole pixels while the box may have a fraction, so the picture is
            // stretched over the box. With a box 100.75 wide, the corner at x = 50.375 is half
            // way: 0.5 * 100 / 128 = 0.39.
            EXPECT_NEAR(uv[2 * corner] / 65536.0, x / boxW * wholeW / c.textureW, 1e-3) << c.w;
            EXPECT_NEAR(uv[2 * corner + 1] / 65536.0, y / boxH * wholeH / c.textureH, 1e-3) << c.h;
        }
        // Three values to a corner: 0 and 1 are x and y of the first corner, 4 is the y of the
        // second and 6 the x of the third. The strip thus starts at the top left, goes down, and
        // then to the right.
        EXPECT_LT(xyz[0], xyz[6]) << "a quad with width";
        EXPECT_GT(xyz[1], xyz[4]) << "a quad with height";
    }
}

TEST_F(TextRender, OnlyThePartOfTheBoxWithInkIsDrawnAndABlankTextDrawsNothing)
{
    Scene scene;
    GLESText *word = MakeText(u"Hi", 200, 50);
    // Spaces have a width but no ink, which makes this text blank although its string is not
    // empty.
    GLESText *blank = MakeText(u"   ", 200, 50);
    Build(scene, {word, blank});
    Frame(scene);
    const GLfixed *xyz = word->GetPositions();
    // Corner positions are fixed point, so the box width is shifted by 16 to compare with them.
    EXPECT_LT(xyz[6] - xyz[0], 200 << 16) << "two letters are narrower than the box";
    EXPECT_GT(xyz[6] - xyz[0], 0);
    EXPECT_TRUE(blank->IsBlank());
    EXPECT_FALSE(word->IsBlank());
}

TEST_F(TextRender, DrawsTheStringInItsColourInsideItsBox)
{
    Scene scene;
    GLESText *text = MakeText(u"Hello");
    text->SetColor(Color(255, 0, 0, 255));
    Build(scene, {text});
    Frame(scene);
    const Ink ink = InkIn(kWidth, kHeight);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.left, 3);
    EXPECT_LT(ink.right, 200);
    EXPECT_LT(ink.bottom, 50);
    // Fully covered pixels are the colour itself; nothing is tinted green or blue.
    bool red = false;
    // The words are antialiased, so red may have any strength at the edges. At least one pixel has
    // to be fully covered to show the colour itself, and green and blue may be off by a little
    // rounding.
    for (const Rgb &pixel : Snapshot()) {
        EXPECT_TRUE(pixel.g < 8 && pixel.b < 8) << pixel;
        red = red || pixel.r == 255;
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(text->GetRasterizeCount(), 1);
    // The message is evaluated only when the check fails, and then there is a trace for front() to
    // return.
    EXPECT_TRUE(g_traces.empty()) << platform::text::ToUtf8(g_traces.front());
}

TEST_F(TextRender, ColourChangesRetintWithoutRasterisingAgain)
{
    Scene scene;
    GLESText *text = MakeText(u"MMMM");
    Build(scene, {text});
    Frame(scene);
    ASSERT_EQ(text->GetRasterizeCount(), 1);
    text->SetColor(Color(0, 0, 255, 255));
    // A channel of 0 to 255 is widened by 257, so 255 becomes 65535, just under the 65536 that is
    // 1.0 in fixed point. 0 stays 0.
    EXPECT_EQ(text->GetTextColor()[2], 255 * 257);
    EXPECT_EQ(text->GetTextColor()[0], 0);
    Frame(scene);
    // The count is still one although the pixels below are blue: the colour is applied when the
    // picture is drawn, not when the words are rasterised.
    EXPECT_EQ(text->GetRasterizeCount(), 1);
    bool blue = false;
    for (const Rgb &pixel : Snapshot())
        blue = blue || (pixel.b == 255 && pixel.r == 0);
    EXPECT_TRUE(blue);

    // The counterpart: other words do need a new picture, so the count goes up by one.
    text->SetString(u"WWWW");
    Frame(scene);
    EXPECT_EQ(text->GetRasterizeCount(), 2);
}

TEST_F(TextRender, FontPropertiesRebuildTheFont)
{
    Scene scene;
    GLESText *text = MakeText(u"Font");
    Build(scene, {text});
    Frame(scene);
    // Held for the length of the test. While the old font lives no new one can get its address, so
    // unequal pointers below really mean another font.
    const std::shared_ptr<tavra::FontResource> first = text->GetFont();
    ASSERT_TRUE(first);
    // No name was set, so this one comes from the font file.
    EXPECT_EQ(first->GetFontName(), u"DejaVu Sans");
    Frame(scene);
    EXPECT_EQ(text->GetFont(), first) << "nothing changed";

    // The path still leads to the same file, but the name is part of the font's description, so a
    // change of it is enough to replace the font.
    text->SetFontName(u"Anything");
    Frame(scene);
    EXPECT_NE(text->GetFont(), first);
    const std::shared_ptr<tavra::FontResource> second = text->GetFont();
    text->GetBold() = true;
    Frame(scene);
    EXPECT_NE(text->GetFont(), second);
    EXPECT_TRUE(text->GetFont()->IsBold());
    // 700 is the weight GDI calls bold.
    EXPECT_EQ(static_cast<platform::gdi::HFONT>(*text->GetFont())->GetLogFont().weight, 700);
}

// Every property a text draws with is followed from the text's making, with no
// handler of the text in the property's event: a change of any of them is drawn
// by the next frame (a colour retints without drawing the words again).
TEST_F(TextRender, EveryPropertyItDrawsWithIsFollowedWithoutAHandler)
{
    struct Case {
        const char *property;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they get
        // the text to change as their argument.
        void (*apply)(GLESText *);
        // By how much the rasterise count goes up: 1 where the words are drawn again, 0 for the
        // colour, which needs no new picture.
        int drawnAgain;
    };
    const Case cases[] = {
        {"String", [](GLESText *text) { text->GetStringProperty() = Bstrlib::BString(u"Bertil"); }, 1},
        {"Font Path", [](GLESText *text) { text->GetFontPathProperty() = Bstrlib::BString(u"missing.ttf"); }, 1},
        {"Font Name", [](GLESText *text) { text->GetFontNameProperty() = Bstrlib::BString(u"Anything"); }, 1},
        {"Font Size", [](GLESText *text) { text->GetFontSizeProperty() = 22; }, 1},
        {"Bold", [](GLESText *text) { text->GetBold() = true; }, 1},
        {"Italic", [](GLESText *text) { text->GetItalic() = true; }, 1},
        {"Underline", [](GLESText *text) { text->GetUnderline() = true; }, 1},
        {"Strikeout", [](GLESText *text) { text->GetStrikeout() = true; }, 1},
        {"Horizontal Alignment", [](GLESText *text) { text->GetHorizontalAlignmentProperty() = 2; }, 1},
        {"Vertical Alignment", [](GLESText *text) { text->GetVerticalAlignmentProperty() = 8; }, 1},
        {"Trimming", [](GLESText *text) { text->GetTrimming() = 0; }, 1},
        {"Multiline", [](GLESText *text) { text->GetMultiline() = true; }, 1},
        {"Size", [](GLESText *text) { text->GetSize() = Size(F(120), F(40)); }, 1},
        {"Color", [](GLESText *text) { text->GetColorProperty() = Color(0, 255, 0, 255); }, 0},
    };
    {
        // The text is attached and drawn before its events are asked, so a handler connected at
        // either point would be seen too.
        Scene scene;
        GLESText *text = MakeText(u"Anna Lund");
        Build(scene, {text});
        Frame(scene);
        // Has to keep the order of the cases, as entry i is reported under the name of case i. The
        // static_assert below compares the lengths and cannot notice two entries that changed
        // places.
        const bool handled[] = {
            text->GetStringProperty().OnValueChanged.HasHandlers(),
            text->GetFontPathProperty().OnValueChanged.HasHandlers(),
            text->GetFontNameProperty().OnValueChanged.HasHandlers(),
            text->GetFontSizeProperty().OnValueChanged.HasHandlers(),
            text->GetBold().OnValueChanged.HasHandlers(),
            text->GetItalic().OnValueChanged.HasHandlers(),
            text->GetUnderline().OnValueChanged.HasHandlers(),
            text->GetStrikeout().OnValueChanged.HasHandlers(),
            text->GetHorizontalAlignmentProperty().OnValueChanged.HasHandlers(),
            text->GetVerticalAlignmentProperty().OnValueChanged.HasHandlers(),
            text->GetTrimming().OnValueChanged.HasHandlers(),
            text->GetMultiline().OnValueChanged.HasHandlers(),
            text->GetSize().OnValueChanged.HasHandlers(),
            text->GetColorProperty().OnValueChanged.HasHandlers(),
        };
        static_assert(std::size(handled) == std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_FALSE(handled[i]) << cases[i].property;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        // A new scene and text for each case, so that a redraw can come from this one change and
        // not from an earlier case.
        Scene scene;
        GLESText *text = MakeText(u"Anna Lund");
        Build(scene, {text});
        Frame(scene);
        const int drawn = text->GetRasterizeCount();
        // The text starts white and turns green, so its red goes from 65535 to 0; the check below
        // sees the change without reading pixels.
        const GLfixed red = text->GetTextColor()[0];
        c.apply(text);
        Frame(scene);
        EXPECT_EQ(text->GetRasterizeCount(), drawn + c.drawnAgain);
        if (std::string(c.property) == "Color") {
            EXPECT_NE(text->GetTextColor()[0], red) << "the colour was not taken";
        }
    }
}

// A text made takes no block beyond what a bare node takes: its properties'
// name tables and default string are shared, and following them needs nothing.
TEST(GLESText, AMadeTextTakesNoBlockMoreThanABareNode)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    // Makes one object and deletes it first, so that what a class sets up once is not counted. The
    // second object is the one measured, and the count is taken before it is deleted.
    const auto blocksToMake = [](auto make) {
        delete make(); // what the class makes once for all its objects
        const long before = heapcount::Blocks();
        tavra::Node *made = make();
        const long blocks = heapcount::Blocks() - before;
        delete made;
        return blocks;
    };
    const long node = blocksToMake([]() -> tavra::Node * { return new tavra::Node; });
    const long text = blocksToMake([]() -> tavra::Node * { return new GLESText; });
    EXPECT_EQ(text, node);
}

// A new row's words are longer than the document's placeholder: the text takes
// one string of their size, no more blocks than such a string takes alone.
TEST(GLESText, WordsLongerThanTheHeldStringTakeOnlyAStringOfTheirOwn)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    // Thirty characters. The words have to be longer than what the text can hold already, which
    // the assertion on the capacity below makes sure of.
    const std::u16string_view words = u"Cecilia Holm-Lindqvist, mobile";
    long before = heapcount::Blocks();
    {
        // The yardstick: what a string of these words takes when it stands alone. It is measured
        // instead of written down, so the test does not depend on how the string class lays out
        // its memory.
        const Bstrlib::BString alone(words);
    }
    const long string = heapcount::Blocks() - before;
    GLESText text;
    // If the held string had room for the words, assigning them would need no block and the
    // comparison would say nothing about a longer text.
    ASSERT_LT(text.GetStringProperty().GetRef().capacity(), int(words.size()));
    before = heapcount::Blocks();
    text.AssignString(words);
    EXPECT_EQ(heapcount::Blocks() - before, string);
    EXPECT_EQ(text.GetStringProperty().GetRef().view(), words);
}

TEST_F(TextRender, TextsOfOneDescriptionShareTheirFont)
{
    Scene scene;
    GLESText *a = MakeText(u"One");
    GLESText *b = MakeText(u"Two");
    GLESText *bold = MakeText(u"Three");
    // The third text differs from the others in this one property, so an unequal font below can
    // come from nothing else.
    bold->GetBold() = true;
    Build(scene, {a, b, bold});
    Frame(scene);
    ASSERT_TRUE(a->GetFont());
    EXPECT_EQ(a->GetFont(), b->GetFont()) << "one face for both";
    EXPECT_NE(a->GetFont(), bold->GetFont());
    EXPECT_TRUE(bold->GetFont()->IsBold());
    EXPECT_FALSE(a->GetFont()->IsBold());
}

TEST_F(TextRender, AFontThatDoesNotLoadIsTracedAndTheTextStillDrawn)
{
    Scene scene;
    GLESText *text = MakeText(u"Stock");
    text->GetFontPathProperty() = Bstrlib::BString(u"/nonexistent/none.ttf");
    Build(scene, {text});
    Frame(scene);
    // The message names both the path and the text's string, which tells the maker of a movie
    // which node has the wrong path.
    EXPECT_TRUE(Traced(u"ERROR - Invalid font path: /nonexistent/none.ttf String: Stock"));
    // The failed load does not stop the frame: the words are rasterised once, with another font
    // than the one asked for.
    EXPECT_EQ(text->GetRasterizeCount(), 1);
    EXPECT_FALSE(InkIn(kWidth, kHeight).Empty());
}

TEST_F(TextRender, ACjkNameInALatinFontIsDrawnWithItsGlyphsNotBoxes)
{
    // The movie's font file has no CJK characters; a character that no installed
    // face has at all is drawn as the font's missing-glyph box.
    auto picture = [this](const char16_t *string) {
        Scene scene;
        Build(scene, {MakeText(string)});
        Frame(scene);
        return Snapshot();
    };
    // U+10FFFD is a private use character at the very end of Unicode, for which fonts normally
    // have no glyph. Three of them make a picture of three boxes, as many as the names below have
    // characters.
    const std::vector<Rgb> boxes = picture(u"\U0010FFFD\U0010FFFD\U0010FFFD");
    // The machine needs some installed face with these characters, as they have to come from
    // another font than the movie's.
    const std::vector<Rgb> name = picture(u"王小明");
    const std::vector<Rgb> other = picture(u"李小明");
    // InkIn reads the stage as it is now, so this looks at the picture drawn last, the one in
    // `other`.
    ASSERT_FALSE(InkIn(kWidth, kHeight).Empty());
    int differing = 0, lit = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Counts the pixels where the name and the boxes differ. A hundred is far more than stray
        // edge pixels would give, and the same bound on lit pixels makes sure that the difference
        // is not just an empty picture.
        differing += !(name[i] == boxes[i]);
        lit += !(name[i] == kBlack);
    }
    EXPECT_GT(lit, 100) << "the name is drawn";
    EXPECT_GT(differing, 100) << "and not as three missing-glyph boxes";
    // The names share their last two characters, so the pictures can differ through the first one
    // alone. One common substitute for all missing characters would make them equal.
    EXPECT_NE(name, other) << "a different first character looks different";
}

TEST_F(TextRender, LongSingleLinesEndInAnEllipsisUnlessClipped)
{
    const char16_t *longText = u"A single line much wider than its box";
    Scene trimmed;
    // The trimming is left alone here, as a text's default is the ellipsis at the end, 0x8000. The
    // second text below sets it to 0, which is Clip.
    GLESText *ellipsis = MakeText(longText, 120, 30);
    Build(trimmed, {ellipsis});
    Frame(trimmed);
    const Ink withEllipsis = InkIn(kWidth, kHeight);

    Scene clipped;
    GLESText *clip = MakeText(longText, 120, 30);
    clip->GetTrimming() = 0;
    Build(clipped, {clip});
    Frame(clipped);
    const Ink withClip = InkIn(kWidth, kHeight);

    ASSERT_FALSE(withEllipsis.Empty());
    ASSERT_FALSE(withClip.Empty());
    // Columns count from 0, so the last one inside a box 120 wide is 119.
    EXPECT_LT(withEllipsis.right, 120);
    // Clipped glyphs run up to the box's edge.
    EXPECT_GE(withClip.right, 117);
}

TEST_F(TextRender, MultilineCentringCentresTheMeasuredBlock)
{
    // Draws the same two words in a new scene for a given vertical alignment, so the two results
    // differ through that value alone: 0 is Top and 4 is Center.
    auto inkOf = [this](int vertical) {
        Scene scene;
        // 60 is too narrow for both words at size 16, which forces the wrap, and 120 is high
        // enough that centred words clearly leave the top.
        GLESText *text = MakeText(u"two words", 60, 120);
        text->GetMultiline() = true;
        // GDI's flag for vertical centring works on a single line only. Wrapped text is therefore
        // centred through the height it measures, which is what this test is about.
        text->SetVerticalAlignment(vertical);
        Build(scene, {text});
        Frame(scene);
        return InkIn(kWidth, kHeight);
    };
    const Ink top = inkOf(0);
    const Ink centred = inkOf(4);
    ASSERT_FALSE(top.Empty());
    ASSERT_FALSE(centred.Empty());
    EXPECT_LE(top.top, 6);
    EXPECT_GT(top.bottom - top.top, 20) << "the words wrap onto two lines";
    // Half of the box height of 120 is 60. Ink from row 42 to row 79 has its middle at (42 + 79) /
    // 2 = 60. Six pixels of slack allow for the space a font keeps above and below its letters.
    EXPECT_NEAR((centred.top + centred.bottom) / 2, 60, 6);
}

TEST_F(TextRender, TheTextureLivesOnlyWhileTheTextCanBeSeen)
{
    Scene scene;
    GLESText *text = MakeText(u"Fade");
    Build(scene, {text});
    Frame(scene);
    ASSERT_NE(text->GetTextureName(), 0u);
    // An opacity of zero. The node stays attached, so the texture goes because the text cannot be
    // seen and not because it left the scene.
    text->GetOpacity() = fixed();
    Frame(scene);
    // GL gives no texture the name 0, so 0 can stand for having none.
    EXPECT_EQ(text->GetTextureName(), 0u);
    EXPECT_TRUE(InkIn(kWidth, kHeight).Empty());
    text->GetOpacity() = fixed::FromInt(100);
    Frame(scene);
    EXPECT_NE(text->GetTextureName(), 0u);
    // The picture went with the texture, so coming back into sight costs one more rasterising: two
    // in all.
    EXPECT_EQ(text->GetRasterizeCount(), 2);
    EXPECT_FALSE(InkIn(kWidth, kHeight).Empty());
}

// A list's row leaves its view and comes back, maybe for another entry: what it
// shows then is what its properties say, whatever changed while it was away, and
// a text that did not change is not drawn again.
TEST_F(TextRender, ATextThatLeavesAndComesBackShowsWhatItsPropertiesSayThen)
{
    struct Case {
        const char *change;
        void (*apply)(GLESText *);
        // Whether the return needs a new picture, which makes the count 2 in place of 1. The
        // colour is false here although the picture on screen does change.
        bool drawnAgain;
    };
    const Case cases[] = {
        {"nothing", [](GLESText *) {}, false},
        {"the string", [](GLESText *text) { text->SetString(u"Bertil Berg"); }, true},
        {"the font size", [](GLESText *text) { text->SetFontSize(22); }, true},
        {"the weight", [](GLESText *text) { text->GetBold() = true; }, true},
        {"the box", [](GLESText *text) { text->GetSize() = Size(F(60), F(30)); }, true},
        {"the colour", [](GLESText *text) { text->SetColor(Color(0, 255, 0, 255)); }, false},
        {"the alignment", [](GLESText *text) { text->SetHorizontalAlignment(int(platform::gdi::DT_RIGHT)); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // What a text made with the changed properties shows.
        std::vector<Rgb> fresh;
        {
            Scene scene;
            GLESText *text = MakeText(u"Anna Lund");
            // Here the change is made before the first frame, so this text has no earlier picture
            // that could be left over. What it shows is the measure for the text that comes back.
            c.apply(text);
            Build(scene, {text});
            Frame(scene);
            fresh = Snapshot();
        }
        Scene scene;
        GLESText *text = MakeText(u"Anna Lund");
        tavra::GLESOrthographicCamera *camera = Build(scene, {text});
        Frame(scene);
        const std::vector<Rgb> before = Snapshot();
        ASSERT_EQ(text->GetRasterizeCount(), 1);
        // Detaching does not delete the text: the test goes on using it and attaches the same
        // object again below.
        ASSERT_TRUE(camera->Detach(text));
        c.apply(text);
        // A frame passes with the text away and already changed. The change has to be noticed at
        // the return, since nothing draws the text in between.
        Frame(scene);
        ASSERT_TRUE(InkIn(kWidth, kHeight).Empty()) << "the text was away";
        ASSERT_TRUE(camera->Attach(text));
        Frame(scene);
        EXPECT_EQ(Snapshot(), fresh);
        EXPECT_EQ(text->GetRasterizeCount(), c.drawnAgain ? 2 : 1);
        // Makes sure that the change can be seen at all; otherwise a text that came back with its
        // old picture would equal the fresh one too.
        if (std::string(c.change) != "nothing") {
            EXPECT_NE(Snapshot(), before);
        }
    }
}

// A list that scrolls one way brings its rows back again and again, each time
// with another entry's words: a row of a bar, an icon and a line of text that
// leaves and comes back with new words takes no heap block.
TEST_F(TextRender, ARowThatComesBackWithNewWordsTakesNoHeapBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    // The names are made into engine strings ahead of the loop, so that making them is not
    // counted.
    std::vector<Bstrlib::BString> names;
    for (const char16_t *name : {u"Anna Lund", u"Bertil Berg", u"Cecilia Holm", u"David Ek", u"Eva Strand"})
        names.emplace_back(name);
    Scene scene;
    tavra::GLESSprite2D *bar = rendertest::MakeSprite(Color(40, 44, 52, 255), 0, 0, 480, 38);
    tavra::GLESSprite2D *icon = rendertest::MakeSprite(Color(200, 120, 40, 255), 4, 0, 32, 32);
    GLESText *label = MakeText(u"Anna Lund", 200, 24);
    tavra::GLESOrthographicCamera *camera = Build(scene, {bar, icon, label});
    // One return of the row: all three nodes leave, the words and the icon's colour change while
    // they are away, and they come back in the same order, bar first, followed by one frame.
    const auto comeBack = [&](int entry) {
        for (tavra::Node *node :
             {static_cast<tavra::Node *>(bar), static_cast<tavra::Node *>(icon), static_cast<tavra::Node *>(label)})
            camera->Detach(node);
        label->SetString(names[size_t(entry) % names.size()]);
        icon->SetColor(entry % 2 ? Color(200, 120, 40, 255) : Color(60, 160, 90, 255));
        for (tavra::Node *node :
             {static_cast<tavra::Node *>(bar), static_cast<tavra::Node *>(icon), static_cast<tavra::Node *>(label)})
            camera->Attach(node);
        Frame(scene);
    };
    int entry = 0;
    // Ten returns show each of the five names twice, so the glyphs and the buffers for the longest
    // name exist before counting starts.
    for (; entry < 10; ++entry) // the words' glyphs and the buffers made once
        comeBack(entry);
    // Taken after the warm-up because its first entry sets the words the label already has, which
    // need not be drawn again.
    const int drawn = label->GetRasterizeCount();
    const long before = heapcount::Blocks();
    // Entries 10 to 59 are fifty returns. Neighbouring entries have different names, since the
    // index goes round five of them, so each return has new words to draw.
    for (; entry < 60; ++entry)
        comeBack(entry);
    const long blocks = heapcount::Blocks() - before;
    EXPECT_EQ(label->GetRasterizeCount(), drawn + 50) << "each time the row came, its words were drawn";
    EXPECT_EQ(blocks, 0) << blocks << " blocks over 50 returns";
}

TEST_F(TextRender, DestroyingALoadedTextDeletesItsTexture)
{
    // Kept outside the scope because the text is deleted with its scene, and the name is needed
    // afterwards to ask GL about it.
    GLuint name = 0;
    {
        Scene scene;
        GLESText *text = MakeText(u"Gone");
        Build(scene, {text});
        Frame(scene);
        name = text->GetTextureName();
        ASSERT_NE(name, 0u);
        ASSERT_TRUE(glIsTexture(name));
    }
    // The fixture's GL context is still current here, so the answer comes from the context the
    // texture belonged to.
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextRender, AnEmptyBoxDrawsNothingAndDoesNotThrow)
{
    Scene scene;
    GLESText *text = MakeText(u"None", 0, 0);
    Build(scene, {text});
    EXPECT_NO_THROW(Frame(scene));
    // A box without area is given up before the words are rasterised, so no picture of size zero
    // is asked for.
    EXPECT_EQ(text->GetRasterizeCount(), 0);
    EXPECT_TRUE(InkIn(kWidth, kHeight).Empty());
}

TEST_F(TextRender, BracketedKeysGoThroughTheMoviesLocale)
{
    tavra::Movie movie;
    ASSERT_TRUE(movie.GetLocale()->AddString(u"greeting", u"Hi there"));
    // Does by hand what a Scene does in the other tests, because the camera needs a context with
    // this movie in it: the text finds the strings of the locale through the movie.
    auto drawn = [&](const char16_t *string) {
        tavra::MovieClip clip;
        tavra::DisplayList list;
        auto camera = std::make_unique<GLESOrthographicCamera>();
        tavra::ObjectContext context;
        context.clip = &clip;
        context.movie = &movie;
        camera->OnAttached(context);
        camera->Attach(MakeText(string));
        tavra::UpdateContext update;
        // The update fills this list with the nodes to draw, so it has to run before the loop
        // below.
        update.DisplayList = &list;
        camera->Update(update);
        m_stage->BeginScene(&m_context);
        for (tavra::Node *node : list)
            if (node->GetEffectiveVisibility())
                node->Render(&m_context);
        glFinish();
        std::vector<Rgb> pixels = Snapshot();
        // Detached by hand while the clip and the movie of its context still exist.
        camera->OnDetached();
        return pixels;
    };
    // The key is in the locale, so the bracketed text has to look exactly like the words stored
    // under it. The next check uses a key that is not there, to show that the equality does not
    // come from two empty pictures.
    EXPECT_EQ(drawn(u"[[greeting]]"), drawn(u"Hi there"));
    EXPECT_NE(drawn(u"[[greeting]]"), drawn(u"[[other]]"));
}

namespace {

class TextBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(luaopen_tavra(L), 1);
        Set("text", &text, GLESText::s_pvSwigType);
        // Connected through the whole test, so that a write from a script can be told from one
        // that was dropped because the value was the same.
        text.GetStringProperty().OnValueChanged.Connect(this, &TextBindingTest::StringChanged);
    }
    void TearDown() override
    {
        text.GetStringProperty().OnValueChanged.Disconnect(this, &TextBindingTest::StringChanged);
    }
    void StringChanged(const Bstrlib::BString &) { ++stringChanges; }

    // A member of the fixture that scripts merely refer to; Lua does not own it.
    GLESText text;
    int stringChanges = 0;
};

} // namespace

TEST_F(TextBindingTest, MethodsAndAttributesReadAndWriteTheProperties)
{
    // Run gives back the script's error message, so an empty string means that the script went
    // through. String evaluates an expression and gives its value as text.
    ASSERT_EQ(Run("text:SetString('hello')"), "");
    EXPECT_EQ(text.GetString(), u"hello");
    ASSERT_EQ(Run("text:SetString('hello')"), "");
    EXPECT_EQ(stringChanges, 1) << "an equal value is not stored again";
    ASSERT_EQ(Run("text.String = 'bye'"), "");
    EXPECT_EQ(String("text:GetString() .. text.String"), "byebye");

    // A number with a fraction is cut off and not rounded, 20.75 giving 20.
    ASSERT_EQ(Run("text:SetFontSize(20.75)"), "");
    EXPECT_EQ(text.GetFontSize(), 20);
    ASSERT_EQ(Run("text.FontSize = 9"), "");
    EXPECT_EQ(String("text:GetFontSize() + text.FontSize"), "18");

    // The backslashes are escaped twice, once for C++ and once for Lua: four in this source are
    // two in the script and one in the path.
    ASSERT_EQ(Run("text:SetFontName('Serif') text.FontPath = '\\\\fonts\\\\a.ttf'"), "");
    EXPECT_EQ(text.GetFontName(), u"Serif");
    EXPECT_EQ(text.GetFontPath(), u"\\fonts\\a.ttf");
    EXPECT_EQ(String("text.FontName .. text:GetFontPath()"), "Serif\\fonts\\a.ttf");

    ASSERT_EQ(Run("text:SetHorizontalAlignment(2) text.VerticalAlignment = 8"), "");
    EXPECT_EQ(text.GetHorizontalAlignment(), 2);
    EXPECT_EQ(text.GetVerticalAlignment(), 8);
    EXPECT_EQ(String("text.HorizontalAlignment + text:GetVerticalAlignment()"), "10");

    // Color with three arguments is opaque, hence the alpha of 255 in the check below.
    ASSERT_EQ(Run("text:SetColor(Color(1, 2, 3)) c = text.Color"), "");
    EXPECT_EQ(text.GetColor(), Color(1, 2, 3, 255));
    EXPECT_EQ(String("swig_type(c)"), "tavra::Color *");

    ASSERT_EQ(Run("size = text.Size"), "");
    lua_getglobal(L, "size");
    lodrin::swig::Value *size = lodrin::swig::ToValue(L, -1);
    // The value may be popped and still used, because the global `size` keeps it from being
    // collected.
    lua_pop(L, 1);
    ASSERT_NE(size, nullptr);
    // The script gets the text's own size property and not a copy, so writes through it reach the
    // node. It is not owned, which keeps Lua's collector from deleting a part of the text.
    EXPECT_EQ(size->object, &text.GetSize());
    EXPECT_FALSE(size->owned);
    EXPECT_EQ(String("swig_type(text)"), "tavra::GLESText *");
    // The text before the colon counts as argument 1, so the wrong type is argument 2.
    EXPECT_EQ(Run("text:SetColor(Vector3())"), "Invalid argument 2");
}

// A reused list row's script sets its texts again for every entry it shows: a
// text set from a script, with other words each time, takes no heap block once
// the node's string is as long as its longest, and a copy taken before keeps its
// words.
TEST_F(TextBindingTest, TextsSetAgainAndAgainTakeNoHeapBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    // Even turns go through the method and odd ones through the attribute, so both ways of setting
    // the string are measured. Lua tables start at 1, hence the + 1: turn 0 shows the first name,
    // Cecilia Holm.
    ASSERT_EQ(Run("words = {'Cecilia Holm', 'Anna Lund', 'Bertil Berg', 'Eva', 'David Ek'}\n"
                  "function show(i) if i % 2 == 0 then text:SetString(words[i % 5 + 1]) "
                  "else text.String = words[i % 5 + 1] end end"),
              "");
    // The turn goes in as a number and the names are strings Lua already holds, so calling the
    // function builds no text for each turn.
    const auto show = [this](int i) {
        lua_getglobal(L, "show");
        lua_pushinteger(L, i);
        return lua_pcall(L, 1, 0, 0) == 0;
    };
    ASSERT_TRUE(show(0));
    // A copy taken while the node holds the longest name. Later texts must not be written into
    // characters that this copy still shows.
    const Bstrlib::BString kept = text.GetString();
    ASSERT_EQ(kept, u"Cecilia Holm");
    // Turns 1 to 5 go through all five names and end with the longest, so the node's string has
    // its full room before counting starts.
    for (int i = 1; i <= 5; ++i) // the node's string made its own, once
        ASSERT_TRUE(show(i));
    const int changes = stringChanges;
    constexpr int kTimes = 50;
    const long before = heapcount::Blocks();
    for (int i = 6; i < 6 + kTimes; ++i)
        ASSERT_TRUE(show(i));
    const long blocks = heapcount::Blocks() - before;
    EXPECT_EQ(blocks, 0) << blocks << " blocks over " << kTimes << " texts";
    // Turns 6 to 55 are fifty, and two turns in a row never have the same name, so no write is
    // dropped as equal.
    EXPECT_EQ(stringChanges, changes + kTimes) << "each new text fired once";
    EXPECT_EQ(text.GetString(), u"Cecilia Holm") << "the last text set is the one held"; // 55 % 5 == 0
    EXPECT_EQ(kept, u"Cecilia Holm") << "a copy taken before is not written through";

    // A longer text still goes in whole; an empty one empties the node.
    ASSERT_EQ(Run("text:SetString('Fredrika Andersson-Lindqvist')"), "");
    EXPECT_EQ(text.GetString(), u"Fredrika Andersson-Lindqvist");
    ASSERT_EQ(Run("text:SetString('')"), "");
    EXPECT_EQ(text.GetString(), u"");
    // After being emptied the node takes a new text as before.
    ASSERT_EQ(Run("text:SetString('Eva')"), "");
    EXPECT_EQ(String("text.String"), "Eva");
}
