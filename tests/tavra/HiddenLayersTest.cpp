// What an opaque sprite over the whole view hides is not drawn: a red layer and a
// green mark under a blue cover leave the frame's display lists, and the picture
// is what it was. Anything that lets the layers under it show (transparency, an
// edge short of the view's, a mask, a depth test) keeps them.
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Scene.h"
#include "tests/tavra/OnScreenMovie.h"
#include "tests/tavra/lists/MovieFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace hiddenlayerstest {

using liststest::Character;
using liststest::Reference;
using liststest::Units;
using playtest::Near;
using testsupport::Children;
using testsupport::MovieDocumentNode;
using testsupport::Object;
using testsupport::Property;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

const tavra::Color kRed(255, 0, 0, 255);
const tavra::Color kGreen(0, 255, 0, 255);
const tavra::Color kBlue(0, 0, 255, 255);
const tavra::Color kWhite(255, 255, 255, 255);

MovieDocumentNode Sprite(const std::u16string &name, int x, int y, int w, int h, tavra::Color color)
{
    MovieDocumentNode sprite = Object(u"GLESSprite2D", name);
    sprite.Child(Property(u"Position", Units(x, -y)))
        .Child(Property(u"Size", tavra::Size(lodrin::fixed::FromInt(w), lodrin::fixed::FromInt(h))))
        .Child(Property(u"Color", color));
    return sprite;
}

struct Case {
    const char *name;
    // The cover as the case has it (a full-view blue sprite to start with).
    std::function<MovieDocumentNode(MovieDocumentNode)> cover;
    bool hides;
    // Where the cover is: in the scene, or in a component (as a page is).
    bool inComponent = false;
    // Whether the picture shows something besides the cover (a depth test that
    // always passes covers everything, yet its layers are kept all the same).
    bool showsUnder = true;
};

std::ostream &operator<<(std::ostream &out, const Case &c) { return out << c.name; }

MovieDocumentNode Same(MovieDocumentNode cover) { return cover; }

const Case kCases[] = {
    {"OpaqueOverTheWholeView", Same, true, false, false},
    {"InAComponentAsAPageIs", Same, true, true, false},
    {"LargerThanTheView", [](MovieDocumentNode) { return Sprite(u"cover", -20, -20, kWidth + 40, kHeight + 40, kBlue); },
     true, false, false},
    {"HalfTransparent", [](MovieDocumentNode cover) { return std::move(cover.Child(Property(u"Opacity", 0x8000))); },
     false},
    {"ARowShortOfTheBottom", [](MovieDocumentNode) { return Sprite(u"cover", 0, 0, kWidth, kHeight - 1, kBlue); },
     false},
    {"MovedRight", [](MovieDocumentNode) { return Sprite(u"cover", 1, 0, kWidth, kHeight, kBlue); }, false},
    {"Hidden", [](MovieDocumentNode cover) { return std::move(cover.Child(Property(u"Visible", false))); }, false},
    {"DepthTested",
     [](MovieDocumentNode cover) { return std::move(cover.Child(Property(u"Depth Write", int(0x0207)))); }, false,
     false, false},
    {"InsideAMask",
     [](MovieDocumentNode cover) {
         MovieDocumentNode mask = Object(u"GLESMask", u"mask");
         mask.Child(Property(u"Rectangle", tavra::Rect(0, 0, kWidth, kHeight / 2)))
             .Child(Children({std::move(cover)}));
         return mask;
     },
     false},
};

MovieDocumentNode Document(const Case &c)
{
    MovieDocumentNode cover = c.cover(Sprite(u"cover", 0, 0, kWidth, kHeight, kBlue));
    MovieDocumentNode library(u"Library");
    if (c.inComponent) {
        library.Child(Character(10, u"Page", {std::move(cover)}));
        cover = Object(u"Component", u"page");
        cover.Child(Reference(u"cover", 10));
    }
    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera"))
        .Child(Property(u"Instance Name", std::u16string(u"camera")))
        .Child(Children({Sprite(u"under", 0, 0, kWidth, kHeight, kRed), Sprite(u"mark", 10, 10, 20, 20, kGreen),
                         std::move(cover), Sprite(u"over", 100, 100, 20, 20, kWhite)}));
    return testsupport::OneSceneMovie(std::move(library), kWidth, kHeight, u"scene", std::move(camera));
}

class HiddenLayersTest : public playtest::OnScreenMovie<::testing::TestWithParam<Case>> {
protected:
    HiddenLayersTest() : OnScreenMovie(kWidth, kHeight) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"HiddenLayersHost", u"Hidden layers"));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(LoadMovie("cover.tavra", Document(GetParam())));
        movie->UpdateReset();
    }
    void TearDown() override { CloseWindow(); }

    // Whether the scene's display list holds the named node this frame.
    bool Listed(const char16_t *name)
    {
        tavra::Asset *found = nullptr;
        if (!movie->GetActiveScene()->FindFirst(Bstrlib::BString(name), &found))
            return false;
        return movie->GetActiveScene()->GetDisplayList()->Contains(static_cast<tavra::Node *>(found));
    }
};

TEST_P(HiddenLayersTest, WhatTheCoverHidesIsNotDrawnAndThePictureStays)
{
    const Case &c = GetParam();
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(Listed(u"under"), !c.hides);
    EXPECT_EQ(Listed(u"mark"), !c.hides);
    EXPECT_TRUE(Listed(u"over")) << "what is drawn after the cover stays";
    EXPECT_TRUE(Listed(u"camera"));

    // The picture is the same either way: what the cover hides does not show.
    EXPECT_TRUE(Near(stage.Pixel(110, 110), kWhite)) << stage.Pixel(110, 110);
    int notBlue = 0;
    for (int y = 0; y < kHeight; y += 40)
        for (int x = 0; x < kWidth; x += 40)
            notBlue += !Near(stage.Pixel(x, y), kBlue);
    notBlue += !Near(stage.Pixel(kWidth - 1, kHeight - 1), kBlue);
    if (c.showsUnder)
        EXPECT_GT(notBlue, 0) << "what is under the cover shows through";
    else
        EXPECT_EQ(notBlue, 0) << "the cover is all there is to see";
}

INSTANTIATE_TEST_SUITE_P(Covers, HiddenLayersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace hiddenlayerstest
