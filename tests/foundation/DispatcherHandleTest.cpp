#include "foundation/CThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

TEST(DispatcherHandle, PostsAndCancelsWhileItsDispatcherLives)
{
    CThreadDispatcher dispatcher;
    const DispatcherHandle handle = dispatcher.GetHandle();
    EXPECT_TRUE(handle.IsAlive());
    std::vector<int> ran;
    EXPECT_TRUE(handle.Post(1, [&] { ran.push_back(1); }));
    EXPECT_TRUE(handle.Post(2, [&] { ran.push_back(2); }));
    EXPECT_TRUE(handle.CancelAll(2));
    dispatcher.ProcessAll();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_NE(handle.NewDispatchId(), handle.NewDispatchId());

    const DispatcherHandle none;
    EXPECT_FALSE(none.IsAlive());
    EXPECT_FALSE(none.Post(1, [&] { ran.push_back(3); }));
    EXPECT_FALSE(none.CancelAll(1));
    EXPECT_EQ(none.NewDispatchId(), 0u);
}

// A new dispatcher made where the old one was (the same address) is not the old one:
// what is posted or cancelled through the old one's handle never reaches it.
TEST(DispatcherHandle, APostToADispatcherAtAReusedAddressIsRefused)
{
    alignas(CThreadDispatcher) unsigned char storage[sizeof(CThreadDispatcher)];
    auto *first = new (storage) CThreadDispatcher;
    const DispatcherHandle old = first->GetHandle();
    first->~CThreadDispatcher();

    auto *second = new (storage) CThreadDispatcher;
    ASSERT_EQ(static_cast<void *>(second), static_cast<void *>(storage));
    std::vector<int> ran;
    ASSERT_TRUE(second->GetHandle().Post(7, [&] { ran.push_back(7); }));

    EXPECT_FALSE(old.IsAlive());
    EXPECT_FALSE(old.Post(7, [&] { ran.push_back(-1); }));
    EXPECT_FALSE(old.CancelAll(7));
    EXPECT_EQ(old.NewDispatchId(), 0u);
    second->ProcessAll();
    EXPECT_EQ(ran, std::vector<int>{7}); // neither the old post ran nor the old cancel took
    second->~CThreadDispatcher();
}

// Posting threads racing the dispatcher's end: each post either lands in the queue
// of a live dispatcher or is refused, and none touches a destroyed one.
TEST(DispatcherHandle, PostsRacingTheDispatchersEndAreRefusedOrLand)
{
    for (int round = 0; round < 20; ++round) {
        auto dispatcher = std::make_unique<CThreadDispatcher>();
        const DispatcherHandle handle = dispatcher->GetHandle();
        std::atomic<bool> go{false};
        std::atomic<int> refused{0};
        std::vector<std::jthread> posters;
        for (int t = 0; t < 4; ++t) {
            posters.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 200; ++i) {
                    if (!handle.Post(1, [] {}))
                        refused.fetch_add(1);
                }
            });
        }
        go.store(true);
        dispatcher.reset();
        posters.clear();
        EXPECT_FALSE(handle.IsAlive());
        EXPECT_FALSE(handle.Post(1, [] {}));
    }
}

} // namespace
