// List views in a played movie: made by the platform from the document, fed by
// a library generator, laid out in tiles, scrolled, cleaned up on the movie's
// dispatcher in slices, focused and driven by keys.
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/lists/MovieFixture.h"

#include "tavra/include/ComponentListItem.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/TileLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace liststest;
using tavra::ComponentListItem;
using tavra::LibraryGenerator;
using tavra::TileLayout;

// Tests call Assemble and then Pass: handing over a generator and layout hosts nothing yet, the
// items appear during the pass.
class ListViewTest : public ListMovieTest {
protected:
    void Assemble(int count, float tileWidth = 160.0f, float tileHeight = 100.0f)
    {
        // The generator is given a plain pointer, so the fixture holds a reference to the
        // collection.
        numbers = Numbers(count);
        generator = new LibraryGenerator<int>(numbers.get(), movie.get(), Bstrlib::BString(u"lists"), 1);
        layout = new TileLayout;
        layout->SetItemSize({tileWidth, tileHeight, 0.0f});
        // As page scripts do: items take the focus themselves.
        generator->ItemCreated.Connect(this, [](ListViewTest *, const int *, tavra::IListItem *item) {
            item->GetNode()->SetFocusable(true);
        });
        // Handed over after the handler is connected, so the very first items made can already
        // take the focus.
        list->SetGenerator(generator);
        list->SetLayout(layout);
    }

    // Collection positions that have an item at the moment, in rising order; a null from GetItem
    // marks a position without one.
    std::vector<int> Realized()
    {
        std::vector<int> positions;
        for (int i = 0; i < generator->GetCount(); ++i)
            if (generator->GetItem(i))
                positions.push_back(i);
        return positions;
    }

    boost::intrusive_ptr<VectorNotify<int>> numbers;
    // The fixture does not delete these. A test that puts another generator into the view must
    // point this at the new one before calling Realized again.
    LibraryGenerator<int> *generator = nullptr;
    TileLayout *layout = nullptr;
};

TEST_F(ListViewTest, ThePlatformMakesBothViewsFromTheDocument)
{
    EXPECT_TRUE(list->TypeOf(u"ListViewBase"));
    EXPECT_TRUE(list->TypeOf(u"ListView"));
    EXPECT_TRUE(sequential->TypeOf(u"SequentialListView"));
    EXPECT_EQ(std::u16string_view(sequential->GetTypeName()), u"SequentialListView");
    EXPECT_EQ(list->GetViewport(), Vector3F(480.0f, 300.0f, 0.0f));
    ASSERT_TRUE(list->HasComponent());
    EXPECT_EQ(list->GetComponentLibraryName().view(), u"lists");
    EXPECT_EQ(list->GetComponentLibraryID(), 1);
    EXPECT_EQ(list->GetHostObject(), list);
    EXPECT_EQ(list->GetDispatcher(), movie->GetDispatcher());

    tavra::ListView loose;
    EXPECT_FALSE(loose.HasComponent());
    loose.RequestUpdate();  // belongs to no movie: nothing happens
    // A failed check leaves the text of its condition in the traces, so asking for the library of
    // a view without a component gives -1 and a HasComponent() entry.
    EXPECT_EQ(loose.GetComponentLibraryID(), -1);
    EXPECT_TRUE(traces.Contains(u"HasComponent()"));
    EXPECT_EQ(loose.GetIndexAtMousePoint(10.0f, 10.0f), -1);
    EXPECT_TRUE(traces.Contains(u"m_Camera != NULL")) << "a screen hit test needs an update first";
}

TEST_F(ListViewTest, WithoutALayoutNothingIsHostedAndScrollingIsRefused)
{
    // Assemble is not used here because it would also set a layout.
    numbers = Numbers(10);
    list->SetGenerator(new LibraryGenerator<int>(numbers.get(), movie.get(), Bstrlib::BString(u"lists"), 1));
    Pass();
    EXPECT_TRUE(list->GetChildren().empty());
    // Cleared so that the entry found below can come from the scroll call alone.
    traces.Clear();
    list->ApplyScrollDelta({0.0f, 10.0f, 0.0f});
    EXPECT_TRUE(traces.Contains(u"false"));
    EXPECT_EQ(list->GetIndexAtPoint(10.0f, -10.0f), -1);
    EXPECT_FALSE(list->IsScrolling());
    EXPECT_EQ(list->GetMomentum(), Vector3F());
}

TEST_F(ListViewTest, ItemsComeFromTheLibraryEachInItsOwnNameSpace)
{
    Assemble(20);
    Pass();
    // Tiles of 160 by 100 in a viewport of 480 by 300 make three columns and three rows, so 9 of
    // the 20 numbers get an item.
    EXPECT_EQ(Realized(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    auto *first = static_cast<ComponentListItem *>(generator->GetItem(0));
    auto *second = static_cast<ComponentListItem *>(generator->GetItem(1));
    ASSERT_NE(first->GetComponentClip(), nullptr);
    EXPECT_EQ(first->GetCharacter()->GetName().view(), u"Row");
    EXPECT_EQ(first->GetParent(), list);
    EXPECT_EQ(first->GetDuration(), list->GetDuration());
    EXPECT_NE(first->GetNamespace(), second->GetNamespace());
    EXPECT_NE(first->GetNamespace(), list->GetNamespace());
    EXPECT_EQ(first->GetPosition().GetRef(), Units(0, 0));
    EXPECT_EQ(second->GetPosition().GetRef(), Units(160, 0));
    // Points use y downwards as negative: x 170 lies in the second tile, 160 to 320, and y -10 in
    // the first row, which is position 1.
    EXPECT_EQ(list->GetIndexAtPoint(170.0f, -10.0f), 1);
}

TEST_F(ListViewTest, ItemsHostedAgainTakeBackTheNameSpacesOfItemsThatLeft)
{
    Assemble(300);
    layout->DisableMomentum();
    // Items that scroll out are to leave at once rather than wait as pending, so their name spaces
    // are free for the items that follow.
    generator->SetForceImmediateCleanup(true);
    Pass();
    std::set<tavra::INamespace *> made;
    for (int position : Realized())
        made.insert(generator->GetItem(position)->GetNode()->GetNamespace());
    // A set drops duplicates, so equal sizes mean that each of the first items has a name space of
    // its own.
    ASSERT_EQ(made.size(), Realized().size());

    // 300 items in three columns are 100 rows, 10000 units tall, so 5000 shows rows 50 to 52 and
    // 12000 lies past the last offset, 9700. Going back to 0 and on to 7000 makes items leave and
    // return in both directions.
    for (float offset : {5000.0f, 12000.0f, 0.0f, 7000.0f}) {
        list->SetVerticalScrollOffset(offset);
        Pass();
        std::set<tavra::INamespace *> used;
        for (int position : Realized()) {
            tavra::Node *item = generator->GetItem(position)->GetNode();
            tavra::INamespace *space = item->GetNamespace();
            EXPECT_EQ(made.count(space), 1u) << "a new name space at " << offset;
            used.insert(space);
            // The item's part answers to its name in its item's space, and nowhere else.
            tavra::Asset *label = nullptr;
            ASSERT_TRUE(space->FindName(u"label", &label)) << position;
            tavra::Asset *up = label;
            // Climbs from the label towards the root. If the label belongs to another item, the
            // climb ends at null and the comparison fails.
            while (up && up != item)
                up = up->GetParent();
            EXPECT_EQ(up, item) << "the label of another item at " << position;
        }
        EXPECT_EQ(used.size(), Realized().size()) << "items shown together share no name space";
    }
}

TEST_F(ListViewTest, ScrolledAwayItemsAreCleanedUpInSlicesOnTheMoviesDispatcher)
{
    Assemble(300);
    layout->DisableMomentum();
    Pass();
    // Every destruction costs 4 ms of the stopped clock.
    generator->ItemDestroyed.Connect(this, [](ListViewTest *, tavra::IListItem *) {
        platform::clock::AdvanceFake(4 * 1000000);
    });
    // Far above the nine items that will wait, so the size of the backlog cannot be what starts
    // the clean-up.
    generator->SetMaximumItemsPendingCleanup(1000);
    list->SetVerticalScrollOffset(5000.0f);
    Pass();
    const size_t pending = generator->GetPendingCleanup().size();
    // The nine items shown at offset 0 have all left: at 5000 the view shows positions 150 to 158.
    EXPECT_EQ(pending, 9u);
    Pass();
    EXPECT_EQ(generator->GetPendingCleanup().size(), pending) << "the list moved less than a second ago";
    // The clock counts in nanoseconds here, so this is 1001 ms, just past the second for which the
    // list has to be still.
    platform::clock::AdvanceFake(1001 * 1000000LL);
    std::vector<size_t> slices;
    // The limit of ten slices ends the loop even if a pass cleans up nothing.
    while (!generator->GetPendingCleanup().empty() && slices.size() < 10) {
        const size_t before = generator->GetPendingCleanup().size();
        const uint32_t start = platform::clock::TickCount();
        Pass();
        EXPECT_LE(platform::clock::TickCount() - start, 24u);
        slices.push_back(before - generator->GetPendingCleanup().size());
    }
    // Five destructions at 4 ms take 20 ms and end the first slice; the other four take 16 ms in
    // the next pass.
    EXPECT_EQ(slices, (std::vector<size_t>{5, 4}));
    EXPECT_EQ(list->GetChildren().size(), Realized().size());
}

TEST_F(ListViewTest, ReplacingTheGeneratorDestroysTheOldItems)
{
    Assemble(20);
    Pass();
    list->SetGenerator(generator);
    EXPECT_EQ(list->GetGeneratorObject(), generator) << "the same generator changes nothing";
    EXPECT_EQ(list->GetChildren().size(), 9u);

    auto others = Numbers(2);
    auto *replacement = new LibraryGenerator<int>(others.get(), movie.get(), Bstrlib::BString(u"lists"), 1);
    list->SetGenerator(replacement);
    // The old items go during SetGenerator itself, before any pass, while the new ones wait for
    // the next pass.
    EXPECT_TRUE(list->GetChildren().empty());
    EXPECT_TRUE(replacement->IsInitialized());
    EXPECT_TRUE(layout->IsInitialized());
    Pass();
    EXPECT_EQ(list->GetChildren().size(), 2u);
    generator = replacement;

    // Detached, the view lets go of its items; attached again, it realises them anew.
    ASSERT_TRUE(scene_->Detach(list));
    EXPECT_FALSE(replacement->IsInitialized());
    EXPECT_FALSE(layout->IsInitialized());
    EXPECT_TRUE(list->GetChildren().empty());
    ASSERT_TRUE(scene_->Attach(list));
    Pass();
    EXPECT_EQ(list->GetChildren().size(), 2u);
}

TEST_F(ListViewTest, ALayoutGivenLaterHonoursTheViewsAllowScrollToEnd)
{
    numbers = Numbers(60);
    generator = new LibraryGenerator<int>(numbers.get(), movie.get(), Bstrlib::BString(u"lists"), 1);
    list->SetGenerator(generator);
    list->SetAllowScrollToEnd(true);  // no layout yet: only the view keeps it
    layout = new TileLayout;
    layout->SetItemSize({160.0f, 100.0f, 0.0f});
    list->SetLayout(layout);
    EXPECT_TRUE(layout->GetAllowScrollToEnd());
    Pass();
    // 20 rows of 100: the last row alone may stand at the top.
    list->SetVerticalScrollOffset(5000.0f);
    // Twenty rows are 2000 units tall, less the 100 of the last row; the 5000 asked for is cut
    // back to that.
    EXPECT_EQ(list->GetVerticalScrollOffset(), 1900.0f);

    // A replacement gets the flag too, whichever value the view holds.
    list->SetAllowScrollToEnd(false);
    auto *replacement = new TileLayout;
    // Set to the opposite of the view's value, so the check below shows that the view overwrites
    // it; a flag that was already false would prove nothing.
    replacement->SetAllowScrollToEnd(true);
    replacement->SetItemSize({160.0f, 100.0f, 0.0f});
    list->SetLayout(replacement);
    EXPECT_FALSE(replacement->GetAllowScrollToEnd());
    Pass();
    list->SetVerticalScrollOffset(5000.0f);
    // Without the flag the last row stops at the viewport's bottom, which gives 1700.
    EXPECT_EQ(list->GetVerticalScrollOffset(), 2000.0f - 300.0f);
    layout = replacement;
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndBringItIntoView)
{
    Assemble(60);
    Pass();
    ASSERT_TRUE(list->FocusItems());
    Pass();
    EXPECT_EQ(generator->GetSelectedIndex(), 0);
    EXPECT_TRUE(generator->GetItem(0)->GetSelected());

    movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, 39, false);  // right
    EXPECT_EQ(generator->GetSelectedIndex(), 1);
    for (int i = 0; i < 4; ++i) {
        movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, 40, false);  // down
        Pass();
    }
    // Right goes from 0 to 1, then four times Down adds a row of three each: 1 + 4 * 3 = 13.
    EXPECT_EQ(generator->GetSelectedIndex(), 13);
    // Scrolling takes several passes. The bound of 100 lets a list that never settles fail the
    // next check instead of hanging the test.
    for (int i = 0; i < 100 && list->IsScrolling(); ++i)
        Pass();
    EXPECT_FALSE(list->IsScrolling());
    // Row 4 (100 units each) is fully visible: its bottom at the viewport's bottom.
    EXPECT_EQ(list->GetVerticalScrollOffset(), 5 * 100.0f - 300.0f);
    Pass();
    const Vector3F at(generator->GetItem(13)->GetNode()->GetPosition().GetRef());
    // Position 13 is row 4, column 1: x is 160, and y is 400 down less the 200 scrolled, so -200.
    EXPECT_EQ(at, Vector3F(160.0f, -200.0f, 0.0f));

    movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, 37, false);  // left
    EXPECT_EQ(generator->GetSelectedIndex(), 12);
    // Asks the layout directly, because its return value tells whether it used the key. Position
    // 12 is in column 0.
    tavra::Key left;
    left.Code = 37;
    EXPECT_FALSE(layout->ProcessKeyPreFocus(tavra::KeyboardEvent::Down, left))
        << "left from the first column leaves the list";
}

// A grid's last line may be shorter: Down from above it takes the tile nearest
// below (its last), and Right at a line's end goes on to the next line. Five
// tiles in three columns: 0 1 2 / 3 4.
TEST_F(ListViewTest, KeysReachTheShorterLastLineOfAGrid)
{
    struct Move {
        int from;
        unsigned key;
        int to; // -1: the key leaves the list
    };
    // From 2, Down would be 5, which does not exist, so the last tile 4 is taken; from 1 it is 1 +
    // 3 = 4. Right from 2 goes on to 3, but Left from 3 does not go back to 2.
    const Move moves[] = {
        {1, 40, 4},  {2, 40, 4},  {0, 40, 3}, {4, 40, -1}, {2, 39, 3}, {1, 39, 2},
        {4, 39, -1}, {3, 37, -1}, {4, 38, 1}, {3, 38, 0},  {4, 37, 3},
    };
    Assemble(5);
    Pass();
    for (const Move &move : moves) {
        // Each move starts by focusing its own tile, which also selects it, so no entry depends on
        // where the one before ended.
        ASSERT_TRUE(generator->GetItem(move.from)->GetNode()->Focus()) << move.from;
        Pass();
        ASSERT_EQ(generator->GetSelectedIndex(), move.from);
        tavra::Key key;
        key.Code = move.key;
        const bool moved = layout->ProcessKeyPreFocus(tavra::KeyboardEvent::Down, key);
        Pass();
        EXPECT_EQ(moved, move.to >= 0) << move.from << " key " << move.key;
        // A key that leaves the list must not disturb the selection, so the starting tile is
        // expected then.
        EXPECT_EQ(generator->GetSelectedIndex(), move.to >= 0 ? move.to : move.from)
            << move.from << " key " << move.key;
    }
}

TEST_F(ListViewTest, UnhostingTheFocusedItemClearsTheFocusedChild)
{
    Assemble(60);
    Pass();
    ASSERT_TRUE(list->FocusItems());
    ASSERT_NE(list->GetFocusedChild(), nullptr);
    // FocusItems gave the focus to the first item, so taking away item 5 must leave it alone, and
    // taking away item 0 must clear it.
    list->UnhostItem(generator->GetItem(5)->GetNode());
    EXPECT_NE(list->GetFocusedChild(), nullptr) << "another item";
    list->UnhostItem(generator->GetItem(0)->GetNode());
    EXPECT_EQ(list->GetFocusedChild(), nullptr);
}

TEST_F(ListViewTest, AListWithoutRowsPassesTheFocusBy)
{
    // With the flag set, the refusals below come from the missing generator or rows and not from
    // the view being unfocusable.
    list->SetFocusable(true);
    EXPECT_FALSE(list->AcceptsFocus()) << "no generator";
    Assemble(0);
    Pass();
    EXPECT_FALSE(list->AcceptsFocus()) << "no rows";
    EXPECT_FALSE(list->Focus());
    // Adding to the collection already in use is enough: after a pass the view has a row and takes
    // the focus, with no new generator set.
    numbers->push_back(7);
    Pass();
    EXPECT_TRUE(list->AcceptsFocus());
    EXPECT_TRUE(list->Focus());
}

} // namespace
