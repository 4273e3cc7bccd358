// Observable vectors and the random-access item generator: realisation,
// recycling, time-sliced clean-up, selection and collection changes.
#include "tests/tavra/lists/ListFixtures.h"

#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace liststest;
using tavra::ComponentListItem;

// One recorded notification. For added, removed and replaced, a is the start, b the count and c
// stays 0; for moved they are from, to and count. The defaulted comparison covers the text and all
// three numbers, and the stream operator lets a failed check print them.
struct Notice {
    std::string what;
    int a, b, c;
    bool operator==(const Notice &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Notice &n)
    {
        return out << n.what << "(" << n.a << ", " << n.b << ", " << n.c << ")";
    }
};

// Keeps every notification of a collection, in order.
struct NoticeLog {
    // The handlers capture nothing and get the log back as their first argument, because its
    // address is what is registered. A log must therefore stay where it was built and not be
    // copied or moved while the source can still fire.
    explicit NoticeLog(ICollectionNotify &source)
    {
        source.ItemsAdded.Connect(this, [](NoticeLog *log, int s, int n) { log->all.push_back({"added", s, n, 0}); });
        source.ItemsRemoved.Connect(this,
                                    [](NoticeLog *log, int s, int n) { log->all.push_back({"removed", s, n, 0}); });
        source.ItemsReplaced.Connect(this,
                                     [](NoticeLog *log, int s, int n) { log->all.push_back({"replaced", s, n, 0}); });
        source.ItemsMoved.Connect(
            this, [](NoticeLog *log, int f, int t, int n) { log->all.push_back({"moved", f, t, n}); });
        // A reset carries no range, so its numbers are recorded as zeros.
        source.CollectionReset.Connect(this, [](NoticeLog *log) { log->all.push_back({"reset", 0, 0, 0}); });
    }
    std::vector<Notice> all;
};

TEST(VectorNotifyTest, EachChangeFiresOneNoticeAfterItIsMade)
{
    boost::intrusive_ptr<VectorNotify<int>> v(new VectorNotify<int>);
    NoticeLog log(*v);
    int countSeen = -1;
    // A second subscriber on the same event: countSeen turns from -1 to 0 once this handler has
    // run, which shows that the log does not keep the event to itself.
    v->ItemsAdded.Connect(&countSeen, [](int *seen, int, int) { *seen = 0; });
    v->push_back(10);
    EXPECT_EQ(log.all.back(), (Notice{"added", 0, 1, 0}));
    v->push_back(11);
    v->push_back(12);
    v->pop_back();
    // The vector was 10, 11, 12, so the removed position is 2, the index the element had before it
    // went.
    EXPECT_EQ(log.all.back(), (Notice{"removed", 2, 1, 0}));
    EXPECT_EQ(v->GetCount(), 2);
    // Position 2 equals the count, so this insertion appends. The vector becomes 10, 11, 13, then
    // 9, 10, 11, 13 after the next insertion, and 9, 11, 13 once position 1 is removed.
    v->insert(2, 13);
    EXPECT_EQ(log.all.back(), (Notice{"added", 2, 1, 0}));
    v->insert(0, 9);
    EXPECT_EQ(log.all.back(), (Notice{"added", 0, 1, 0}));
    v->remove(1);
    EXPECT_EQ(log.all.back(), (Notice{"removed", 1, 1, 0}));
    ASSERT_EQ(v->GetCount(), 3);
    EXPECT_EQ(*v->GetItem(0), 9);
    EXPECT_EQ(*v->GetItem(1), 11);
    EXPECT_EQ(*v->GetItem(2), 13);
    EXPECT_EQ(countSeen, 0);
}

TEST(VectorNotifyTest, AGeneratorKeepsItsCollectionAlive)
{
    boost::intrusive_ptr<VectorNotify<int>> v = Numbers(3);
    VectorNotify<int> *raw = v.get();
    auto generator = std::make_unique<NumberGenerator>(raw);
    v.reset();
    // The one reference left is the generator's, so raw stays valid for as long as the generator
    // exists.
    EXPECT_EQ(raw->GetRefCount(), 1);
    EXPECT_EQ(generator->GetCount(), 3);
    raw->push_back(3);
    EXPECT_EQ(generator->GetCount(), 4);
}

class GeneratorTest : public ::testing::Test {
protected:
    // The clock is faked before the generator is built, so its idle times move only when a test
    // advances them.
    void SetUp() override
    {
        platform::clock::SetFake(true);
        numbers = Numbers(100);
        generator = std::make_unique<NumberGenerator>(numbers.get());
        generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
        // The handler can be given a null element, which is logged as -1. That value cannot be
        // confused with the fixture's numbers, which start at 0.
        generator->ItemCreated.Connect(this, [](GeneratorTest *t, const int *element, IListItem *item) {
            t->created.push_back({element ? *element : -1, item});
        });
        generator->ItemDestroyed.Connect(this, [](GeneratorTest *t, IListItem *item) { t->destroyed.push_back(item); });
        generator->SelectedIndexChanged.Connect(
            this, [](GeneratorTest *t, int from, int to) { t->selections.push_back({from, to}); });
    }
    // The generator goes first, by hand. The event logs are declared after it, so default
    // destruction would free them while its handlers could still write to them. The real clock
    // comes back last.
    void TearDown() override
    {
        generator.reset();
        platform::clock::SetFake(false);
    }

    // Moves the clock one millisecond past the idle delay. The fake clock counts nanoseconds,
    // hence the factor of 1000000.
    void Idle() { platform::clock::AdvanceFake(int64_t(generator->GetCleanupIdleDelay() + 1) * 1000000); }

    // Lists the positions that have an item now. GetItem gives null for the others and does not
    // create anything, so calling this leaves the generator's state unchanged.
    std::vector<int> Realized()
    {
        std::vector<int> positions;
        for (int i = 0; i < generator->GetCount(); ++i)
            if (generator->GetItem(i))
                positions.push_back(i);
        return positions;
    }

    FakeHost host;
    boost::intrusive_ptr<VectorNotify<int>> numbers;
    std::unique_ptr<NumberGenerator> generator;
    std::vector<std::pair<int, IListItem *>> created;
    std::vector<IListItem *> destroyed;
    std::vector<std::pair<int, int>> selections;
};

TEST_F(GeneratorTest, RealisedItemsAreHostedAndComeBackUnchangedBeforeTheirCleanUp)
{
    bool made = false;
    IListItem *item = generator->RealizeItem(5, &made);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(made);
    EXPECT_TRUE(host.Hosts(item->GetNode()));
    ASSERT_EQ(created.size(), 1u);
    // The fixture's numbers equal their positions, so element 5 at position 5 proves that the
    // right data was passed.
    EXPECT_EQ(created[0], std::make_pair(5, item));

    // Virtualizing only queues the position; the item stays alive until a clean-up slice takes it.
    // Realising it again in the meantime removes it from the queue and returns the same object
    // without a second creation event.
    generator->VirtualizeItem(5);
    EXPECT_EQ(generator->GetPendingCleanup(), std::vector<int>{5});
    EXPECT_EQ(generator->RealizeItem(5, &made), item);
    EXPECT_FALSE(made);
    EXPECT_TRUE(generator->GetPendingCleanup().empty());
    // Even with the idle delay over, a slice must find nothing to do, since position 5 is in use
    // again.
    Idle();
    host.RunDispatcher();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(generator->GetItem(5), item);
}

TEST_F(GeneratorTest, ForcedCleanUpDestroysBeforeVirtualizeReturns)
{
    generator->SetForceImmediateCleanup(true);
    IListItem *item = generator->RealizeItem(2);
    generator->VirtualizeItem(2);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], item);
    EXPECT_EQ(generator->GetItem(2), nullptr);
    EXPECT_EQ(host.HostedCount(), 0u);
    // Nothing may be left for the dispatcher, because the whole clean-up was done inside the call.
    EXPECT_EQ(host.Posted(), 0);
}

// Each destruction costs 3 ms of (fake) time, so a slice stops after the item
// that takes it past 20 ms.
class SlowGenerator : public NumberGenerator {
public:
    using NumberGenerator::NumberGenerator;

protected:
    void DestroyItem(IListItem *item) override
    {
        // The time is added before the base call, so the cost is already on the clock when the
        // slice next checks how long it has run.
        platform::clock::AdvanceFake(3 * 1000000);
        NumberGenerator::DestroyItem(item);
    }
};

TEST_F(GeneratorTest, CleanUpWaitsForTheIdleDelayAndRunsInTwentyMillisecondSlices)
{
    // The old generator is destroyed before its replacement uses the same host. The fixture's
    // event handlers were connected to the old one, so this test reads counts from the generator
    // and host and not from the logs.
    generator.reset();
    generator = std::make_unique<SlowGenerator>(numbers.get());
    generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
    // Raises the limit well above the 30 positions used here; too many pending positions would be
    // cleaned up without waiting for the delay.
    generator->SetMaximumItemsPendingCleanup(100);
    generator->RealizeItems(0, 30);
    for (int i = 0; i < 30; ++i)
        generator->VirtualizeItem(i);
    // Thirty calls share a single posted slice.
    ASSERT_EQ(host.Posted(), 1);

    // Still within the idle delay: nothing goes, the slice comes back.
    host.RunDispatcher();
    EXPECT_EQ(generator->GetPendingCleanup().size(), 30u);
    EXPECT_EQ(host.Posted(), 1);

    Idle();
    std::vector<size_t> perSlice;
    while (!generator->GetPendingCleanup().empty()) {
        const size_t before = generator->GetPendingCleanup().size();
        const uint32_t start = platform::clock::TickCount();
        host.RunDispatcher();
        const uint32_t spent = platform::clock::TickCount() - start;
        EXPECT_LE(spent, 20u + 3u) << "a slice stops once 20 ms have passed";
        perSlice.push_back(before - generator->GetPendingCleanup().size());
        // Stops the test if slices make no progress; without it a generator that cleans nothing
        // would loop forever.
        ASSERT_LT(perSlice.size(), 10u);
    }
    // Seven destructions take 21 ms, the first multiple of 3 to reach 20, so a slice ends after
    // seven. Thirty items give four slices of seven and one of two.
    EXPECT_EQ(perSlice, (std::vector<size_t>{7, 7, 7, 7, 2}));
    EXPECT_EQ(generator->GetRealizedCount(), 0);
    EXPECT_EQ(host.HostedCount(), 0u);
}

TEST_F(GeneratorTest, TooManyPendingPositionsAreCleanedUpWithoutWaiting)
{
    generator->RealizeItems(0, 15);
    for (int i = 0; i < 15; ++i)
        generator->VirtualizeItem(i);
    // Idle() is deliberately not called, so whatever goes here goes because of the number pending
    // and not because of its age.
    host.RunDispatcher();
    // The fake clock stands still, so the slice cleans everything it may.
    EXPECT_GE(destroyed.size(), 5u);
    // Goes with the check above: 15 pending positions less at least 5 destroyed leaves at most 10.
    EXPECT_LE(generator->GetPendingCleanup().size(), 10u);
}

TEST_F(GeneratorTest, ADelayHintHoldsSlicesBackUntilTheLastEnable)
{
    // Hints nest. Two delays need two enables, and the slice for the four queued positions is
    // posted only when the second one arrives.
    generator->HintDelayVirtualization();
    generator->HintDelayVirtualization();
    generator->RealizeItems(0, 4);
    for (int i = 0; i < 4; ++i)
        generator->VirtualizeItem(i);
    EXPECT_EQ(host.Posted(), 0);
    generator->HintEnableVirtualization();
    EXPECT_EQ(host.Posted(), 0);
    generator->HintEnableVirtualization();
    EXPECT_EQ(host.Posted(), 1);
    Idle();
    host.RunDispatcher();
    EXPECT_EQ(destroyed.size(), 4u);
}

TEST_F(GeneratorTest, RecycledItemsComeBackAtNewPositions)
{
    generator->SetRecycleItems(true);
    IListItem *item = generator->RealizeItem(0);
    generator->VirtualizeItem(0);
    Idle();
    host.RunDispatcher();
    // With recycling on, a clean-up puts the item in a pool and takes it off the host, but does
    // not destroy it.
    EXPECT_EQ(generator->GetRecycledCount(), 1);
    EXPECT_FALSE(host.Hosts(item->GetNode()));
    // The pooled object is reused for position 40. A creation event is fired for it again with the
    // new element, while the count of items actually made stays at 1.
    EXPECT_EQ(generator->RealizeItem(40), item);
    EXPECT_EQ(created.back(), std::make_pair(40, item));
    EXPECT_EQ(generator->made, 1);

    generator->VirtualizeItem(40);
    Idle();
    host.RunDispatcher();
    // Turning recycling off empties the pool, and this is the point where the item is really
    // destroyed.
    generator->SetRecycleItems(false);
    EXPECT_EQ(generator->GetRecycledCount(), 0);
    EXPECT_EQ(generator->destroyed, 1);
}

TEST_F(GeneratorTest, ResetDestroysRealisedAndPooledItemsAndCancelsTheSlice)
{
    generator->SetRecycleItems(true);
    generator->RealizeItems(0, 6);
    generator->VirtualizeItem(0);
    Idle();
    host.RunDispatcher();
    generator->VirtualizeItem(1);
    ASSERT_TRUE(generator->IsCleanupPosted());
    generator->Reset();
    // All six are counted whatever their state: position 0 is in the pool, 1 is waiting for
    // clean-up and 2 to 5 are realised.
    EXPECT_EQ(generator->destroyed, 6);
    EXPECT_EQ(generator->GetRecycledCount(), 0);
    EXPECT_FALSE(generator->IsCleanupPosted());
    // Runs the dispatcher after the cancelled slice was due, to show that nothing is destroyed a
    // second time.
    Idle();
    host.RunDispatcher();
    EXPECT_EQ(generator->destroyed, 6);
    EXPECT_EQ(host.HostedCount(), 0u);
}

TEST_F(GeneratorTest, HeadAndTailItemsTakeTheEndPositions)
{
    boost::intrusive_ptr<VectorNotify<int>> empty(new VectorNotify<int>);
    NumberGenerator framed(empty.get());
    framed.head = true;
    framed.tail = true;
    framed.Initialize(&host, host.GetPlatform(), host.GetLibrary());
    // The collection is empty, so the count of 2 comes from the head and tail items alone. It
    // follows the flags directly, as the change below shows.
    EXPECT_EQ(framed.GetCount(), 2);
    framed.head = true;
    framed.tail = false;
    EXPECT_EQ(framed.GetCount(), 1);
    int headsMade = 0;
    framed.HeadItemCreated.Connect(&headsMade, [](int *n, IListItem *) { ++*n; });
    ASSERT_NE(framed.RealizeItem(0), nullptr);
    EXPECT_EQ(headsMade, 1);
    empty->push_back(7);
    EXPECT_EQ(framed.GetCount(), 2);
    // The head holds position 0, so the first element of the collection is found at position 1.
    EXPECT_EQ(*framed.GetData(1), 7);
}

TEST_F(GeneratorTest, SelectionFollowsItsElementThroughInsertionsAndRemovals)
{
    generator->RealizeItems(0, 10);
    generator->SelectIndex(4);
    IListItem *selected = generator->GetItem(4);
    ASSERT_TRUE(selected->GetSelected());
    int deselectedEvents = 0, selectedEvents = 0;
    selected->OnDeselected.Connect(&deselectedEvents, [](int *n, IListItem *) { ++*n; });
    selected->OnSelected.Connect(&selectedEvents, [](int *n, IListItem *) { ++*n; });
    selections.clear();

    // Inserting at 1 shifts the selected element from 4 to 5. Its item object moves along, is
    // deselected and selected once each, and a single index change from 4 to 5 is reported.
    numbers->insert(1, 1000);
    EXPECT_EQ(generator->GetSelectedIndex(), 5);
    EXPECT_EQ(generator->GetItem(5), selected);
    EXPECT_TRUE(selected->GetSelected());
    EXPECT_EQ(deselectedEvents, 1);
    EXPECT_EQ(selectedEvents, 1);
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{4, 5}}));
    EXPECT_EQ(generator->GetItem(1), nullptr) << "the new element is realised by the next layout pass";

    // Removing the selected element selects the one that moves into its place.
    numbers->remove(5);
    EXPECT_EQ(generator->GetSelectedIndex(), 5);
    IListItem *next = generator->GetItem(5);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->GetSelected());
    EXPECT_EQ(*generator->GetData(5), 5);

    generator->SelectIndex(generator->GetCount() - 1);
    // Nothing moves into the place of a removed last element, so the selection is cleared to -1.
    numbers->pop_back();
    EXPECT_EQ(generator->GetSelectedIndex(), -1);
}

TEST_F(GeneratorTest, CollectionChangesWhileScrolledKeepTheRealisedItemsRight)
{
    generator->RealizeItems(50, 6);  // the view shows 50..55
    // The log listens to the generator and not to the collection, so it holds what the generator
    // passes on to its own users.
    NoticeLog log(*generator);
    struct Case {
        const char *name;
        std::function<void()> change;
        std::vector<int> realized;
        Notice notice;
    };
    // The cases build on each other and cannot be reordered. Removing 52 drops that item and pulls
    // 53 to 55 down by one; inserting at 51 then pushes 51 to 54 up and leaves a gap at 51;
    // replacing two at 53 drops 53 and 54. Two insertions and two removals bring the count back to
    // 100 for the reset.
    std::vector<Case> cases = {
        {"add before", [&] { numbers->insert(10, -1); }, {51, 52, 53, 54, 55, 56}, {"added", 10, 1, 0}},
        {"remove before", [&] { numbers->remove(0); }, {50, 51, 52, 53, 54, 55}, {"removed", 0, 1, 0}},
        {"remove inside", [&] { numbers->remove(52); }, {50, 51, 52, 53, 54}, {"removed", 52, 1, 0}},
        {"add inside", [&] { numbers->insert(51, -2); }, {50, 52, 53, 54, 55}, {"added", 51, 1, 0}},
        {"replace inside",
         [&] { numbers->ItemsReplaced.invoke(53, 2); },
         {50, 52, 55},
         {"replaced", 53, 2, 0}},
        // A reset rebuilds: everything goes, then the whole collection is added.
        {"reset", [&] { numbers->CollectionReset.invoke(); }, {}, {"added", 0, 100, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Realized(), c.realized);
        ASSERT_FALSE(log.all.empty());
        EXPECT_EQ(log.all.back(), c.notice);
        // Equal counts show that dropped items have left the host as well as the generator's
        // positions.
        EXPECT_EQ(host.HostedCount(), c.realized.size());
        for (int position : c.realized)
            EXPECT_TRUE(host.Hosts(generator->GetItem(position)->GetNode()));
    }
}

TEST_F(GeneratorTest, PositionsCountTheHeadItem)
{
    generator->head = true;
    // The head flag was set after Initialize, so a reset makes the generator rebuild its positions
    // with the head included.
    numbers->CollectionReset.invoke();
    NoticeLog log(*generator);
    generator->RealizeItems(0, 4);
    numbers->insert(0, 5);
    // Collection index 0 is reported as position 1, because the head comes before it. In the same
    // way, removing index 2 is reported as position 3.
    EXPECT_EQ(log.all.back(), (Notice{"added", 1, 1, 0}));
    EXPECT_NE(generator->GetItem(0), nullptr) << "the head item stays at 0";
    EXPECT_EQ(generator->GetItem(1), nullptr);
    numbers->remove(2);
    EXPECT_EQ(log.all.back(), (Notice{"removed", 3, 1, 0}));
}

TEST_F(GeneratorTest, SelectObjectAnswersForItemsTheViewsOtherNodesAndStrangers)
{
    IListItem *item = generator->RealizeItem(3);
    EXPECT_TRUE(generator->SelectObject(item->GetNode()));
    EXPECT_EQ(generator->GetSelectedIndex(), 3);

    // A node inside an item selects that item.
    auto *inner = new tavra::Group;
    static_cast<tavra::ComponentListItem *>(item)->Attach(inner);
    // Clears the selection first, so the check that follows cannot pass on the index left from the
    // earlier call.
    generator->SelectIndex(-1);
    EXPECT_TRUE(generator->SelectObject(inner));
    EXPECT_EQ(generator->GetSelectedIndex(), 3);

    // The layout's own node (a selection highlight) is hosted but is no item.
    tavra::Group highlight;
    host.HostItem(&highlight);
    // False is the answer for a node that the host holds but that belongs to no item. The
    // selection is kept, and asking for the index of such a node throws.
    EXPECT_FALSE(generator->SelectObject(&highlight));
    EXPECT_EQ(generator->GetSelectedIndex(), 3);
    EXPECT_THROW(generator->GetIndexForItem(&highlight), std::exception);
    // The highlight lives on the stack, so it must leave the host before it goes out of scope.
    host.UnhostItem(&highlight);

    tavra::Group stranger;
    // A node the host does not know gives true yet leaves the selection alone, whereas null gives
    // true and clears it.
    EXPECT_TRUE(generator->SelectObject(&stranger));
    EXPECT_EQ(generator->GetSelectedIndex(), 3);
    EXPECT_TRUE(generator->SelectObject(nullptr));
    EXPECT_EQ(generator->GetSelectedIndex(), -1);
}

TEST_F(GeneratorTest, AnOrderFunctionReportsChangesInItsOwnOrder)
{
    boost::intrusive_ptr<VectorNotify<int>> values(new VectorNotify<int>);
    for (int v : {30, 10, 20})
        values->push_back(v);
    NumberGenerator sorted(values.get());
    // The order function changes only the generator's view: the collection stays 30, 10, 20 while
    // the generator's positions read 10, 20, 30. Reading data this way needs no call to
    // Initialize.
    sorted.SetOrderFunction([](const int &a, const int &b) { return a < b; });
    EXPECT_EQ(*sorted.GetData(0), 10);
    EXPECT_EQ(*sorted.GetData(2), 30);
    NoticeLog log(sorted);
    // The value is appended at index 3 of the collection but sorts between 10 and 20, so the
    // notice names position 1.
    values->push_back(15);
    EXPECT_EQ(log.all.back(), (Notice{"added", 1, 1, 0}));
    // Index 0 of the collection holds 30, which is last in sorted order, so position 3 is
    // reported. What remains reads 10, 15, 20.
    values->remove(0);  // 30
    EXPECT_EQ(log.all.back(), (Notice{"removed", 3, 1, 0}));
    EXPECT_EQ(*sorted.GetData(2), 20);
}

} // namespace

namespace {

TEST_F(GeneratorTest, MisuseIsTracedUnderTheListExpressionsAndSurvived)
{
    testsupport::TraceCollector traces;
    struct Case {
        const char *name;
        std::function<void()> misuse;
        std::u16string expression;
    };
    // The first case needs the generator that SetUp initialised, so it must come before the one
    // that finalises it; the cases after that run on a finalised generator. The expected text has
    // to match the asserted expression, so renaming a member there means changing it here.
    const std::vector<Case> cases = {
        {"initialised twice",
         [&] {
             // SetUp has already made this call once, which makes this one the repeat.
             generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
         },
         u"!m_Initialized"},
        {"no host", [&] { generator->Initialize(nullptr, nullptr, nullptr); }, u"pHost != NULL"},
        {"finalised twice", [&] { generator->Finalize(); generator->Finalize(); }, u"m_Initialized"},
        {"unbalanced hint", [&] { generator->HintEnableVirtualization(); }, u"m_HintDelayVirtualization > 0"},
        {"position outside", [&] { EXPECT_EQ(generator->RealizeItem(-1), nullptr); }, u"Index >= 0 && Index < GetCount()"},
        {"move", [&] { numbers->ItemsMoved.invoke(0, 1, 1); }, u"false"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Old traces are dropped so that an expression reported by an earlier case cannot satisfy
        // this one.
        traces.Clear();
        c.misuse();
        EXPECT_TRUE(traces.Asserted(c.expression)) << traces.Text();
    }
}

} // namespace
