// The tile and path layouts played on an on-screen window (Xvfb in CI): a list
// of 10,000 tiles, each coloured by its entry's last digit, dragged and flung
// with injected mouse input on the fake clock until it rests, then read back
// pixel by pixel: every tile must show its own entry where hit testing says it is,
// with the list at the scene's origin, moved across the screen, or inside a
// moved group.
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/PathLayout.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Size.h"
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/OnScreenMovie.h"
#include "tests/tavra/lists/MovieFixture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using namespace liststest;
using playtest::Near;
using playtest::Rgb;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTileWidth = 200;
constexpr int kTileHeight = 100;

tavra::Color EntryColor(int v)
{
    return tavra::Color(uint8_t(20 + (v % 10) * 23), uint8_t(200 - (v % 10) * 15), 60, 255);
}

lodrin::fixed F(double value)
{
    return lodrin::fixed::FromRaw(int32_t(value * 65536.0));
}

// A tile's coloured face, a little smaller than the tile so gaps show.
MovieDocumentNode TileCharacter(int digit)
{
    MovieDocumentNode sprite(u"Object");
    sprite.Value(u"Type", std::u16string(u"GLESSprite2D"))
        .Child(Property(u"Instance Name", std::u16string(u"face")))
        .Child(Property(u"Size", tavra::Size(F(kTileWidth - 4), F(kTileHeight - 4))))
        .Child(Property(u"Color", EntryColor(digit)));
    MovieDocumentNode object(u"Object");
    object.Child(Property(u"Initial Play State", 0)).Child(Children({std::move(sprite)}));
    return std::move(MovieDocumentNode(u"Character")
                         .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                         .Child(Property(u"LibraryID", 10 + digit))
                         .Child(Property(u"Name", u"Tile" + std::u16string(1, char16_t(u'0' + digit))))
                         .Child(std::move(object)));
}

enum class Kind { Tiles, GlidingPath };
// Where the list stands: at the origin, moved itself, or inside a moved group.
enum class Placement { AtOrigin, Moved, InMovedGroup };

constexpr int kMovedX = 400;

MovieDocumentNode Document(Placement placement, int groupX = kMovedX)
{
    MovieDocumentNode library(u"Library");
    for (int digit = 0; digit < 10; ++digit)
        library.Child(TileCharacter(digit));
    MovieDocumentNode view = Object(u"ListView", u"tiles");
    view.Child(Reference(u"tiles", 10)).Child(Property(u"Viewport", Units(2 * kTileWidth, kHeight)));
    if (placement == Placement::Moved)
        view.Child(Property(u"Position", Units(kMovedX, 0)));
    if (placement == Placement::InMovedGroup) {
        MovieDocumentNode group = Object(u"Group", u"shelf");
        group.Child(Property(u"Position", Units(groupX, 0))).Child(Children({std::move(view)}));
        view = std::move(group);
    }
    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera"))
        .Child(Property(u"Instance Name", std::u16string(u"camera")))
        .Child(Children({std::move(view)}));
    return testsupport::OneSceneMovie(std::move(library), kWidth, kHeight, u"page", std::move(camera));
}

class TilePlayTest : public playtest::OnScreenMovie<::testing::TestWithParam<std::tuple<Kind, Placement>>> {
protected:
    TilePlayTest() : OnScreenMovie(kWidth, kHeight) {}

    Kind GetKind() const { return std::get<0>(GetParam()); }
    Placement GetPlacement() const { return std::get<1>(GetParam()); }
    virtual MovieDocumentNode MakeDocument() const { return Document(GetPlacement()); }

    void SetUp() override
    {
        originX = GetPlacement() == Placement::AtOrigin ? 0 : kMovedX;
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"TilePlayHost", u"Tiles"));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(LoadMovie("tiles.tavra", MakeDocument()));
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"tiles"), &found));
        list = dynamic_cast<tavra::ListView *>(found);
        ASSERT_NE(list, nullptr);
        // The camera's own view is a 480 x 640 screen: anything right of x = 480
        // would lie outside it, neither drawn nor hit. This window is 800 x 600.
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"camera"), &found));
        auto *camera = dynamic_cast<tavra::GLESBaseCamera *>(found);
        ASSERT_NE(camera, nullptr);
        camera->GetViewRight() = lodrin::fixed::FromInt(kWidth);
        camera->GetViewBottom() = lodrin::fixed::FromInt(-kHeight);
        camera->GetViewport() = tavra::RectF(F(0), F(0), F(kWidth), F(kHeight));

        entries = Numbers(10000);
        generator = new tavra::LibraryGenerator<int>(entries.get(), movie.get(), Bstrlib::BString(u"tiles"), 10);
        generator->SetRecycleItems(true);
        // Each tile plays the character of its entry's last digit.
        generator->ItemCreated.Connect(this, [](TilePlayTest *, const int *entry, tavra::IListItem *item) {
            static_cast<tavra::ComponentListItem *>(item)->SetComponentClipCharacter(Bstrlib::BString(u"tiles"),
                                                                                     10 + *entry % 10);
        });
        tavra::TileLayout *layout = nullptr;
        if (GetKind() == Kind::GlidingPath) {
            auto *path = new tavra::PathLayout;
            path->SmoothPosition = true;
            layout = path;
        } else {
            layout = new tavra::TileLayout;
        }
        layout->SetItemSize({float(kTileWidth), float(kTileHeight), 0.0f});
        list->SetGenerator(generator);
        list->SetLayout(layout);

        // The finger drags the list; lifting it leaves the last step as momentum.
        tavra::Mouse *mouse = movie->GetMouse();
        mouse->onDown.Connect(this, [](TilePlayTest *t, tavra::MouseButton::Value, tavra::Point p) {
            t->lastY = p.y;
            t->dragging = true;
            t->list->ClearMomentum();
        });
        mouse->onMove.Connect(this, [](TilePlayTest *t, tavra::MouseButton::Value, tavra::Point p) {
            if (!t->dragging)
                return;
            t->step = float(t->lastY - p.y);
            t->list->ApplyScrollDelta({0.0f, t->step, 0.0f});
            t->lastY = p.y;
        });
        mouse->onUp.Connect(this, [](TilePlayTest *t, tavra::MouseButton::Value, tavra::Point) {
            if (t->dragging)
                t->list->ApplyMomentum({0.0f, t->step, 0.0f});
            t->dragging = false;
        });
    }

    void TearDown() override { CloseWindow(); }

    int PassUntilAtRest()
    {
        for (int frames = 1; frames <= 900; ++frames) {
            Pass();
            if (!list->IsScrolling() && !list->GetLayoutObject()->IsScrolling())
                return frames;
        }
        return -1;
    }

    void Stroke(int fromY, int toY, int step)
    {
        movie->ProcessMouseEvent(tavra::MouseEvent::Down, originX + 100, fromY);
        for (int y = fromY + step; step < 0 ? y >= toY : y <= toY; y += step) {
            movie->ProcessMouseEvent(tavra::MouseEvent::Move, originX + 100, y);
            Pass();
        }
        movie->ProcessMouseEvent(tavra::MouseEvent::Up, originX + 100, toY);
    }

    // Window x of a point at x units from the list's left edge.
    float At(int x) const { return float(originX + x); }

    bool LooksLikeATile(const Rgb &seen) const
    {
        for (int digit = 0; digit < 10; ++digit)
            if (Near(seen, EntryColor(digit)))
                return true;
        return false;
    }

    // Every probe inside a tile's face shows the colour of the entry hit testing finds there.
    void ExpectTilesDrawnAsTheListSays()
    {
        int checked = 0;
        for (int y = 7; y < kHeight - 7; y += 29) {
            for (int x = originX + 13; x < originX + 2 * kTileWidth; x += 41) {
                const int entry = list->GetIndexAtMousePoint(float(x), float(y));
                ASSERT_GE(entry, 0) << x << "," << y;
                // Probes near a tile's edge could land in the gap.
                if (list->GetIndexAtMousePoint(float(x), float(y - 4)) != entry ||
                    list->GetIndexAtMousePoint(float(x), float(y + 4)) != entry ||
                    list->GetIndexAtMousePoint(float(x + 4), float(y)) != entry)
                    continue;
                const Rgb seen = stage.Pixel(x, y);
                EXPECT_TRUE(Near(seen, EntryColor(entry))) << x << "," << y << ": entry " << entry << " drawn as " << seen;
                ++checked;
            }
        }
        EXPECT_GT(checked, 40);
        // Beside the list on either side: nothing is hit and no tile is drawn.
        for (int x : {originX - 50, originX + 2 * kTileWidth + 50}) {
            if (x < 0 || x >= kWidth)
                continue;
            for (int y = 20; y < kHeight; y += 150) {
                EXPECT_EQ(list->GetIndexAtMousePoint(float(x), float(y)), -1) << "beside the list at " << x << "," << y;
                EXPECT_FALSE(LooksLikeATile(stage.Pixel(x, y))) << "drawn beside the list at " << x << "," << y;
            }
        }
    }

    tavra::ListView *list = nullptr;
    boost::intrusive_ptr<VectorNotify<int>> entries;
    tavra::LibraryGenerator<int> *generator = nullptr;
    int originX = 0;
    int lastY = 0;
    float step = 0.0f;
    bool dragging = false;
};

TEST_P(TilePlayTest, AFlingComesToRestWithEveryTileDrawnWhereTheListSays)
{
    movie->UpdateReset();
    Pass();
    Pass();
    ExpectTilesDrawnAsTheListSays();
    EXPECT_EQ(list->GetIndexAtMousePoint(At(300), 150.0f), 3);

    // Up the screen in steps of 30 pixels, one per frame, then let go.
    Stroke(500, 200, -30);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    const int top = list->GetIndexAtMousePoint(At(100), 20.0f);
    EXPECT_GT(top, 10) << "the fling moved the list";
    ExpectTilesDrawnAsTheListSays();

    // Clean-up once the list has been still: only what is on screen stays.
    platform::clock::AdvanceFake(1100LL * 1000000);
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_LE(list->GetChildren().size(), 14u);
    EXPECT_EQ(list->GetIndexAtMousePoint(At(100), 20.0f), top);
    ExpectTilesDrawnAsTheListSays();

    // Hard down past the top: the elastic end brings the first row back.
    for (int stroke = 0; stroke < 4; ++stroke)
        Stroke(20, 580, 100);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_EQ(list->GetVerticalScrollOffset(), 0.0f);
    EXPECT_EQ(list->GetIndexAtMousePoint(At(100), 5.0f), 0);
    ExpectTilesDrawnAsTheListSays();
}

std::string Name(const ::testing::TestParamInfo<std::tuple<Kind, Placement>> &info)
{
    const char *const placements[] = {"AtOrigin", "Moved", "InMovedGroup"};
    return std::string(std::get<0>(info.param) == Kind::Tiles ? "Tiles" : "GlidingPath") +
           placements[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Layouts, TilePlayTest,
                         ::testing::Combine(::testing::Values(Kind::Tiles, Kind::GlidingPath),
                                            ::testing::Values(Placement::AtOrigin, Placement::Moved,
                                                              Placement::InMovedGroup)),
                         Name);

// The group starts at the origin and is moved while the list shows: the drawn
// tiles and the hit tests go with it, and nothing stays behind.
class TileGroupMoveTest : public TilePlayTest {
protected:
    MovieDocumentNode MakeDocument() const override { return Document(Placement::InMovedGroup, 0); }
};

TEST_P(TileGroupMoveTest, MovingTheGroupCarriesTheTilesAndTheirHitTests)
{
    tavra::Asset *found = nullptr;
    ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"shelf"), &found));
    auto *shelf = dynamic_cast<tavra::Node *>(found);
    ASSERT_NE(shelf, nullptr);
    movie->UpdateReset();
    originX = 0;
    Pass();
    Pass();
    ExpectTilesDrawnAsTheListSays();

    shelf->GetPosition() = tavra::Vector3(lodrin::fixed::FromInt(kMovedX), lodrin::fixed(), lodrin::fixed());
    originX = kMovedX;
    Pass();
    ExpectTilesDrawnAsTheListSays();
    EXPECT_EQ(list->GetIndexAtMousePoint(At(300), 150.0f), 3);
    EXPECT_EQ(list->GetIndexAtMousePoint(300.0f, 150.0f), -1) << "where the list was";
    EXPECT_FALSE(LooksLikeATile(stage.Pixel(300, 150))) << stage.Pixel(300, 150);

    // Scrolled there, the list still draws and hits where it now stands.
    Stroke(500, 200, -30);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_GT(list->GetIndexAtMousePoint(At(100), 20.0f), 10);
    ExpectTilesDrawnAsTheListSays();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TileGroupMoveTest,
                         ::testing::Combine(::testing::Values(Kind::Tiles, Kind::GlidingPath),
                                            ::testing::Values(Placement::InMovedGroup)),
                         Name);

} // namespace
