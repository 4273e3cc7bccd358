// A command and its argument reach the engine together, however late the engine
// reads: the shell's writer puts the argument in place before the word, and the
// engine program, held stopped while the shell writes several commands, still
// follows each one with its own argument once it runs again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "EngineKeyFixture.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/registry/RegistryApi.h"
#include "platform/registry/WriteLock.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/audio/EngineChannel.h"
#include "services/audio/EngineRegistry.h"

namespace {

using namespace Trelin::Services::AudioManager;
using namespace audiotest;

bool WaitFor(const std::function<bool()> &done, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The changes of the channel's values as a reader of the registry sees them, in order.
class ChannelLog {
public:
    ChannelLog()
    {
        for (const char16_t *name : {u"command", u"command_value", u"command_value_string"}) {
            reg::Notification watch = 0;
            const std::string text = platform::text::ToUtf8(name);
            EXPECT_EQ(reg::ERROR_SUCCESS,
                      reg::NotifyCallback(
                          reg::HKEY_LOCAL_MACHINE, kEngineKey, name,
                          [this, text](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                              std::lock_guard lock(m_mutex);
                              m_seen.push_back(text);
                          },
                          0, watch));
            m_watches.push_back(watch);
        }
    }
    ~ChannelLog()
    {
        for (reg::Notification watch : m_watches)
            reg::CloseNotification(watch);
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::size_t Words()
    {
        std::size_t count = 0;
        for (const std::string &name : Seen())
            count += name == "command";
        return count;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::vector<reg::Notification> m_watches;
};

TEST(EngineHandoverTest, TheArgumentIsInPlaceBeforeItsWord)
{
    ResetEngineKey();
    ChannelLog log;
    EngineRegistry writer;
    ASSERT_TRUE(writer.SendValue(10, 1));
    ASSERT_TRUE(writer.SendString(24, u"\\My Music\\a.mp3"));
    ASSERT_TRUE(writer.SendValue(13, 55));
    ASSERT_TRUE(writer.Send(4));
    ASSERT_TRUE(WaitFor([&] { return log.Words() == 4; })) << log.Words();
    const std::vector<std::string> expected{
        "command_value", "command", "command_value_string", "command", "command_value", "command", "command"};
    EXPECT_EQ(expected, log.Seen());
}

// Ends the engine when the test leaves early: a stopped or running engine must not
// outlive the test.
struct EngineGuard {
    int pid = 0;
    ~EngineGuard()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGCONT);
        int code = 0;
        if (!platform::process::WaitForProgram(pid, 0, &code)) {
            kill(pid, SIGKILL);
            platform::process::WaitForProgram(pid, 5000, &code);
        }
    }
};

TEST(EngineHandoverTest, CommandsWrittenWhileTheEngineIsHeldArriveWithTheirOwnArguments)
{
    ResetEngineKey();
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Sonorel_eng.exe",
                                                    platform::text::FromUtf8(TRELIN_MUSIC_ENGINE));
    const auto started = platform::process::StartProgram(u"\\Windows\\Sonorel_eng.exe", u"minimize");
    ASSERT_TRUE(started) << started.message;
    EngineGuard guard{started.pid};
    // Ready, or ready without songs: its watches are in place either way.
    ASSERT_TRUE(WaitFor([] { return Engine(u"status") == ENGINE_READY || Engine(u"status") == ENGINE_NOMUSIC; }))
        << Engine(u"status");

    // The engine reads nothing while it is stopped; the shell writes meanwhile, as a
    // busy phone lets it. The second command's argument is the first's, unchanged.
    // Its status is seen once written, a moment before the engine lets the registry's
    // write lock go: stopped then, it would keep the lock, and each write below would
    // wait out the lock's time limit (20 s each). It is stopped while this test holds
    // the lock, so it holds none.
    const auto lock = platform::registry::WriteLock::Open(platform::fs::DeviceRootPath() + "/registry.db.lock");
    ASSERT_TRUE(lock);
    {
        const platform::registry::WriteLockScope held(lock.get());
        ASSERT_EQ(0, kill(started.pid, SIGSTOP));
    }
    EngineRegistry writer;
    ASSERT_TRUE(writer.SendValue(10, 1));  // shuffle on
    ASSERT_TRUE(writer.SendValue(9, 1));   // setting bit 0 on, the same argument again
    ASSERT_TRUE(writer.SendValue(11, 2));  // repeat one
    ASSERT_TRUE(writer.SendValue(13, 55)); // volume
    ASSERT_EQ(0, kill(started.pid, SIGCONT));

    // Shuffle (4), bit 0 (1) and repeat one (64): every command took its own argument.
    EXPECT_TRUE(WaitFor([] { return Engine(u"volumn") == 55 && Engine(u"setting") == (4u | 1u | 64u); }))
        << "setting " << Engine(u"setting") << ", volume " << Engine(u"volumn");

    platform::window::PostMessage(platform::window::FindWindow(u"SONOREL_ENG"), 0x0010, 0, 0);
    int code = -1;
    if (platform::process::WaitForProgram(started.pid, 20000, &code))
        guard.pid = 0;
}

} // namespace
