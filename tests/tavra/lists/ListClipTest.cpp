// A list's rows stay inside the list's area (on an on-screen window, Xvfb in CI): a
// list of white rows between a red band above it and a green band below, as a
// page's filter buttons and softkey strip stand. Rows that reach past the area
// are cut at its edge, rows wholly outside it are not drawn at all, and nothing
// the list's users see of it changes: the same rows are realised, placed and hit.
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/TileLayout.h"
#include "tests/tavra/OnScreenMovie.h"
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/lists/MovieFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace liststest;
using playtest::Near;
using playtest::Rgb;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
// The list's area: x 40..440, y 100..400 of the window.
constexpr int kListX = 40;
constexpr int kListY = 100;
constexpr int kListWidth = 400;
constexpr int kListHeight = 300;
constexpr int kRowHeight = 40;
constexpr int kRows = 30;

const tavra::Color kWhite(255, 255, 255, 255);
const tavra::Color kRedBand(255, 0, 0, 255);
const tavra::Color kGreenBand(0, 255, 0, 255);
const tavra::Color kBackdrop(0, 0, 255, 255);

MovieDocumentNode Sprite(const std::u16string &name, int x, int y, int w, int h, tavra::Color color)
{
    MovieDocumentNode sprite = Object(u"GLESSprite2D", name);
    sprite.Child(Property(u"Position", Units(x, -y)))
        .Child(Property(u"Size", tavra::Size(lodrin::fixed::FromInt(w), lodrin::fixed::FromInt(h))))
        .Child(Property(u"Color", color));
    return sprite;
}

// Where the list stands: in the open, inside a mask that shows only window rows
// 150..250, or inside a group that halves it.
enum class Placement { Plain, Masked, Halved };

std::ostream &operator<<(std::ostream &out, Placement placement)
{
    return out << (placement == Placement::Plain ? "Plain" : placement == Placement::Masked ? "Masked" : "Halved");
}

MovieDocumentNode Document(Placement placement)
{
    MovieDocumentNode library(u"Library");
    library.Child(Character(10, u"Row", {Sprite(u"bar", 0, 0, kListWidth, kRowHeight - 2, kWhite)}));

    MovieDocumentNode view = Object(u"ListView", u"rows");
    view.Child(Reference(u"clip", 10))
        .Child(Property(u"Position", Units(kListX, -kListY)))
        .Child(Property(u"Viewport", Units(kListWidth, kListHeight)));
    if (placement == Placement::Masked) {
        MovieDocumentNode mask = Object(u"GLESMask", u"mask");
        mask.Child(Property(u"Rectangle", tavra::Rect(0, 150, kWidth, 100))).Child(Children({std::move(view)}));
        view = std::move(mask);
    } else if (placement == Placement::Halved) {
        MovieDocumentNode group = Object(u"Group", u"half");
        group.Child(Property(u"Scale", tavra::Vector3(lodrin::fixed::One() / lodrin::fixed::FromInt(2),
                                                      lodrin::fixed::One() / lodrin::fixed::FromInt(2),
                                                      lodrin::fixed::One())))
            .Child(Children({std::move(view)}));
        view = std::move(group);
    }

    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera"))
        .Child(Property(u"Instance Name", std::u16string(u"camera")))
        .Child(Children({Sprite(u"backdrop", 0, 0, kWidth, kHeight, kBackdrop),
                         Sprite(u"filters", 0, 0, kWidth, kListY, kRedBand),
                         Sprite(u"softkeys", 0, kListY + kListHeight, kWidth, kHeight - kListY - kListHeight, kGreenBand),
                         std::move(view)}));
    return testsupport::OneSceneMovie(std::move(library), kWidth, kHeight, u"page", std::move(camera));
}

class ListClipTest : public playtest::OnScreenMovie<::testing::TestWithParam<Placement>> {
protected:
    ListClipTest() : OnScreenMovie(kWidth, kHeight) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"ListClipHost", u"Clipped list"));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(LoadMovie("clip.tavra", Document(GetParam())));
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"rows"), &found));
        list = dynamic_cast<tavra::ListView *>(found);
        ASSERT_NE(list, nullptr);
        entries = Numbers(kRows);
        generator = new tavra::LibraryGenerator<int>(entries.get(), movie.get(), Bstrlib::BString(u"clip"), 10);
        layout = new tavra::TileLayout;
        layout->SetItemSize({float(kListWidth), float(kRowHeight), 0.0f});
        list->SetGenerator(generator);
        list->SetLayout(layout);
        movie->UpdateReset();
    }

    void TearDown() override { CloseWindow(); }

    // The frames after a change: the layout places, the next pass draws.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            Pass();
    }

    bool IsRow(int x, int y) const { return Near(stage.Pixel(x, y), kWhite); }

    // The sprites of realised rows that are in their clips' display lists this frame.
    int RowsInDisplayLists()
    {
        int drawn = 0;
        for (tavra::Asset *child : list->GetChildren()) {
            auto *item = dynamic_cast<tavra::ComponentListItem *>(child);
            if (!item || !item->GetComponentClip())
                continue;
            for (tavra::Node *node : *item->GetComponentClip()->GetDisplayList())
                drawn += dynamic_cast<tavra::GLESSprite2D *>(node) != nullptr;
        }
        return drawn;
    }

    tavra::ListView *list = nullptr;
    boost::intrusive_ptr<VectorNotify<int>> entries;
    tavra::LibraryGenerator<int> *generator = nullptr;
    tavra::TileLayout *layout = nullptr;
};

TEST_P(ListClipTest, RowsAreCutAtTheAreasEdgesAndThoseOutsideAreNotDrawn)
{
    // Every row realised and updated, as a list with virtualisation off (or one
    // still moving) has them: 7 inside the area, the 8th across its bottom edge,
    // 22 below it.
    layout->SetDisableVirtualization(true);
    Settle();
    ASSERT_EQ(generator->GetRealizedCount(), kRows) << "what the list realises does not change";
    ASSERT_TRUE(list->GetClip().IsActive());

    if (GetParam() == Placement::Plain) {
        EXPECT_TRUE(IsRow(100, kListY + 5)) << "the first row";
        EXPECT_TRUE(IsRow(100, kListY + 7 * kRowHeight + 10)) << "the part of the 8th row inside";
        EXPECT_TRUE(IsRow(kListX + kListWidth - 1, kListY + kListHeight - 1)) << "up to the area's last pixel";
        EXPECT_TRUE(Near(stage.Pixel(100, kListY + kListHeight), kGreenBand)) << "the 8th row is cut at the edge";
        for (int y = kListY + kListHeight + 5; y < kHeight; y += 37)
            EXPECT_TRUE(Near(stage.Pixel(100, y), kGreenBand)) << "the rows below stay off the strip at y " << y;
        EXPECT_EQ(list->GetClip().GetCulledCount(), 22u);
        EXPECT_EQ(RowsInDisplayLists(), 8) << "rows wholly outside are not drawn at all";
        // Hit testing goes on as before.
        EXPECT_EQ(list->GetIndexAtMousePoint(100.0f, float(kListY + 2 * kRowHeight + 5)), 2);

        // Scrolled part of a row up: the first row reaches over the band above.
        list->SetVerticalScrollOffset(25.0f);
        Settle();
        EXPECT_TRUE(Near(stage.Pixel(100, kListY - 5), kRedBand)) << "the first row is cut at the top edge";
        EXPECT_TRUE(IsRow(100, kListY + 5)) << "its lower part shows";
        EXPECT_TRUE(IsRow(100, kListY + kListHeight - 2)) << "the 9th row's top part shows";
        EXPECT_TRUE(Near(stage.Pixel(100, kListY + kListHeight + 2), kGreenBand));
        EXPECT_EQ(list->GetClip().GetCulledCount(), 21u);
        EXPECT_EQ(list->GetIndexAtMousePoint(100.0f, float(kListY + 5)), 0);
    } else if (GetParam() == Placement::Masked) {
        // The mask shows window rows 150..250: the list draws only where both allow.
        EXPECT_TRUE(Near(stage.Pixel(100, 140), kBackdrop)) << "inside the list, outside the mask";
        EXPECT_TRUE(IsRow(100, 155));
        EXPECT_TRUE(IsRow(100, 245));
        EXPECT_TRUE(Near(stage.Pixel(100, 255), kBackdrop));
        EXPECT_TRUE(Near(stage.Pixel(100, 420), kGreenBand));
    } else {
        // Halved: the area is x 20..220, y 50..200 of the window.
        EXPECT_TRUE(IsRow(60, 55));
        EXPECT_TRUE(IsRow(60, 198));
        EXPECT_TRUE(Near(stage.Pixel(60, 203), kBackdrop)) << "cut at the halved area's edge";
        EXPECT_TRUE(Near(stage.Pixel(60, 300), kBackdrop)) << "the rows below the halved area are not drawn";
        EXPECT_TRUE(Near(stage.Pixel(230, 100), kBackdrop));
        EXPECT_EQ(RowsInDisplayLists(), 8);
    }
}

TEST_P(ListClipTest, AListWithoutASizeHasNoAreaAndDrawsAsBefore)
{
    layout->SetDisableVirtualization(true);
    list->GetViewportProperty() = Units(kListWidth, 0);
    layout->SetItemSize({float(kListWidth), float(kRowHeight), 0.0f});
    Settle();
    EXPECT_FALSE(list->GetClip().IsActive());
    EXPECT_EQ(list->GetClip().GetCulledCount(), 0u);
    if (GetParam() == Placement::Plain) {
        EXPECT_TRUE(IsRow(100, kListY + kListHeight + 10)) << "nothing is cut";
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, ListClipTest,
                         ::testing::Values(Placement::Plain, Placement::Masked, Placement::Halved),
                         [](const ::testing::TestParamInfo<Placement> &info) {
                             return info.param == Placement::Plain    ? "Plain"
                                    : info.param == Placement::Masked ? "Masked"
                                                                      : "Halved";
                         });

} // namespace
