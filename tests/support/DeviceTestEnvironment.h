#pragma once
// A test's own emulated phone: a temporary device root filled from the bundled
// device content (registry seed, ringtones), made the process's device root,
// and a UI dispatcher registered for the process that the test runs by hand.
// Events posted from the registry's notification thread are awaited, never
// slept for.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/CThreadDispatcher.h"
#include "tests/support/TempDeviceRoot.h"

class TestUiDispatcher {
public:
    TestUiDispatcher()
    {
        m_dispatcher.GetWakeSignal().connect([this] {
            std::lock_guard lock(m_mutex);
            ++m_wakes;
            m_woken.notify_all();
        });
        CThreadDispatcher::Register(&m_dispatcher);
        m_registered = CThreadDispatcher::Find() == &m_dispatcher;
    }
    ~TestUiDispatcher()
    {
        if (m_registered)
            CThreadDispatcher::Unregister();
    }
    TestUiDispatcher(const TestUiDispatcher &) = delete;
    TestUiDispatcher &operator=(const TestUiDispatcher &) = delete;

    bool IsRegistered() const { return m_registered; }
    CThreadDispatcher &Get() { return m_dispatcher; }

    // Runs posted entries until done() holds; false when it does not within the timeout.
    bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::size_t seen;
            {
                std::lock_guard lock(m_mutex);
                seen = m_wakes;
            }
            m_dispatcher.ProcessAll();
            if (done())
                return true;
            std::unique_lock lock(m_mutex);
            if (!m_woken.wait_until(lock, deadline, [&] { return m_wakes != seen; }))
                return done();
        }
    }

    // Entries posted so far (wake signals seen).
    std::size_t Wakes()
    {
        std::lock_guard lock(m_mutex);
        return m_wakes;
    }

    // Waits, running nothing, until an entry is posted after `seen` wakes; false
    // when none comes within the timeout. For tests that hold a posted entry back
    // while they do something else first.
    bool WaitForPostAfter(std::size_t seen, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_woken.wait_for(lock, timeout, [&] { return m_wakes != seen; });
    }

private:
    CThreadDispatcher m_dispatcher;
    bool m_registered = false;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    std::size_t m_wakes = 0;
};

// A device root of its own for one test, made from the bundled content, the
// process's device root while it lives and removed afterwards (an empty one is
// testsupport::TempDeviceRoot, every program's own testsupport::TestDeviceRoot).
class ContentDeviceRoot {
public:
    ContentDeviceRoot()
    {
        const std::filesystem::path content = std::filesystem::path(SourceDir()) / "content" / "device";
        std::filesystem::copy(content, m_root.Path(), std::filesystem::copy_options::recursive);
    }
    ContentDeviceRoot(const ContentDeviceRoot &) = delete;
    ContentDeviceRoot &operator=(const ContentDeviceRoot &) = delete;

    const std::string &Path() const { return m_root.Path(); }

private:
    static std::string SourceDir()
    {
        if (const char *source = std::getenv("TRELIN_SOURCE_DIR"))
            return source;
#ifdef TRELIN_TEST_SOURCE_DIR
        return TRELIN_TEST_SOURCE_DIR;
#else
        return ".";
#endif
    }

    testsupport::TempDeviceRoot m_root{testsupport::TempDeviceRoot::Use::DeviceRoot,
                                       testsupport::TempDeviceRoot::Storage::Memory};
};
