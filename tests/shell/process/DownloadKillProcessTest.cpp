// A page's download killed with the shell: while a large body lands over an old
// file, the shell is killed (SIGKILL). The old file stays whole and nothing of the
// body is left beside it, neither then nor once the shell has started again. Where
// the file system has no unnamed files (a storage card's), the killed download's
// part file stays until the shell's next start sweeps it, whether or not a page
// downloads then; a part file a live download holds stays.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/UnnamedReplacementFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kDeclared = std::size_t(400) << 20;
constexpr std::size_t kSent = std::size_t(48) << 20;
constexpr std::size_t kLanded = std::size_t(16) << 20;

// A loopback server of the test's own: the first request is answered with a
// 400 MB body of which only the first kSent bytes are sent, and the connection is
// held; every later request gets 404. Every wait is a short poll, so it stops with
// the object whatever the shell does.
class HoldingServer {
public:
    HoldingServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~HoldingServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int peer : m_held)
            close(peer);
        if (m_listener >= 0)
            close(m_listener);
    }

    int Port() const { return m_port; }
    std::size_t Sent() const { return m_sent; }
    int Requests() const { return m_requests; }

private:
    bool Wait(int fd, short events)
    {
        pollfd entry{fd, events, 0};
        while (!m_stop) {
            const int ready = poll(&entry, 1, 50);
            if (ready > 0)
                return (entry.revents & events) != 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }
    bool Send(int peer, const char *bytes, std::size_t count)
    {
        while (count > 0) {
            if (!Wait(peer, POLLOUT))
                return false;
            const ssize_t sent = send(peer, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (sent <= 0)
                return false;
            bytes += sent;
            count -= std::size_t(sent);
            if (m_requests == 1)
                m_sent += std::size_t(sent);
        }
        return true;
    }
    void Run()
    {
        while (Wait(m_listener, POLLIN)) {
            const int peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            std::string request;
            char block[1024];
            while (request.find("\r\n\r\n") == std::string::npos && Wait(peer, POLLIN)) {
                const ssize_t got = recv(peer, block, sizeof block, 0);
                if (got <= 0)
                    break;
                request.append(block, std::size_t(got));
            }
            if (++m_requests == 1) {
                const std::string head =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(kDeclared) + "\r\n\r\n";
                std::vector<char> body(std::size_t(1) << 20);
                for (std::size_t i = 0; i < body.size(); ++i)
                    body[i] = char(i * 7 % 251);
                bool open = Send(peer, head.data(), head.size());
                for (std::size_t sent = 0; open && sent < kSent; sent += body.size())
                    open = Send(peer, body.data(), body.size());
                m_held.push_back(peer);
            } else {
                const std::string answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                Send(peer, answer.data(), answer.size());
                close(peer);
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sent{0};
    std::atomic<int> m_requests{0};
    std::vector<int> m_held;
    std::thread m_thread;
};

std::u16string HomeScript(int port)
{
    const std::string text = "downloader = HttpFileDownloader(WebURL('http://127.0.0.1:" + std::to_string(port) +
                             "/big.bin'), URL('\\\\Temp\\\\big.bin'))\n"
                             "downloader.OnCompletion:connect(function(d, status)\n"
                             "    trace('download ended ' .. tostring(status)) end)\n"
                             "downloader:StartDownload()\n"
                             "trace('download started')\n"
                             "trace('home page loaded')\n";
    return std::u16string(text.begin(), text.end());
}

// The largest file of the folder the process holds open, named or not; 0 for none.
std::uint64_t HeldInFolder(pid_t pid, const std::string &folder)
{
    const std::string prefix = std::filesystem::canonical(folder).string() + "/";
    std::uint64_t largest = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(entry.path(), unread).string();
        struct stat info;
        if (!unread && target.rfind(prefix, 0) == 0 && stat(entry.path().c_str(), &info) == 0)
            largest = std::max<std::uint64_t>(largest, std::uint64_t(info.st_size));
    }
    return largest;
}

std::vector<std::string> Names(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell on a device whose page downloads from the holding server over an old
// Temp/big.bin, killed while the body is landing.
class DownloadKillProcessTest : public ::testing::Test {
protected:
    void StartAndKillWhileTheBodyLands()
    {
        ASSERT_NE(server.Port(), 0);
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", HomeScript(server.Port()));
        folder = shell.DevicePath("Temp");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/big.bin", std::ios::binary) << old;

        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("download started", std::chrono::seconds(60))) << shell.Log();
        // The body is landing: a file of the folder that the shell writes has grown.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (HeldInFolder(shell.Pid(), folder) < kLanded && Clock::now() < deadline && shell.Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(HeldInFolder(shell.Pid(), folder), kLanded) << "sent " << server.Sent() << "\n" << shell.Log();
        shell.Kill(SIGKILL);
        ASSERT_NE(shell.Wait(std::chrono::seconds(30)), -1);
    }

    HoldingServer server;
    shelltest::ShellProcess shell;
    std::string folder;
    const std::string old = std::string(std::size_t(1) << 20, 'o');
};

TEST_F(DownloadKillProcessTest, AKilledDownloadLeavesTheOldFileWholeAndNothingBesideIt)
{
    StartAndKillWhileTheBodyLands();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(Contents(folder + "/big.bin") == old);

    // Started again, the page asks once more and is refused: still only the old file.
    const std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("download ended", std::chrono::seconds(60), from)) << shell.Log().substr(from);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(Contents(folder + "/big.bin") == old);
}

// With a stand-in for a file system without unnamed files (no vfat can be mounted
// here), the body lands in a named part file, which the kill leaves; the shell's
// next start removes it without a look from the page.
TEST_F(DownloadKillProcessTest, WithoutUnnamedFilesTheKilledDownloadsPartFileIsSweptAtTheNextStart)
{
    struct Unset {
        ~Unset() { unsetenv("TRELINTEST_NO_UNNAMED_FILES"); }
    } unset;
    ASSERT_EQ(setenv("TRELINTEST_NO_UNNAMED_FILES", "1", 1), 0);
    StartAndKillWhileTheBodyLands();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "big.bin");
    EXPECT_EQ(names[1].rfind("big.bin.download-", 0), 0u) << names[1];
    EXPECT_GE(std::filesystem::file_size(folder + "/" + names[1]), kLanded);
    EXPECT_TRUE(Contents(folder + "/big.bin") == old);

    const std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("part files of ended downloads removed: 1", std::chrono::seconds(60), from))
        << shell.Log().substr(from);
    ASSERT_TRUE(shell.WaitForLog("download ended", std::chrono::seconds(60), from)) << shell.Log().substr(from);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(Contents(folder + "/big.bin") == old);
}

// A part file a killed download left (planted, as a storage card keeps it) goes
// as the shell starts on a page that downloads nothing; one that a live download
// of another process holds (the test's own, made by the downloads' writer) stays,
// and that download still puts its file in place.
TEST(PartFileSweepProcessTest, TheStartRemovesAbandonedPartFilesAndKeepsALiveDownloads)
{
    struct Restore {
        ~Restore()
        {
            unsetenv("TRELINTEST_NO_UNNAMED_FILES");
            platform::fs::SetDeviceRoot("");
        }
    } restore;
    shelltest::ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", u"trace('home page loaded')\n");
    const std::string folder = shell.DevicePath("net");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/big.bin.download-a1b2c3", std::ios::binary) << std::string(std::size_t(1) << 20, 'p');

    ASSERT_EQ(setenv("TRELINTEST_NO_UNNAMED_FILES", "1", 1), 0);
    platform::fs::SetDeviceRoot(shell.DevicePath(""));
    platform::fs::UnnamedReplacementFile live;
    ASSERT_TRUE(live.Create(u"\\net\\small.bin"));
    ASSERT_FALSE(live.IsUnnamed());
    ASSERT_TRUE(live.Write("body", 4));
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    const std::string held = names[1];
    ASSERT_EQ(held.rfind("small.bin.download-", 0), 0u) << held;

    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("home page loaded", std::chrono::seconds(60))) << shell.Log();
    ASSERT_TRUE(shell.WaitForLog("part files of ended downloads removed: 1", std::chrono::seconds(60))) << shell.Log();
    EXPECT_EQ(Names(folder), std::vector<std::string>{held});
    EXPECT_EQ(shell.CountInLog("HttpDownloadCallback"), 0u);

    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"small.bin"});
    EXPECT_EQ(Contents(folder + "/small.bin"), "body");
}

} // namespace
