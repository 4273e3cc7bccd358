// Content dims with "Opacity", whatever it draws: a plain sprite, a sprite with an
// image, a text, each faded by its own opacity and by the opacity of the groups and
// components above it, multiplied down the tree. A colour's alpha dims nothing. The
// movie is played on an on-screen window (Xvfb in CI) and read back with glReadPixels.
#include "foundation/Fixed.h"
#include "tavra/include/Color.h"
#include "tavra/include/Image.h"
#include "tavra/include/Scene.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/OnScreenMovie.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using playtest::Rgb;
using testsupport::Blob;
using testsupport::Children;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;
using testsupport::Object;
using testsupport::Property;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

tavra::Vector3 Units(int x, int y) { return tavra::Vector3(fixed::FromInt(x), fixed::FromInt(y), fixed()); }

// A w x h node of the given type at (x, y) pixels from the top left, with more properties.
MovieDocumentNode Drawn(const std::u16string &type, const std::u16string &name, int x, int y, int w, int h,
                        std::vector<MovieDocumentNode> more = {})
{
    MovieDocumentNode node = Object(type, name);
    node.Child(Property(u"Position", Units(x, -y)))
        .Child(Property(u"Size", tavra::Size(fixed::FromInt(w), fixed::FromInt(h))));
    for (MovieDocumentNode &entry : more)
        node.Child(std::move(entry));
    return node;
}

MovieDocumentNode Opacity(int percent) { return Property(u"Opacity", fixed::FromInt(percent).Raw()); }
MovieDocumentNode White() { return Property(u"Color", tavra::Color(255, 255, 255, 255)); }

MovieDocumentNode Group(const std::u16string &name, int percent, std::vector<MovieDocumentNode> children)
{
    MovieDocumentNode group = Object(u"Group", name);
    group.Child(Opacity(percent)).Child(Children(std::move(children)));
    return group;
}

// A 4 x 4 white PNG: an image whose texels are opaque.
void WriteWhiteImage(const std::string &hostPath)
{
    std::vector<unsigned char> rows(4 * 4 * 3, 255);
    boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
    ASSERT_TRUE(image->LoadMemory(rows.data(), 4, 4, 24));
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(image->SaveMemory(&data, &size, tavra::ImageFormat::PNG));
    MovieDocumentWriter::WriteFile(hostPath, Blob(data, data + size));
    std::free(data);
}

// Columns of 80 pixels, one per kind of content; rows 60 pixels apart, one per fading.
MovieDocumentNode Document()
{
    auto sprite = [](int x, int y, std::vector<MovieDocumentNode> more) {
        more.push_back(White());
        return Drawn(u"GLESSprite2D", u"sprite", x, y, 60, 40, std::move(more));
    };
    auto picture = [](int x, int y, std::vector<MovieDocumentNode> more) {
        more.push_back(Property(u"Texture Path", std::u16string(u"white.png")));
        return Drawn(u"GLESSprite2D", u"picture", x, y, 60, 40, std::move(more));
    };
    auto text = [](int x, int y, std::vector<MovieDocumentNode> more) {
        more.push_back(Property(u"String", std::u16string(u"\u2588\u2588\u2588")));
        more.push_back(Property(u"Font Name", std::u16string(u"DejaVu Sans")));
        return Drawn(u"GLESText", u"text", x, y, 70, 44, std::move(more));
    };

    // The component's character: a white sprite in its clip.
    MovieDocumentNode clipObject(u"Object");
    clipObject.Child(Property(u"Initial Play State", 0))
        .Child(Children({Drawn(u"GLESSprite2D", u"inner", 0, 0, 60, 40, {White()})}));
    MovieDocumentNode library(u"Library");
    library.Child(std::move(MovieDocumentNode(u"Character")
                                .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                                .Child(Property(u"LibraryID", 1))
                                .Child(Property(u"Name", std::u16string(u"Tile")))
                                .Child(std::move(clipObject))));
    auto component = [](int x, int y, std::vector<MovieDocumentNode> more) {
        MovieDocumentNode node = Object(u"Component", u"tile");
        node.Child(Property(u"Position", Units(x, -y)))
            .Child(std::move(
                MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", std::u16string(u"fade")).Value(u"Value", 1)));
        for (MovieDocumentNode &entry : more)
            node.Child(std::move(entry));
        return node;
    };

    std::vector<MovieDocumentNode> content;
    using Make = MovieDocumentNode (*)(int, int, std::vector<MovieDocumentNode>);
    const Make makers[] = {+sprite, +picture, +text, +component};
    for (int column = 0; column < 4; ++column) {
        const int x = 20 + column * 100;
        const Make make = makers[column];
        content.push_back(make(x, 20, {}));                            // opaque
        content.push_back(make(x, 80, {Opacity(50)}));                 // its own half
        content.push_back(Group(u"half", 50, {make(x, 140, {})}));     // its group's half
        content.push_back(Group(u"half", 50, {make(x, 200, {Opacity(50)})})); // a quarter
        content.push_back(make(x, 260, {Opacity(0)}));                 // gone
        content.push_back(make(x, 320, {Property(u"Color", tavra::Color(255, 255, 255, 0))})); // alpha ignored
    }

    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera")).Child(Children(std::move(content)));
    return testsupport::OneSceneMovie(std::move(library), kWidth, kHeight, u"page", std::move(camera));
}

class OpacityPlayTest : public playtest::OnScreenMovie<> {
protected:
    OpacityPlayTest() : OnScreenMovie(kWidth, kHeight) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"OpacityHost", u"Opacity"));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteWhiteImage(folder.HostPath("white.png")));
        ASSERT_NO_FATAL_FAILURE(LoadMovie("fade.tavra", Document()));
    }
    void TearDown() override { CloseWindow(); }
};

TEST_F(OpacityPlayTest, OpacityDimsSpritesPicturesTextsAndComponentsDownTheTree)
{
    movie->UpdateReset();
    for (int i = 0; i < 3; ++i)
        Pass();
    const char *kinds[] = {"sprite", "picture", "text", "component"};
    const struct {
        int y;
        int level;
        const char *what;
    } rows[] = {{20, 255, "opaque"},          {80, 128, "its own Opacity 50"},
                {140, 128, "its group's 50"}, {200, 64, "50 under a group's 50"},
                {260, 0, "Opacity 0"},        {320, 255, "a colour's alpha of 0 dims nothing"}};
    for (int column = 0; column < 4; ++column) {
        // Inside every shape: the text's first full block covers it too.
        const int x = 20 + column * 100 + 10;
        for (const auto &row : rows) {
            const Rgb seen = stage.Pixel(x, row.y + 8);
            EXPECT_NEAR(seen.r, row.level, 6) << kinds[column] << ", " << row.what;
            EXPECT_EQ(seen.r, seen.g) << kinds[column] << ", " << row.what;
            EXPECT_EQ(seen.g, seen.b) << kinds[column] << ", " << row.what;
        }
    }
}

} // namespace
