// Events made on first use: nothing exists until a handler connects, and from
// then on they behave as the events they stand for, also while firing.
#include "tavra/include/FixedProperty.h"
#include "tavra/include/LazyEvent.h"
#include "tavra/include/UpdateContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using lodrin::fixed;
using lodrin::detail::ILuaEvent;
using tavra::LazyEvent;

using IntEvent = LazyEvent<void(int)>;

struct Recorder {
    std::vector<int> seen;
    void Record(int value) { seen.push_back(value); }
};

void Ignore(int) {}

// Invoking, disconnecting and resetting are all allowed before the first Connect, and none of them
// creates the underlying event. After the refused second Connect, 7 is recorded once rather than
// twice.
TEST(LazyEventTest, NothingIsMadeUntilAHandlerConnects)
{
    IntEvent event;
    event.invoke(1);
    event.Disconnect(&Ignore);
    event.Reset();
    EXPECT_EQ(event.Get(), nullptr);
    EXPECT_FALSE(event.HasHandlers());
    EXPECT_EQ(event.HandlerCount(), 0u);

    Recorder recorder;
    EXPECT_TRUE(event.Connect(&recorder, &Recorder::Record));
    EXPECT_FALSE(event.Connect(&recorder, &Recorder::Record)) << "an equal handler is refused";
    ASSERT_NE(event.Get(), nullptr);
    event.invoke(7);
    EXPECT_EQ(recorder.seen, std::vector<int>{7});
}

TEST(LazyEventTest, TheScriptFaceOutlivesAReset)
{
    IntEvent event;
    // The reference is taken before the reset, so comparing addresses later shows that Reset drops
    // handlers without replacing the object scripts refer to.
    ILuaEvent &face = event;
    Recorder recorder;
    event.Connect(&recorder, &Recorder::Record);
    event.Reset();
    EXPECT_FALSE(event.HasHandlers());
    EXPECT_EQ(&static_cast<ILuaEvent &>(event), &face) << "a script may still hold the face";
    EXPECT_EQ(&event.GetScriptFace(), &face);
}

TEST(LazyEventTest, AResetWhileFiringRetiresTheHandlersNotYetRun)
{
    IntEvent event;
    Recorder later;
    // Handlers run in the order they were connected, so this one must come first; otherwise the
    // recorder would already have seen 1. The second invoke finds no handlers left.
    event.Connect(&event, +[](IntEvent *self, int) { self->Reset(); });
    event.Connect(&later, &Recorder::Record);
    event.invoke(1);
    event.invoke(2);
    EXPECT_TRUE(later.seen.empty());
}

TEST(LazyEventTest, AHandlerMayDestroyTheEventItFiresFrom)
{
    auto event = std::make_unique<IntEvent>();
    Recorder later;
    // The handler receives the address of the owning pointer, so it can delete the event in the
    // middle of invoke. From then on invoke must not touch its own object or move to the next
    // handler.
    event->Connect(&event, +[](std::unique_ptr<IntEvent> *owner, int) { owner->reset(); });
    event->Connect(&later, &Recorder::Record);
    event->invoke(3);
    EXPECT_EQ(event, nullptr);
    EXPECT_TRUE(later.seen.empty()) << "the walk stops with its event";
}

TEST(LazyEventTest, ACopyClonesTheHandlersAndAssignmentReplacesThem)
{
    IntEvent original;
    Recorder first, second;
    original.Connect(&first, &Recorder::Record);
    IntEvent copy(original);
    copy.invoke(4);
    EXPECT_EQ(first.seen, std::vector<int>{4});

    IntEvent other;
    other.Connect(&second, &Recorder::Record);
    // Assignment replaces instead of adding: 5 reaches only the second recorder, and the first
    // keeps its single 4. Assigning an empty event then removes that handler too, so 6 is recorded
    // nowhere.
    copy = other;
    copy.invoke(5);
    EXPECT_EQ(first.seen, std::vector<int>{4});
    EXPECT_EQ(second.seen, std::vector<int>{5});

    copy = IntEvent();
    copy.invoke(6);
    EXPECT_EQ(second.seen, std::vector<int>{5});
}

TEST(LazyEventTest, APropertyMakesNothingUntilListenedToOrAnimated)
{
    tavra::FixedProperty property;
    property.Set(fixed::FromInt(3));
    property = fixed::FromInt(4);
    // Reading through a const reference makes sure the const accessor is the one called, and it
    // has to answer with an empty track for a property that was never animated.
    const tavra::FixedProperty &constant = property;
    EXPECT_EQ(constant.GetKeyframeTrack().GetCount(), 0);
    EXPECT_EQ(property.GetInterpolationState(), nullptr);
    EXPECT_EQ(property.OnValueChanged.Get(), nullptr);

    // Two runs one after the other: the second starts from a clean state.
    tavra::UpdateContext context;
    for (int run = 1; run <= 2; ++run) {
        property.Interpolate(fixed(), fixed::FromInt(10 * run), 2, 0, 0);
        ASSERT_NE(property.GetInterpolationState(), nullptr);
        // The limit of four updates keeps a run that never finishes from hanging the test. The
        // state becoming null marks the end, when the value must be exactly 10 and then 20.
        for (int step = 0; step < 4 && property.GetInterpolationState(); ++step)
            property.Update(context, 0);
        EXPECT_EQ(property.GetInterpolationState(), nullptr) << "run " << run;
        EXPECT_EQ(property.Get(), fixed::FromInt(10 * run)) << "run " << run;
    }
    EXPECT_FALSE(property.OnValueChanged.HasHandlers());
}

} // namespace
