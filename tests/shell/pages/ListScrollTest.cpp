// Every bundled list follows a finger: a drag moves it with the finger, a fling
// carries it on, and past either end it springs back; the arrow keys move it a
// row and the slide strip's keys a page; the release that ends a drag, or a
// touch that stops a moving list, is no tap on the row under the finger.
#include "tavra/include/KeyCode.h"
#include "tests/shell/pages/BundledShell.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {


// Enough favourites for five rows of tiles, and a contact with more numbers than
// its list shows.
std::string MoreContacts()
{
    std::string blocks;
    for (int i = 0; i < 7; ++i)
        blocks += "[contact]\nFirstName=Fav\nLastName=Number" + std::to_string(i) +
                  "\nMobileTelephoneNumber=+44 20 7946 01" + std::to_string(10 + i) + "\nQxvFavorite=1\n\n";
    blocks += "[contact]\nFirstName=Many\nLastName=Numbers\nMobileTelephoneNumber=555 0101\n"
              "HomeTelephoneNumber=555 0102\nBusinessTelephoneNumber=555 0103\nHome2TelephoneNumber=555 0104\n"
              "Business2TelephoneNumber=555 0105\nCompanyTelephoneNumber=555 0106\nPagerNumber=555 0107\n"
              "CarTelephoneNumber=555 0108\n\n";
    return blocks;
}

class ListScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        page = std::make_unique<pagetest::BundledShell>(MoreContacts());
    }

    double Offset(const std::string &list) { return page->Number(list + ".VerticalScroll"); }
    // The largest offset at which the list rests: its rows less its area.
    double Last(const std::string &list)
    {
        return page->Number("(function() local v, t = " + list + ":GetViewport(), " + list +
                            ":GetLayout():GetItemSize()"
                            " local columns = math.max(1, math.floor(v.x / t.x))"
                            " local rows = math.ceil(" + list + ":GetGenerator():GetCount() / columns)"
                            " return math.max(0, rows * t.y - v.y) end)()");
    }
    // Frames until the list stands still (bounded).
    void Rest() { page->shell.Settle(400); }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    std::unique_ptr<pagetest::BundledShell> page;
};

struct ListCase {
    std::u16string url;
    const char *list;
    int x, y; // a point in the list's area, page pixels
};

std::vector<ListCase> Lists(pagetest::BundledShell &page)
{
    const std::string id = page.Eval("(function() require('contacts_database_svc')"
                                     " local w = ContactWhereCondition() w:SetCondition('FirstName', Operator_Equals, 'Many')"
                                     " return ContactDatabase_Instance():Select(w, nil):GetItem(0).ID end)()");
    return {
        {u"Trelin://calls.page?filter=all", "CallsList", 240, 200},
        {u"Trelin://favourites.page", "PeopleTiles", 240, 300},
        {u"Trelin://contact.page?id=" + std::u16string(id.begin(), id.end()), "PersonNumbers", 240, 250},
    };
}

TEST_F(ListScrollTest, AListFollowsTheFingerAndSpringsBackPastItsEnds)
{
    for (const ListCase &c : Lists(*page)) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(page->Show(c.url));
        ASSERT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
        ASSERT_EQ(Offset(c.list), 0);
        const double last = Last(c.list);

        // Pulled down at its start, it follows half as far, and returns when let go.
        page->Drag(c.x, c.y, c.y + 120, 6, false);
        EXPECT_LT(Offset(c.list), -40);
        EXPECT_GT(Offset(c.list), -80);
        page->shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, c.x, c.y + 120);
        Rest();
        EXPECT_EQ(Offset(c.list), 0);

        // Dragged up and held still before the finger lifts: no fling, it stays
        // where the finger left it, or springs back to its end.
        page->Drag(c.x, c.y + 100, c.y - 60, 8, false);
        // Eight steps of 20 pixels; those that start past the end count half.
        double expected = 0;
        for (int i = 0; i < 8; ++i)
            expected += expected > last ? 10 : 20;
        EXPECT_NEAR(Offset(c.list), expected, 0.01);
        for (int i = 0; i < 6; ++i)
            page->shell.Frame();
        page->shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, c.x, c.y - 60);
        Rest();
        EXPECT_NEAR(Offset(c.list), std::min(160.0, last), 0.01);

        // Flung up, it goes on after the finger and comes to rest within its ends: a
        // finger this quick (150 pixels in three frames) carries the list on several
        // rows, a hundred pixels at the least, or to its end.
        page->Drag(c.x, c.y + 75, c.y - 75, 3);
        const double lifted = Offset(c.list);
        Rest();
        const double flung = Offset(c.list);
        EXPECT_GE(flung + 0.01, std::min(last, lifted + 100))
            << "let go at " << lifted << ", the fling did not carry it on";
        EXPECT_LE(flung, last + 0.01);
        EXPECT_GE(flung, 0);
        EXPECT_FALSE(page->shell.movie->IsUpdatePending()) << "at rest, it asks for no frames";
    }
}

TEST_F(ListScrollTest, KeysMoveTheFocusedRowIntoViewAndTheStripsKeysAPage)
{
    ASSERT_TRUE(page->Show(u"Trelin://calls.page?filter=all"));
    const double last = Last("CallsList");
    ASSERT_GT(last, 1000);
    // The page opens with the focus on its first filter: the arrows move it from
    // row to row and the list glides only to keep the focused row in view.
    struct Step {
        unsigned key;
        int presses;
        double offset;
    } const steps[] = {
        {tavra::KeyCode::Down, 1, 0},           // onto the first row: nothing moves
        {tavra::KeyCode::Down, 6, 36},          // the seventh row, whole at the foot
        {tavra::KeyCode::Up, 7, 0},             // back to the first row, the list at its start
        {tavra::KeyCode::SwipeDown, 1, 6 * 64}, // six rows show at once
        {tavra::KeyCode::SwipeUp, 1, 0},
        {tavra::KeyCode::SwipeUp, 1, 0},       // not past the start
        {tavra::KeyCode::SwipeDown, 10, last}, // nor past the end
    };
    for (const Step &step : steps) {
        for (int i = 0; i < step.presses; ++i) {
            page->Key(step.key);
            page->shell.Frame();
        }
        Rest();
        EXPECT_NEAR(Offset("CallsList"), step.offset, 0.01) << "key " << step.key << " x" << step.presses;
    }
}

TEST_F(ListScrollTest, TheEndOfADragOrATouchThatStopsTheListIsNoTap)
{
    // A contact with eight numbers: a tapped number row calls that number.
    ASSERT_TRUE(page->Show(Lists(*page)[2].url));
    const int x = 100, y = 168 + 28;
    ASSERT_EQ(page->Eval("PersonNumbers:GetIndexAtPoint(100, -28)"), "0");

    // Down and back up again, ending on the row it began on.
    page->shell.movie->ProcessMouseEvent(tavra::MouseEvent::Down, x, y);
    for (int dy : {10, 20, 30, 20, 10, 0}) {
        page->shell.movie->ProcessMouseEvent(tavra::MouseEvent::Move, x, y + dy);
        page->shell.Frame();
    }
    page->shell.movie->ProcessMouseEvent(tavra::MouseEvent::Up, x, y);
    Rest();
    EXPECT_EQ(page->traces.Count("scroll: NumberBar not tapped: the finger dragged"), 1);
    EXPECT_EQ(page->traces.Count("contact: calling"), 0);

    // Flung, then touched while it moves.
    page->Drag(x, y + 150, y, 3);
    page->shell.Frame();
    ASSERT_EQ(page->Eval("PersonNumbers:IsScrolling()"), "true");
    const int untapped = page->traces.Count("scroll: NumberBar not tapped: the finger dragged");
    page->Tap(x, y + 56);
    EXPECT_EQ(page->traces.Count("scroll: NumberBar not tapped: the finger dragged"), untapped + 1);
    EXPECT_EQ(page->traces.Count("contact: calling"), 0);

    // A tap on a row at rest calls its number.
    ASSERT_EQ(page->Run("PersonNumbers:SetVerticalScrollOffset(0)"), "");
    Rest();
    page->Tap(x, y);
    EXPECT_EQ(page->traces.Count("contact: calling 555 0101"), 1);
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

} // namespace
