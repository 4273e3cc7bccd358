/*
 * Pins down how an event walks its handlers while they change it: removal during a walk only
 * deactivates an entry, a walk that passes it later deletes it, and handlers added during the walk
 * still run in it. The fixture holds one event, a log and the probes, whose actions disconnect,
 * connect, emit again or throw. Tests compare the log for the order of calls and the handler count
 * for what is stored, since an inactive entry still counts. The later tests cover equality of
 * handlers, ownership and results.
 */
#include "foundation/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lodrin::event;

// A handler that records its name and then runs an optional action; several
// handlers on one event are distinct objects, hence distinct bound handlers.
struct Probe {
    std::string name;
    std::vector<std::string> *log;
    std::function<void()> action;

    void Fire(int value)
    {
        // Logged before the action, so the entry is there even when the action throws or destroys
        // the event.
        log->push_back(name + std::to_string(value));
        if (action)
            action();
    }
};

using IntEvent = event<void(int)>;

class EventEmission : public ::testing::Test {
protected:
    // Each probe is its own heap object, so its address and the returned reference stay valid when
    // the vector grows. The connected handlers are bound to that address.
    Probe &Make(const std::string &name)
    {
        probes.push_back(std::make_unique<Probe>(Probe{name, &log, {}}));
        return *probes.back();
    }
    // False means that this probe's Fire is connected already.
    bool Connect(Probe &p) { return ev.Connect(&p, &Probe::Fire); }
    void Disconnect(Probe &p) { ev.Disconnect(&p, &Probe::Fire); }

    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<std::string> log;
    // Declared last and so destroyed first, before the probes its handlers point at.
    IntEvent ev;
};

TEST_F(EventEmission, RunsHandlersInConnectionOrderAndRefusesDuplicates)
{
    std::vector<int> hookCounts;
    // The hook receives the handler count after an accepted connection: 1 for a, 2 for b, and no
    // call for the refused duplicate.
    ev.ConnectHook = lodrin::Callback<void(int)>(&hookCounts, +[](std::vector<int> *c, int n) { c->push_back(n); });
    Probe &a = Make("a");
    Probe &b = Make("b");
    EXPECT_TRUE(Connect(a));
    EXPECT_TRUE(Connect(b));
    EXPECT_FALSE(Connect(a));
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(hookCounts, (std::vector<int>{1, 2}));

    Disconnect(a);
    Disconnect(a);  // not connected any more: nothing happens
    ev.invoke(2);
    EXPECT_EQ(log.back(), "b2");
    EXPECT_EQ(ev.HandlerCount(), 1u);
    EXPECT_EQ(hookCounts.size(), 2u) << "removal is not reported";
}

TEST_F(EventEmission, HandlerRemovingItselfIsSkippedAndDeletedByTheNextEmission)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    // a is still inside its own Fire at this point, so its handler can't be deleted yet.
    a.action = [&] { Disconnect(a); };
    Connect(a);
    Connect(b);
    ev.invoke(1);
    EXPECT_EQ(ev.HandlerCount(), 2u) << "only deactivated while firing";
    EXPECT_TRUE(ev.HasHandlers());
    // This walk meets the inactive a, skips it, deletes it and runs b alone.
    ev.invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(ev.HandlerCount(), 1u);
}

TEST_F(EventEmission, HandlerRemovedAheadOfTheWalkDoesNotRun)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    Probe &c = Make("c");
    // b stands behind a, so the walk has not reached it yet. The same emission meets it inactive,
    // and the count is down to 2 without a second one.
    a.action = [&] { Disconnect(b); };
    Connect(a);
    Connect(b);
    Connect(c);
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
    EXPECT_EQ(ev.HandlerCount(), 2u) << "the walk deleted b as it passed";
}

TEST_F(EventEmission, HandlerConnectedDuringEmissionRunsInIt)
{
    Probe &a = Make("a");
    Probe &late = Make("late");
    // late is added behind the entry now running, and the walk goes on to it with the same value,
    // 1.
    a.action = [&] { Connect(late); };
    Connect(a);
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "late1"}));
}

TEST_F(EventEmission, ReconnectDuringEmissionKeepsInactiveEntryAndCountsIt)
{
    std::vector<int> hookCounts;
    ev.ConnectHook = lodrin::Callback<void(int)>(&hookCounts, +[](std::vector<int> *c, int n) { c->push_back(n); });
    Probe &a = Make("a");
    Probe &b = Make("b");
    // The walk is already past a, so its old entry stays inactive in front. The reconnect is not
    // refused as a duplicate of it but adds a new entry behind b, which makes three and runs a
    // once more.
    b.action = [&] {
        Disconnect(a);
        EXPECT_TRUE(Connect(a));
    };
    Connect(a);
    Connect(b);
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
    EXPECT_EQ(hookCounts, (std::vector<int>{1, 2, 3}));
    // This walk deletes the inactive entry in front. Then b's action replaces a again, and the
    // walk deletes that replaced entry as well, leaving b and the newest a.
    ev.invoke(2);
    EXPECT_EQ(ev.HandlerCount(), 2u);
}

// Disconnect, reconnect and disconnect again in one emission must stop the live
// handler, not just hit the inactive entry the first disconnect left behind.
TEST_F(EventEmission, RemoveAfterReconnectStopsTheLiveHandler)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    b.action = [&] {
        Disconnect(a);
        Connect(a);
        Disconnect(a);
    };
    Connect(a);
    Connect(b);
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    // b's action adds and removes a once more here, and still no a2 may appear.
    ev.invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));

    // Idle removal of the reconnected handler after a deferred one.
    log.clear();
    b.action = [&] {
        Disconnect(a);
        Connect(a);
    };
    // b has stayed connected, so a now stands behind it. The walk logs b3, meets the replaced a
    // inactive and runs the new one, a3.
    Connect(a);
    ev.invoke(3);  // a3 b3, then a re-added and run: a3
    // Without its action b no longer touches a, so a log ending in b4 shows that the idle
    // Disconnect hit the live entry.
    b.action = nullptr;
    Disconnect(a);
    ev.invoke(4);
    EXPECT_EQ(log, (std::vector<std::string>{"b3", "a3", "b4"}));
}

TEST_F(EventEmission, ThrowingHandlerDoesNotLeaveTheEventFiring)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    a.action = [] { throw std::runtime_error("boom"); };
    Connect(a);
    Connect(b);
    EXPECT_THROW(ev.invoke(1), std::runtime_error);
    // The firing state must end when the exception leaves the walk. Otherwise the removal below
    // would be deferred as if a walk were still going on.
    EXPECT_FALSE(ev.IsFiring());
    EXPECT_EQ(log, (std::vector<std::string>{"a1"})) << "the rest of that emission is skipped";
    Disconnect(a);
    EXPECT_EQ(ev.HandlerCount(), 1u) << "an idle event deletes at once";
    ev.invoke(2);
    EXPECT_EQ(log.back(), "b2");
}

TEST_F(EventEmission, NestedEmissionDefersDeletionToTheOutermostWalk)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    int depth = 0;
    // The inner walk skips a, which is inactive by then, and runs b with 9. Only then does the
    // outer walk go on to b with 1, hence a1, b9, b1.
    a.action = [&] {
        if (depth++ == 0) {
            Disconnect(a);
            ev.invoke(9);  // must not delete a while the outer walk is inside it
        }
    };
    Connect(a);
    Connect(b);
    ev.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b9", "b1"}));
    EXPECT_FALSE(ev.IsFiring());
    ev.invoke(2);
    EXPECT_EQ(ev.HandlerCount(), 1u);
}

TEST_F(EventEmission, CopiesTakeClonesOfTheConnectedHandlersOnly)
{
    Probe &a = Make("a");
    Probe &b = Make("b");
    std::unique_ptr<IntEvent> copy;
    IntEvent assigned;
    Probe &old = Make("old");
    // assigned starts with a handler of its own, which the assignment has to drop: no "old3" may
    // show up in the log.
    assigned.Connect(&old, &Probe::Fire);
    // Both copies are made in the middle of an emission with b already inactive. They must take a
    // alone and must not take over the firing state.
    a.action = [&] {
        Disconnect(b);
        copy = std::make_unique<IntEvent>(ev);
        assigned = ev;
    };
    Connect(a);
    Connect(b);
    ev.invoke(1);
    // The clones are bound to the same probe a. Its action would otherwise replace copy while copy
    // is firing.
    a.action = nullptr;
    log.clear();
    copy->invoke(2);
    assigned.invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "a3"}));
    EXPECT_FALSE(copy->IsFiring());
}

TEST(EventLifetime, DestroyedByItsOwnHandlerStopsSafely)
{
    auto owned = std::make_unique<IntEvent>();
    std::vector<std::string> log;
    // The action destroys the event while its invoke is still running.
    Probe killer{"k", &log, [&] { owned.reset(); }};
    Probe after{"x", &log, {}};
    owned->Connect(&killer, &Probe::Fire);
    owned->Connect(&after, &Probe::Fire);
    IntEvent *raw = owned.get();
    // Once the first handler returns, the walk must neither touch the event nor go on to the
    // second handler. raw dangles after this call.
    raw->invoke(1);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"k1"}));
}

// Holds the sum of the values passed to Plain, not a number of calls. Tests that read it set it to
// 0 first.
int g_plainCalls = 0;
void Plain(int value) { g_plainCalls += value; }
void Other(int) {}

TEST(EventHandlers, EqualityFollowsTheHandlerKind)
{
    using namespace lodrin::detail;
    std::vector<std::string> log;
    Probe p{"p", &log, {}};
    Probe q{"q", &log, {}};
    FunctionHandler<void(int)> plain(&Plain);
    EXPECT_TRUE(plain.equals(FunctionHandler<void(int)>(&Plain)));
    EXPECT_FALSE(plain.equals(FunctionHandler<void(int)>(&Other)));

    // Bound handlers are equal only if object and function both match; the same method on q is
    // another handler.
    BoundFunctionHandler<void(int), Probe, void (Probe::*)(int)> bound(&p, &Probe::Fire);
    EXPECT_TRUE(bound.equals(BoundFunctionHandler<void(int), Probe, void (Probe::*)(int)>(&p, &Probe::Fire)));
    EXPECT_FALSE(bound.equals(BoundFunctionHandler<void(int), Probe, void (Probe::*)(int)>(&q, &Probe::Fire)));
    // Handlers of different kinds must compare unequal from either side.
    EXPECT_FALSE(bound.equals(plain));
    EXPECT_FALSE(plain.equals(bound));

    // A holder compares as what it holds.
    lodrin::Callback<void(int)> holder(&Plain);
    EXPECT_EQ(holder.kind(), KindFunction);
    EXPECT_TRUE(plain.equals(holder));
    EXPECT_TRUE(holder.equals(plain));
    IntEvent ev;
    ev.Connect(&Plain);
    // The argument is a holder, yet it removes the handler that Connect made from the bare
    // function.
    ev.RemoveHandler(holder);
    EXPECT_FALSE(ev.HasHandlers());
}

TEST(EventHandlers, BoundPlainFunctionTakesTheObjectFirst)
{
    IntEvent ev;
    int total = 0;
    // The plus turns the lambda into a plain function pointer, so both connects pass the same
    // value and the second is refused.
    auto add = +[](int *sum, int value) { *sum += value; };
    EXPECT_TRUE(ev.Connect(&total, add));
    EXPECT_FALSE(ev.Connect(&total, add));
    ev.invoke(5);
    EXPECT_EQ(total, 5);
    ev.Disconnect(&total, add);
    ev.invoke(5);
    EXPECT_EQ(total, 5);
}

TEST(EventHandlers, EventIsACallableOfKindThree)
{
    g_plainCalls = 0;
    IntEvent inner;
    inner.Connect(&Plain);
    EXPECT_EQ(inner.kind(), lodrin::detail::KindEvent);
    EXPECT_TRUE(inner.equals(inner));

    auto copy = inner.clone();
    EXPECT_FALSE(copy->equals(inner)) << "a clone is another event";
    IntEvent outer;
    // The move hands the clone over to outer, which then calls it like any other handler.
    EXPECT_TRUE(outer.AddHandler(std::move(copy)));
    outer.invoke(3);
    EXPECT_EQ(g_plainCalls, 3);
    // inner still has its own handler for Plain, so 4 is added to the 3 that came through the
    // clone.
    inner.invoke(4);
    EXPECT_EQ(g_plainCalls, 7);
}

TEST(EventHandlers, CallbackOwnsAndReplacesItsCallable)
{
    g_plainCalls = 0;
    lodrin::Callback<void(int)> empty;
    empty.invoke(1);  // nothing to call
    EXPECT_TRUE(empty.empty());
    lodrin::Callback<void(int)> cb(&Plain);
    auto copy = cb.clone();
    copy->invoke(2);
    EXPECT_EQ(g_plainCalls, 2);
    // The new callable takes the place of Plain, so the 5 goes to Other and the sum stays at 2.
    cb = std::make_unique<lodrin::detail::FunctionHandler<void(int)>>(&Other);
    cb.invoke(5);
    EXPECT_EQ(g_plainCalls, 2);
}

int Twice(int v) { return v * 2; }
int Thrice(int v) { return v * 3; }

TEST(EventHandlers, ReturningEventYieldsTheLastActiveResult)
{
    event<int(int)> ev;
    int result = -1;
    ev.invoke(result, 5);
    EXPECT_EQ(result, -1) << "no handler: the emitter's default stands";
    // The form without a result variable has no default from the emitter and answers 0 here.
    EXPECT_EQ(ev.invoke(5), 0);
    ev.Connect(&Twice);
    ev.Connect(&Thrice);
    // Twice gives 10 first, then Thrice overwrites it with 15.
    ev.invoke(result, 5);
    EXPECT_EQ(result, 15);
    EXPECT_EQ(ev.invoke(2), 6);
}

} // namespace
