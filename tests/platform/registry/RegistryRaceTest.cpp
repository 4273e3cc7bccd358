// The registry shared by processes that start, write and die at the same time.
// Each case starts copies of this program that play one part and exit.
#include "platform/registry/Database.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"
#include "platform/registry/WriteLock.h"
#include "platform/sql/DescriptorFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "tests/support/TempDeviceRoot.h"

extern char **environ;

using namespace platform::registry;
using testsupport::TempDeviceRoot;

namespace {

constexpr const char *kChildVariable = "TRELIN_REGISTRY_CHILD";
const std::u16string_view kRaceKey = u"Software\\Race";

std::u16string ValueName(char prefix, int id)
{
    const std::string name = prefix + std::to_string(id);
    return std::u16string(name.begin(), name.end());
}

// One part: "<role> <root> <id> <count> <go fd> <ready fd>".
int RunChild(const std::string &job)
{
    std::istringstream in(job);
    std::string role, root;
    int id = 0, count = 0, goFd = -1, readyFd = -1;
    in >> role >> root >> id >> count >> goFd >> readyFd;
    platform::fs::SetDeviceRoot(root);
    if (role == "holder") {
        // Takes the write lock and is killed holding it.
        const std::unique_ptr<WriteLock> lock = WriteLock::Open(root + "/registry.db.lock");
        if (!lock || !lock->Lock())
            return 2;
        lock->BeginWrite();
        const char ready = 1;
        if (write(readyFd, &ready, 1) != 1)
            return 3;
        for (;;)
            pause();
    }
    char go = 0;
    if (read(goFd, &go, 1) != 1)
        return 4;
    if (role == "opener") {
        std::uint32_t back = 0;
        if (SetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('p', id), std::uint32_t(id)) != ERROR_SUCCESS)
            return 5;
        if (GetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('p', id), back) != ERROR_SUCCESS || back != std::uint32_t(id))
            return 6;
        return 0;
    }
    if (role == "writer") {
        for (int i = 1; i <= count; ++i)
            if (SetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('w', id), std::uint32_t(i)) != ERROR_SUCCESS)
                return 7;
        return 0;
    }
    if (role == "set") {
        // Closed before exit, as a command that ends normally closes it: the
        // last connection to close cleans up the shared files when it can.
        Registry registry(root);
        return registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('w', id), std::uint32_t(count)) == ERROR_SUCCESS
                   ? 0
                   : 9;
    }
    if (role == "expect") {
        std::uint32_t value = 0;
        if (GetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('w', id), value) != ERROR_SUCCESS)
            return 10;
        return value == std::uint32_t(count) ? 0 : 11;
    }
    return 8;
}

// Runs before main in a child copy, which never reaches the tests.
const bool g_child = [] {
    if (const char *job = std::getenv(kChildVariable))
        _exit(RunChild(job));
    return false;
}();

class RegistryRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(m_go), 0);
        ASSERT_EQ(pipe(m_ready), 0);
    }
    void TearDown() override
    {
        for (int fd : {m_go[0], m_go[1], m_ready[0], m_ready[1]})
            if (fd >= 0)
                close(fd);
        platform::fs::SetDeviceRoot({});
    }

    pid_t Start(const std::string &role, int id, int count = 0) { return Start(role, m_root.Path(), id, count); }
    pid_t Start(const std::string &role, const std::string &root, int id, int count = 0)
    {
        std::ostringstream job;
        job << role << ' ' << root << ' ' << id << ' ' << count << ' ' << m_go[0] << ' ' << m_ready[1];
        const std::string variable = std::string(kChildVariable) + "=" + job.str();
        std::vector<char *> env;
        for (char **e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(const_cast<char *>(variable.c_str()));
        env.push_back(nullptr);
        char name[] = "registry-race-child";
        char *argv[] = {name, nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
        return pid;
    }

    // Lets every started child go at once.
    void Go(int children)
    {
        const std::string bytes(size_t(children), 'g');
        ASSERT_EQ(write(m_go[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    static int ExitCode(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempDeviceRoot m_root{TempDeviceRoot::Use::Folder};
    int m_go[2] = {-1, -1};
    int m_ready[2] = {-1, -1};
};

TEST_F(RegistryRaceTest, ProcessesOpeningANewRegistryTogetherAllSucceed)
{
    // The race is over in a moment, so it is run a few times, each on a new file.
    const int rounds = 4;
    const int children = 36;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const std::string root = m_root.Path() + "/round" + std::to_string(round);
        std::filesystem::create_directory(root);
        std::ofstream(root + "/registry.txt") << "[HKCU\\Software\\Race]\nSeeded = dword:7\n";
        std::vector<pid_t> pids;
        for (int id = 0; id < children; ++id)
            pids.push_back(Start("opener", root, id));
        Go(children);
        for (int id = 0; id < children; ++id)
            EXPECT_EQ(ExitCode(pids[size_t(id)]), 0) << "child " << id;

        Registry registry(root);
        ASSERT_TRUE(registry.IsOpen());
        std::uint32_t value = 0;
        ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"Seeded", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 7u);
        for (int id = 0; id < children; ++id) {
            ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, ValueName('p', id), value), ERROR_SUCCESS) << id;
            EXPECT_EQ(value, std::uint32_t(id));
        }
    }
}

TEST_F(RegistryRaceTest, AFailedOpenIsNotKept)
{
    // A folder where the file belongs: the open fails.
    std::filesystem::create_directory(m_root.Path() + "/registry.db");
    platform::fs::SetDeviceRoot(m_root.Path());
    std::uint32_t value = 0;
    EXPECT_EQ(SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"Later", 1), ERROR_BADDB);
    EXPECT_EQ(GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"Later", value), ERROR_BADDB);

    std::filesystem::remove(m_root.Path() + "/registry.db");
    ASSERT_EQ(SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"Later", 2), ERROR_SUCCESS);
    ASSERT_EQ(GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"Later", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}

TEST_F(RegistryRaceTest, TwoWritersInTightLoopsTakeTurns)
{
    const int writes = 400;
    {
        // The file exists before the writers start.
        Registry registry(m_root.Path());
        ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w0", 0), ERROR_SUCCESS);
        ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w1", 0), ERROR_SUCCESS);
    }
    const pid_t first = Start("writer", 0, writes);
    const pid_t second = Start("writer", 1, writes);
    Go(2);
    // Every write succeeds: none waits out the busy timeout.
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);

    // The change log holds the commits in order. Queued fairly, neither writer
    // gets far ahead: when one makes its last write the other has made many.
    const std::unique_ptr<Database> db = Database::Open(m_root.Path() + "/registry.db", nullptr);
    ASSERT_NE(db, nullptr);
    std::vector<ValueChange> changes;
    bool gap = false;
    ASSERT_TRUE(db->ChangesAfter(0, changes, gap));
    int made[2] = {0, 0};
    int behindAtFinish = writes;
    size_t longestRun = 0, run = 0;
    std::string previous;
    for (const ValueChange &change : changes) {
        // Only the writers' own writes (1 and up), not the values made before.
        if ((change.fold != "w0" && change.fold != "w1") || change.value.data == std::vector<std::uint8_t>(4, 0))
            continue;
        const int who = change.fold == "w1" ? 1 : 0;
        run = change.fold == previous ? run + 1 : 1;
        previous = change.fold;
        if (made[0] < writes && made[1] < writes)
            longestRun = std::max(longestRun, run);
        if (++made[who] == writes)
            behindAtFinish = std::min(behindAtFinish, made[1 - who]);
    }
    EXPECT_EQ(made[0], writes);
    EXPECT_EQ(made[1], writes);
    EXPECT_GE(behindAtFinish, writes / 4) << "longest run of one writer: " << longestRun;
}

TEST_F(RegistryRaceTest, AWriterKilledHoldingTheLockDoesNotStopTheNext)
{
    Registry registry(m_root.Path());
    ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"After", 1), ERROR_SUCCESS);
    const pid_t holder = Start("holder", 0);
    char ready = 0;
    ASSERT_EQ(read(m_ready[0], &ready, 1), 1);
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);

    ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"After", 2), ERROR_SUCCESS);
    std::uint32_t value = 0;
    ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"After", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}

TEST_F(RegistryRaceTest, KeptValuesGiveWayToAnotherProcessesWrite)
{
    Registry registry(m_root.Path());
    ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w5", 1), ERROR_SUCCESS);
    std::uint32_t value = 0;
    for (int read = 0; read < 3; ++read) {
        ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w5", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
    }
    EXPECT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w6", value), ERROR_FILE_NOT_FOUND);

    const pid_t writer = Start("writer", 5, 9);
    const pid_t other = Start("writer", 6, 4);
    Go(2);
    ASSERT_EQ(ExitCode(writer), 0);
    ASSERT_EQ(ExitCode(other), 0);
    // Seen at once, not after a poll.
    ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w5", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 9u);
    ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w6", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 4u);
}

// Short-lived writers (a device command that opens the registry, writes and
// exits) must not disconnect a process that stays: were its hold on the file
// lost, the last writer to leave would delete the shared -wal and -shm files
// under it, and it would see no later write and lose its own.
TEST_F(RegistryRaceTest, ProcessThatStaysSeesEveryWriterThatComesAndGoes)
{
    Registry registry(m_root.Path());
    ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w7", 0), ERROR_SUCCESS);

    std::mutex m;
    std::condition_variable changed;
    std::vector<std::uint32_t> seen;
    Notification watch = 0;
    ASSERT_EQ(registry.NotifyCallback(HKEY_CURRENT_USER, kRaceKey, u"w7",
                                      [&](Notification, std::uintptr_t, const std::uint8_t *data, std::uint32_t size) {
                                          std::uint32_t value = 0;
                                          if (data && size == sizeof value)
                                              std::memcpy(&value, data, sizeof value);
                                          std::lock_guard lock(m);
                                          seen.push_back(value);
                                          changed.notify_all();
                                      },
                                      0, watch),
              ERROR_SUCCESS);
    // The shared index, kept in the host's shared memory folder by the store's identity.
    struct stat store {};
    ASSERT_EQ(stat((m_root.Path() + "/registry.db").c_str(), &store), 0);
    const std::string index = platform::sql::SharedIndexFile(store);
    struct stat shm {};
    ASSERT_EQ(stat(index.c_str(), &shm), 0);

    for (std::uint32_t value = 1; value <= 3; ++value) {
        SCOPED_TRACE(value);
        const pid_t writer = Start("set", 7, int(value));
        Go(1);
        ASSERT_EQ(ExitCode(writer), 0);
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= value; }));
        }
        std::uint32_t read = 0;
        ASSERT_EQ(registry.GetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w7", read), ERROR_SUCCESS);
        EXPECT_EQ(read, value);
        struct stat now {};
        EXPECT_EQ(stat(index.c_str(), &now), 0) << "shared index deleted";
        EXPECT_EQ(now.st_ino, shm.st_ino);
    }
    {
        std::lock_guard lock(m);
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
    }

    // This process's own write reaches the file that others read.
    ASSERT_EQ(registry.SetDWORD(HKEY_CURRENT_USER, kRaceKey, u"w8", 42), ERROR_SUCCESS);
    const pid_t reader = Start("expect", 8, 42);
    Go(1);
    EXPECT_EQ(ExitCode(reader), 0);
    EXPECT_EQ(registry.CloseNotification(watch), ERROR_SUCCESS);
}

} // namespace
