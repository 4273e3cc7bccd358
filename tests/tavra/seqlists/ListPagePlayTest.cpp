// The list page played on an on-screen window (Xvfb in CI): flung with injected
// mouse input on the fake clock until it comes to rest, then read back pixel by
// pixel: each row must show its own entry where the list says it is, and hit
// testing must agree with what is drawn.
#include "foundation/SwigScriptObject.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/Debug.h"
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/ListView.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/SequentialListView.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TraceCollector.h"
#include "tests/tavra/OnScreenMovie.h"
#include "tests/tavra/seqlists/ListPageMovie.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using namespace listpage;

using playtest::Near;
using playtest::Rgb;
using testsupport::CollectTrace;
using testsupport::g_traces;

constexpr unsigned int kUp = 38;
constexpr unsigned int kDown = 40;

class ListPagePlayTest : public playtest::OnScreenMovie<> {
protected:
    ListPagePlayTest() : OnScreenMovie(kWidth, kHeight) {}

    void SetUp() override
    {
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        ASSERT_NO_FATAL_FAILURE(OpenWindow(u"ListPageHost", u"Lists"));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(LoadMovie("listpage.tavra", Document()));
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"rows"), &found));
        rows = dynamic_cast<tavra::SequentialListView *>(found);
        ASSERT_NE(rows, nullptr);
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(Bstrlib::BString(u"tiles"), &found));
        tiles = dynamic_cast<tavra::ListView *>(found);
        ASSERT_NE(tiles, nullptr);
    }

    void TearDown() override
    {
        CloseWindow();
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
    }

    // Frames until the rows stop moving (bounded: a list that never rests fails).
    int PassUntilAtRest()
    {
        for (int frames = 1; frames <= 900; ++frames) {
            Pass();
            if (!rows->IsScrolling())
                return frames;
        }
        return -1;
    }

    // The entry (or -1 for a header) that the rows show at a window point, by hit testing.
    int EntryAt(int x, int y)
    {
        const int realized = rows->GetIndexAtMousePoint(float(x), float(y));
        tavra::ISequentialItemGenerator *generator = rows->GetGeneratorObject();
        if (realized < 0 || !generator)
            return -2;
        if (generator->IsRealizedItemAHeader(realized))
            return -1;
        return generator->RealizedIndexToCollectionIndex(realized);
    }

    // The entry of the focused row, -1 when no row is selected.
    int SelectedEntry()
    {
        tavra::ISequentialItemGenerator *generator = rows->GetGeneratorObject();
        const int selected = generator->GetSelectedIndex();
        if (selected < 0 || generator->IsRealizedItemAHeader(selected))
            return -1;
        return generator->RealizedIndexToCollectionIndex(selected);
    }

    void PressKey(unsigned int key)
    {
        movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, key, false);
        movie->ProcessKeyEvent(tavra::KeyboardEvent::Up, key, false);
    }

    // Every probed row shows the colour of the entry that hit testing finds there.
    void ExpectRowsDrawnAsTheListSays(int x = 100)
    {
        int checked = 0;
        for (int y = 10; y < kHeight - 10; y += 37) {
            const int entry = EntryAt(x, y);
            ASSERT_NE(entry, -2) << "nothing at y " << y;
            // A probe on the line between two rows could go either way.
            if (EntryAt(x, y - 2) != entry || EntryAt(x, y + 2) != entry)
                continue;
            const tavra::Color expected = entry < 0 ? tavra::Color(0, 0, 255, 255) : EntryColor(entry);
            const Rgb seen = stage.Pixel(x, y);
            // A probe on the 2-unit gap between bars sees the background.
            if (Near(seen, tavra::Color(0, 0, 0, 255)))
                continue;
            EXPECT_TRUE(Near(seen, expected)) << "y " << y << ": entry " << entry << " drawn as " << seen;
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }

    tavra::SequentialListView *rows = nullptr;
    tavra::ListView *tiles = nullptr;
};

TEST_F(ListPagePlayTest, TheFirstFrameShowsTheFirstGroupAndTheFirstTiles)
{
    movie->UpdateReset();
    Pass();
    Pass();
    ASSERT_GE(stage.frames, 1);
    EXPECT_EQ(EntryAt(100, 5), -1);  // the first group's header
    EXPECT_EQ(EntryAt(100, 30), 0);
    EXPECT_TRUE(Near(stage.Pixel(100, 10), tavra::Color(0, 0, 255, 255))) << stage.Pixel(100, 10);
    EXPECT_TRUE(Near(stage.Pixel(100, 40), EntryColor(0))) << stage.Pixel(100, 40);
    EXPECT_TRUE(Near(stage.Pixel(100, 80), EntryColor(1))) << stage.Pixel(100, 80);
    ExpectRowsDrawnAsTheListSays();
    EXPECT_TRUE(Near(stage.Pixel(600, 50), tavra::Color(0, 0, 0, 255))) << stage.Pixel(600, 50);

    // The tiles instead: two to a row of 400, with gaps between them.
    ASSERT_EQ(testsupport::RunChunk(movie->GetActiveScene()->GetLuaState(), "ShowList('tiles')"), "");
    Pass();
    const tavra::Color white(255, 255, 255, 255), black(0, 0, 0, 255);
    for (auto [x, y] : {std::pair{100, 50}, {300, 50}, {100, 150}, {300, 550}})
        EXPECT_TRUE(Near(stage.Pixel(x, y), white)) << x << "," << y << ": " << stage.Pixel(x, y);
    for (auto [x, y] : {std::pair{198, 50}, {100, 98}, {500, 50}})
        EXPECT_TRUE(Near(stage.Pixel(x, y), black)) << x << "," << y << ": " << stage.Pixel(x, y);
    EXPECT_EQ(tiles->GetIndexAtMousePoint(300, 150), 3);
    EXPECT_EQ(tiles->GetIndexAtMousePoint(100, 250), 4);

    for (const std::u16string &trace : g_traces)
        ADD_FAILURE() << Narrow(trace);
}

// A script asking a list for its scroll offset gets a value where the layout has
// one, and a script error where it has none (the sequential rows), never an
// assertion of the engine.
TEST_F(ListPagePlayTest, ScrollOffsetsAreAValueOrAScriptError)
{
    movie->UpdateReset();
    Pass();
    lua_State *L = movie->GetActiveScene()->GetLuaState();
    lodrin::SwigScriptObject{tavra::SequentialListView::s_pvSwigType, rows, 0}.SetGlobal(L, u"rows");
    lodrin::SwigScriptObject{tavra::ListView::s_pvSwigType, tiles, 0}.SetGlobal(L, u"tiles");
    for (const char *call : {"rows:GetVerticalScrollOffset()", "rows.VerticalScroll", "rows:GetHorizontalScrollOffset()",
                             "rows.HorizontalScroll"}) {
        SCOPED_TRACE(call);
        const std::string text = testsupport::EvalChunk(L, call);
        EXPECT_NE(text.find("the list's layout has no absolute scroll offset"), std::string::npos) << text;
    }
    for (const char *call : {"rows:SetVerticalScrollOffset(5)", "rows.VerticalScroll = 5",
                             "rows:SetHorizontalScrollOffset(5)", "rows.HorizontalScroll = 5"}) {
        SCOPED_TRACE(call);
        const std::string error = testsupport::RunChunk(L, call);
        EXPECT_NE(error.find("the list's layout has no absolute scroll offset"), std::string::npos) << error;
    }

    ASSERT_EQ(testsupport::RunChunk(L, "ShowList('tiles')"), "");
    Pass();
    EXPECT_EQ(testsupport::EvalChunk(L, "tiles:GetVerticalScrollOffset()"), "0");
    ASSERT_EQ(testsupport::RunChunk(L, "tiles.VerticalScroll = 100"), "");
    EXPECT_EQ(testsupport::EvalChunk(L, "tiles.VerticalScroll"), "100");
    EXPECT_EQ(tiles->GetVerticalScrollOffset(), 100.0f);

    for (const std::u16string &trace : g_traces)
        ADD_FAILURE() << Narrow(trace);
}

TEST_F(ListPagePlayTest, MovedAcrossTheScreenTheRowsDrawAndHitWhereTheyStand)
{
    // A camera over the whole window (its own view is a 480 x 640 screen).
    auto *camera = dynamic_cast<tavra::GLESBaseCamera *>(rows->GetParent());
    ASSERT_NE(camera, nullptr);
    camera->GetViewRight() = lodrin::fixed::FromInt(kWidth);
    camera->GetViewBottom() = lodrin::fixed::FromInt(-kHeight);
    camera->GetViewport() = tavra::RectF(F(0), F(0), F(kWidth), F(kHeight));
    rows->GetPosition() = tavra::Vector3(F(kWidth - 400), F(0), F(0));
    movie->UpdateReset();
    Pass();
    Pass();
    EXPECT_EQ(EntryAt(kWidth - 300, 5), -1);
    EXPECT_EQ(EntryAt(kWidth - 300, 30), 0);
    EXPECT_EQ(EntryAt(100, 30), -2) << "where the rows stood before";
    EXPECT_TRUE(Near(stage.Pixel(100, 40), tavra::Color(0, 0, 0, 255))) << stage.Pixel(100, 40);
    ExpectRowsDrawnAsTheListSays(kWidth - 300);

    movie->ProcessMouseEvent(tavra::MouseEvent::Down, kWidth - 300, 500);
    for (int y = 470; y >= 200; y -= 30) {
        movie->ProcessMouseEvent(tavra::MouseEvent::Move, kWidth - 300, y);
        Pass();
    }
    movie->ProcessMouseEvent(tavra::MouseEvent::Up, kWidth - 300, 200);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_GT(EntryAt(kWidth - 300, 20), 10);
    ExpectRowsDrawnAsTheListSays(kWidth - 300);
}

TEST_F(ListPagePlayTest, KeysMoveTheFocusFromRowToRowAndTheListFollows)
{
    movie->UpdateReset();
    Pass();
    Pass();
    // The rows took the focus by themselves; at first the whole list is in view.
    const int first = SelectedEntry();
    ASSERT_GE(first, 0) << "no row took the focus";
    EXPECT_EQ(EntryAt(100, 5), -1);

    // Down past the bottom edge: the list follows so the focused row stays whole.
    for (int press = 1; press <= 6; ++press) {
        PressKey(kDown);
        ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
        ASSERT_EQ(SelectedEntry(), first + press);
    }
    Pass();
    const int last = first + 6;
    EXPECT_EQ(EntryAt(100, kHeight - 3), last) << "its bottom at the bottom edge";
    EXPECT_NE(EntryAt(100, kHeight - kRowHeight - 3), last);
    EXPECT_TRUE(Near(stage.Pixel(100, kHeight - 10), EntryColor(last))) << stage.Pixel(100, kHeight - 10);
    ExpectRowsDrawnAsTheListSays();

    // Up all the way: the first row ends at the top; nothing above it takes the focus.
    for (int press = 1; press <= last; ++press) {
        PressKey(kUp);
        ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
        ASSERT_EQ(SelectedEntry(), last - press);
    }
    PressKey(kUp);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_EQ(SelectedEntry(), 0);
    EXPECT_EQ(EntryAt(100, 5), 0) << "the first row at the top edge";
    ExpectRowsDrawnAsTheListSays();

    // A touch still scrolls a list whose rows hold the focus.
    movie->ProcessMouseEvent(tavra::MouseEvent::Down, 100, 400);
    for (int y = 370; y >= 100; y -= 30) {
        movie->ProcessMouseEvent(tavra::MouseEvent::Move, 100, y);
        Pass();
    }
    movie->ProcessMouseEvent(tavra::MouseEvent::Up, 100, 100);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_GT(EntryAt(100, 20), 10);
    ExpectRowsDrawnAsTheListSays();
    for (const std::u16string &trace : g_traces)
        ADD_FAILURE() << Narrow(trace);
}

TEST_F(ListPagePlayTest, AFlingComesToRestWithEveryRowDrawnWhereTheListSays)
{
    movie->UpdateReset();
    Pass();
    // Up the screen in steps of 30 units, one per frame, then let go.
    movie->ProcessMouseEvent(tavra::MouseEvent::Down, 100, 500);
    for (int y = 470; y >= 200; y -= 30) {
        movie->ProcessMouseEvent(tavra::MouseEvent::Move, 100, y);
        Pass();
    }
    movie->ProcessMouseEvent(tavra::MouseEvent::Up, 100, 200);
    const int frames = PassUntilAtRest();
    ASSERT_GT(frames, 0) << "still scrolling";
    Pass();  // the picture of the list at rest
    const int top = EntryAt(100, 20);
    EXPECT_GT(top, 10) << "the fling moved the list";
    ExpectRowsDrawnAsTheListSays();

    // Clean-up once the list has been still: entries that left the window go.
    const int realizedBefore = rows->GetGeneratorObject()->GetRealizedItemCount();
    platform::clock::AdvanceFake(1100LL * 1000000);
    for (int i = 0; i < 5; ++i)
        Pass();
    tavra::ISequentialItemGenerator *generator = rows->GetGeneratorObject();
    EXPECT_EQ(generator->GetHeadIndex(), 0);
    EXPECT_EQ(generator->GetTailIndex(), generator->GetRealizedItemCount() - 1);
    EXPECT_LE(generator->GetRealizedItemCount(), realizedBefore);
    EXPECT_EQ(EntryAt(100, 20), top);
    ExpectRowsDrawnAsTheListSays();

    // The row that had the focus has gone with the clean-up: the down key now
    // starts from the top of what is on screen instead of gliding back.
    PressKey(kDown);
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    const int focused = SelectedEntry();
    EXPECT_GE(focused, top);
    EXPECT_LE(focused, top + 1);
    EXPECT_EQ(EntryAt(100, 20), top) << "the list stays where the fling left it";

    // Back down hard, past the top: the elastic end brings the first header back
    // to the top edge.
    for (int stroke = 0; stroke < 4; ++stroke) {
        movie->ProcessMouseEvent(tavra::MouseEvent::Down, 100, 20);
        for (int y = 80; y <= 580; y += 100) {
            movie->ProcessMouseEvent(tavra::MouseEvent::Move, 100, y);
            Pass();
        }
        movie->ProcessMouseEvent(tavra::MouseEvent::Up, 100, 580);
    }
    ASSERT_GT(PassUntilAtRest(), 0) << "still scrolling";
    Pass();
    EXPECT_EQ(EntryAt(100, 5), -1);
    EXPECT_EQ(EntryAt(100, 30), 0);
    EXPECT_TRUE(Near(stage.Pixel(100, 10), tavra::Color(0, 0, 255, 255))) << stage.Pixel(100, 10);
    ExpectRowsDrawnAsTheListSays();
}

} // namespace
