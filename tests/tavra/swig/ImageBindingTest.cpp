// The script classes "Image" and "SPTextureResource": a script loads, reshapes,
// captures and clears a bitmap and turns it into a shared texture.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/Image.h"
#include "tavra/include/TextureResource.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavra::Image;
using tavra::SPTextureResource;

// Runs bitmap operations from Lua and checks sizes, return values and the shared texture behind
// the script's values. Pictures come from PNG files that WritePicture puts into the fixture's
// folder, whose paths are pasted into the chunks as Lua long strings. Operations that cannot be
// carried out return false, while wrong arguments raise an error, so the tests read the first
// through String and the second through Run. Tests that need a real texture or a surface set up
// their own GL context first.
class ImageBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override { ASSERT_EQ(luaopen_tavra(L), 1); }

    // A width x height 24-bit PNG written into the test's folder; its engine path
    // as a Lua long string.
    std::string WritePicture(const std::string &name, int width, int height)
    {
        return bindingtest::WritePicture(folder, name, width, height, 0x80);
    }

    testsupport::MovieDocumentFolder folder;
};

TEST_F(ImageBindingTest, ANewImageHasNoBitmapAndStillHandsOutATextureValue)
{
    ASSERT_EQ(Run("image = Image()"), "");
    EXPECT_EQ(String("swig_type(image)"), "tavra::Image *");
    ASSERT_NE(Global("image"), nullptr);
    EXPECT_TRUE(Global("image")->owned);
    for (const char *expression : {"image.Width", "image.Height", "image.Depth", "image:GetWidth()",
                                   "image:GetHeight()", "image:GetDepth()"})
        EXPECT_EQ(String(expression), "0") << expression;
    // Without a bitmap these calls answer false and raise no error. Both Rescale forms are
    // covered.
    for (const char *call : {"image:FlipHorizontal()", "image:FlipVertical()", "image:Crop(0, 0, 1, 1)",
                             "image:Rescale(2, 2, Image_FilterBox)", "image:Rescale(2, Image_FilterBox)"})
        EXPECT_EQ(String(call), "false") << call;

    ASSERT_EQ(Run("texture = image:GetTexture()"), "");
    EXPECT_EQ(String("swig_type(texture)"), "tavra::SPTextureResource *");
    lodrin::swig::Value *texture = Global("texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->owned);
    // There are two levels here: the script value exists and owns a holder, but the shared pointer
    // in that holder is null because there is no bitmap to make a texture from.
    EXPECT_EQ(*static_cast<SPTextureResource *>(texture->object), nullptr);
    // Only images make shared textures.
    EXPECT_EQ(String("SPTextureResource"), "nil");
}

TEST_F(ImageBindingTest, SizeAttributesAreReadOnly)
{
    ASSERT_EQ(Run("image = Image()"), "");
    // The error text ends with the attribute's name, so each name is checked against its own
    // message.
    for (const char *name : {"Width", "Height", "Depth"})
        EXPECT_EQ(Run(std::string("image.") + name + " = 4"),
                  std::string("Attempt to set immutable variable: ") + name);
}

TEST_F(ImageBindingTest, RescaleIsChosenByArgumentCount)
{
    ASSERT_EQ(Run("image = Image()"), "");
    // Counting self, these pass one, two and five arguments. The accepted counts are three, for a
    // size and a filter, and four, for width, height and a filter.
    for (const char *call : {"image:Rescale()", "image:Rescale(4)", "image:Rescale(4, 4, 0, 0)"})
        EXPECT_EQ(Run(call), "No matching function for overloaded 'Image_Rescale'") << call;
    // Three arguments select the size and filter form, which then refuses the RectF standing in
    // the image's place.
    EXPECT_EQ(Run("local rescale = image.Rescale rescale(RectF(), 4, 0)"), "Invalid argument 1");
}

TEST_F(ImageBindingTest, FilterConstantsAreTheLibrarysNumbers)
{
    const struct {
        const char *name;
        int value;
    } cases[] = {{"Image_FilterBox", 0},        {"Image_FilterBicubic", 1},   {"Image_FilterBilinear", 2},
                 {"Image_FilterBSpline", 3},    {"Image_FilterCatmullRom", 4}, {"Image_FilterLanczos3", 5}};
    // A constant that is not defined would read as "nil" and fail here under its own name.
    for (const auto &c : cases)
        EXPECT_EQ(String(c.name), std::to_string(c.value)) << c.name;
}

TEST_F(ImageBindingTest, AScriptLoadsAndReshapesAPicture)
{
    // The returned path already carries its [[ ]] brackets, so it can be joined into a chunk and
    // its backslashes are not taken as escapes.
    const std::string path = WritePicture("wide.png", 16, 8);
    EXPECT_EQ(String("Image():LoadFile(" + WritePicture("other.png", 2, 2) + ")"), "true");
    // A file that cannot be opened gives false, not a script error.
    EXPECT_EQ(String("Image():LoadFile([[\\no\\such\\file.png]])"), "false");

    ASSERT_EQ(Run("image = Image() loaded = image:LoadFile(" + path + ")"), "");
    EXPECT_EQ(String("loaded"), "true");
    EXPECT_EQ(String("image.Width"), "16");
    EXPECT_EQ(String("image.Height"), "8");
    EXPECT_EQ(String("image.Depth"), "24");

    // Numbers are whole: 8.9 is 8.
    EXPECT_EQ(String("image:Rescale(8.9, 4, Image_FilterBox)"), "true");
    EXPECT_EQ(String("image.Width .. 'x' .. image.Height"), "8x4");
    // A thumbnail: the larger side becomes the size.
    EXPECT_EQ(String("image:Rescale(4, Image_FilterBilinear)"), "true");
    // The larger side, 8, becomes 4, and the other follows the same ratio: 4 * 4 / 8 = 2.
    EXPECT_EQ(String("image.Width .. 'x' .. image.Height"), "4x2");
    // The arguments are two corners, not a corner and a size: 4 - 1 = 3 wide and 1 - 0 = 1 high.
    EXPECT_EQ(String("image:Crop(1, 0, 4, 1)"), "true");
    EXPECT_EQ(String("image.Width .. 'x' .. image.Height"), "3x1");
    EXPECT_EQ(String("image:FlipHorizontal()"), "true");
    EXPECT_EQ(String("image:FlipVertical()"), "true");

    // Clear brings back the state of a new image, with the depth at zero as well as the sides.
    ASSERT_EQ(Run("image:Clear()"), "");
    EXPECT_EQ(String("image.Width .. 'x' .. image.Height .. 'x' .. image.Depth"), "0x0x0");
}

TEST_F(ImageBindingTest, TheTextureIsMadeOnceAndSharedByEveryValue)
{
    // Making a texture needs a current GL context, so this comes before the script loads and asks
    // for one.
    testsupport::GlTestContext gl;
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    // The assert inside the chunk turns a failed load into error text, which stops the test before
    // the textures are compared.
    ASSERT_EQ(Run("image = Image() assert(image:LoadFile(" + WritePicture("a.png", 8, 8) +
                  ")) first = image:GetTexture() second = image:GetTexture()"),
              "");
    lodrin::swig::Value *first = Global("first");
    lodrin::swig::Value *second = Global("second");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->owned && second->owned);
    // Copied by value so that the test holds a reference of its own and can still compare the
    // texture after the script's values are gone.
    const SPTextureResource texture = *static_cast<SPTextureResource *>(first->object);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(*static_cast<SPTextureResource *>(second->object), texture);
    // Two holders of one texture: separate values.
    EXPECT_EQ(String("swig_equals(first, second)"), "false");

    // Collecting the values drops their references only.
    ASSERT_EQ(Run("first = nil second = nil collectgarbage()"), "");
    ASSERT_EQ(Run("third = image:GetTexture()"), "");
    // The same texture comes back, so the image kept its reference through the collection. Four
    // references (test, image, first, second) fell to two, and the third value makes three.
    EXPECT_EQ(*static_cast<SPTextureResource *>(Global("third")->object), texture);
    EXPECT_EQ(texture.use_count(), 3) << "this test, the image and the third value";
}

TEST_F(ImageBindingTest, LoadFromDesktopCapturesTheRectangleOfTheSurface)
{
    testsupport::GlTestContext gl;
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    gl.Clear({0, 0, 255, 255});
    ASSERT_EQ(Run("image = Image()"), "");
    EXPECT_EQ(String("image:LoadFromDesktop(RectF(2, 3, 8, 4))"), "true");
    // The capture goes straight into the texture.
    ASSERT_EQ(Run("texture = image:GetTexture()"), "");
    ASSERT_NE(Global("texture"), nullptr);
    // No file was loaded, so a texture that is not null can only come from the capture.
    EXPECT_NE(*static_cast<SPTextureResource *>(Global("texture")->object), nullptr);
    // A rectangle with no width is a valid argument that captures nothing, so it gives false; the
    // wrong types below raise errors instead.
    EXPECT_EQ(String("Image():LoadFromDesktop(RectF(0, 0, 0, 4))"), "false");
    EXPECT_EQ(Run("image:LoadFromDesktop(Vector2(1, 2))"), "Invalid argument 2");
    EXPECT_EQ(Run("image:LoadFromDesktop(8)"), "Invalid argument 2");
}

} // namespace
