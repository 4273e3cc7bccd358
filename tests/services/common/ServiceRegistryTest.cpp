// The service registry: services end with the registry that made them, the last
// made first, and the registry in force is the newest one alive.
#include "services/common/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Trelin::Services::ServiceRegistry;

std::vector<std::string> &Ended()
{
    static std::vector<std::string> ended;
    return ended;
}

// Three services: the player uses the store (made while the player is being made);
// the store, as it ends, asks for the clock it was made without.
struct Clock {
    ~Clock() { Ended().push_back("clock"); }
    int ticks = 0;
};

struct Store {
    ~Store()
    {
        // An ending service that asks for another gets one that is alive.
        ++ServiceRegistry::Current().Get<Clock>([] { return std::make_unique<Clock>(); }).ticks;
        Ended().push_back("store");
    }
};

struct Player {
    explicit Player(Store &used) : store(used) {}
    ~Player() { Ended().push_back("player"); }
    Store &store;
};

Player &MakePlayer()
{
    return ServiceRegistry::Current().Get<Player>([] {
        Store &store = ServiceRegistry::Current().Get<Store>([] { return std::make_unique<Store>(); });
        return std::make_unique<Player>(store);
    });
}

TEST(ServiceRegistryTest, ServicesEndWithTheirRegistryTheLastMadeFirst)
{
    Ended().clear();
    {
        ServiceRegistry registry;
        EXPECT_EQ(&ServiceRegistry::Current(), &registry);
        Player &player = MakePlayer();
        EXPECT_EQ(&MakePlayer(), &player) << "one of each";
        EXPECT_EQ(registry.Find<Store>(), &player.store);
        EXPECT_EQ(registry.Find<Clock>(), nullptr);
        EXPECT_EQ(registry.Size(), 2u);
    }
    // The player first (it uses the store); the clock the store asked for as it
    // ended is made then and ends too.
    EXPECT_EQ(Ended(), (std::vector<std::string>{"player", "store", "clock"}));
}

TEST(ServiceRegistryTest, TheNewestRegistryIsInForceUntilItEnds)
{
    ServiceRegistry &processOwn = ServiceRegistry::Current();
    auto outer = std::make_unique<ServiceRegistry>();
    EXPECT_NE(&ServiceRegistry::Current(), &processOwn);
    Clock &outerClock = outer->Get<Clock>([] { return std::make_unique<Clock>(); });
    outerClock.ticks = 5;
    {
        ServiceRegistry inner;
        EXPECT_EQ(&ServiceRegistry::Current(), &inner);
        EXPECT_EQ(inner.Find<Clock>(), nullptr) << "nothing of the outer registry shows in the inner";
        EXPECT_EQ(ServiceRegistry::Current().Get<Clock>([] { return std::make_unique<Clock>(); }).ticks, 0);
    }
    EXPECT_EQ(&ServiceRegistry::Current(), outer.get());
    EXPECT_EQ(ServiceRegistry::Current().Find<Clock>(), &outerClock);
    outer.reset();
    EXPECT_EQ(&ServiceRegistry::Current(), &processOwn);
}

TEST(ServiceRegistryTest, AServiceEndedAloneIsMadeAgainFresh)
{
    Ended().clear();
    ServiceRegistry registry;
    registry.Get<Clock>([] { return std::make_unique<Clock>(); }).ticks = 3;
    registry.End<Clock>();
    EXPECT_EQ(Ended(), std::vector<std::string>{"clock"});
    EXPECT_EQ(registry.Find<Clock>(), nullptr);
    EXPECT_EQ(registry.Get<Clock>([] { return std::make_unique<Clock>(); }).ticks, 0);
    registry.End<Store>(); // none: nothing happens
    EXPECT_EQ(registry.Size(), 1u);
}

TEST(ServiceRegistryTest, AMakingThatThrowsKeepsNothing)
{
    ServiceRegistry registry;
    EXPECT_THROW(registry.Get<Clock>([]() -> std::unique_ptr<Clock> { throw std::runtime_error("no clock"); }),
                 std::runtime_error);
    EXPECT_EQ(registry.Find<Clock>(), nullptr);
    EXPECT_EQ(registry.Get<Clock>([] { return std::make_unique<Clock>(); }).ticks, 0);
}

} // namespace
