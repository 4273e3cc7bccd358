// The application's end: a process-wide service that posts to the application's
// dispatcher ends while that dispatcher still lives, not among the exit handlers.
#include "foundation/CThreadDispatcher.h"
#include "platform/registry/RegistryApi.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/MusicPlayer.h"
#include "shell/Application.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>

namespace {

namespace reg = platform::registry;
using Trelin::Application;
using Trelin::Services::AudioManager::MusicPlayer;
using Trelin::Services::AudioManager::kEngineKey;

TEST(ApplicationEndTest, TheMusicPlayerEndsBeforeTheDispatcherItPostsTo)
{
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    auto application = std::make_unique<Application>();
    ASSERT_EQ(CThreadDispatcher::Find(), application->GetDispatcher());
    // As the music page makes it: bound to the application's dispatcher, watching the engine.
    MusicPlayer &player = MusicPlayer::Instance();
    ASSERT_EQ(MusicPlayer::Existing(), &player);
    ASSERT_EQ(player.WatchedCount(), MusicPlayer::kWatchCount);

    // The dispatcher is a member of the application: whatever its teardown ends,
    // ends before the dispatcher does.
    application.reset();
    EXPECT_EQ(MusicPlayer::Existing(), nullptr) << "the player outlived the application's dispatcher";

    // An engine change now reaches no player. One left over would post it to the
    // freed dispatcher from the registry's thread (the sanitizer build reports that);
    // a watch made after the player's is called after it for the same change.
    std::mutex mutex;
    std::condition_variable changed;
    bool seen = false;
    reg::Notification watch = 0;
    ASSERT_EQ(reg::NotifyCallback(
                  reg::HKEY_LOCAL_MACHINE, kEngineKey, u"status",
                  [&](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                      std::lock_guard lock(mutex);
                      seen = true;
                      changed.notify_all();
                  },
                  0, watch),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kEngineKey, u"status", 3), reg::ERROR_SUCCESS);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen; }));
    }
    reg::CloseNotification(watch);

    // A later application gets a player of its own, ended with it in turn.
    application = std::make_unique<Application>();
    EXPECT_EQ(MusicPlayer::Instance().WatchedCount(), MusicPlayer::kWatchCount);
    application.reset();
    EXPECT_EQ(MusicPlayer::Existing(), nullptr);
}

} // namespace
