// Windows of another process: found by class, sent to with copied data, posted to,
// activated; registered names agree; strangers and hostile frames are refused.
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/Window.h"
#include "tests/support/Narrow.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <string>
#include <thread>

using namespace platform::window;
using testsupport::PeerProcess;

namespace {

using testsupport::Narrow;

// Drives a window that lives in a second process and checks both ends: what the window calls
// return here, and what the peer says it received. The fixture starts a peer, which creates one
// window, says two lines and then serves its message loop. Tests send or post to that window and
// read the peer's report lines, which must be taken in the order they were said. Doubling a number
// doubles as the sign of life: after refused or abandoned traffic, a right answer shows the peer
// still serves.
constexpr UINT kDouble = WM_USER + 1;
constexpr UINT kNote = WM_USER + 2;
constexpr UINT kBlock = WM_USER + 3;
constexpr char16_t kPeerClass[] = u"CrossPeerWindow";

// The peer: one window that reports what reaches it, one line each.
LRESULT PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kDouble:
        return static_cast<LRESULT>(wParam * 2);
    case kNote:
        testsupport::PeerSay("note " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 0;
    // The wait happens inside the window procedure, so the peer's only message loop stands still
    // until the test writes a line. The 7 is then returned to a sender that has already given up.
    case kBlock:
        testsupport::PeerSay("blocked");
        testsupport::PeerHear(); // until the test lets go
        return 7;
    case WM_COPYDATA: {
        const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        // cbData counts bytes and a UTF-16 unit takes two, so 58 bytes make 29 units. The length
        // comes from the record alone; no terminator is looked for.
        const std::u16string text(static_cast<const char16_t *>(copy->lpData), copy->cbData / 2);
        testsupport::PeerSay("copy " + std::to_string(copy->dwData) + " " + std::to_string(copy->cbData) + " " +
                             Narrow(text));
        return static_cast<LRESULT>(copy->cbData);
    }
    case WM_ACTIVATE:
        testsupport::PeerSay("activate " + std::to_string(wParam));
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// The order matters to the fixture: the window exists before "ready" is said, and the "number"
// line comes before it. The loop ends when GetMessage returns zero or less.
int RunWindowPeer()
{
    RegisterClass(kPeerClass, PeerProc);
    const HWND window = CreateWindow(kPeerClass, {.title = u"Peer"});
    if (!window)
        return 1;
    testsupport::PeerSay("number " + std::to_string(RegisterWindowMessage(u"CrossProcessName")));
    testsupport::PeerSay("ready");
    Message message;
    while (GetMessage(message) > 0)
        DispatchMessage(message);
    return 0;
}

// Initialising this variable is what registers the role, outside any test. The name has to match
// the one the fixture passes to PeerProcess.
const bool g_windowPeer = testsupport::PeerRole("window", RunWindowPeer);

// GoogleTest builds a new fixture object for each test, so each has a peer process of its own, and
// a test may block or kill it without touching the next.
class CrossProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(peer.Pid(), 0);
        const std::string number = peer.ReadLine();
        // rfind with position 0 is a prefix check. The prefix is 7 characters long, which is why
        // the number is parsed from index 7.
        ASSERT_EQ(number.rfind("number ", 0), 0u) << number;
        peerNumber = std::stoul(number.substr(7));
        ASSERT_EQ(peer.ReadLine(), "ready");
        // One lookup is enough, without retrying, because the peer created the window before it
        // said "ready".
        window = FindWindow(kPeerClass);
        ASSERT_NE(window, nullptr);
    }

    PeerProcess peer{"window"};
    unsigned long peerNumber = 0;
    HWND window = nullptr;
};

TEST_F(CrossProcessTest, FindsAndSendsToAnotherProcesssWindow)
{
    EXPECT_EQ(FindWindow(kPeerClass, u"Peer"), window);
    EXPECT_EQ(FindWindow(u"crosspeerwindow"), window) << "class names ignore case across processes too";
    EXPECT_EQ(FindWindow(kPeerClass, u"Other title"), nullptr);
    EXPECT_EQ(FindWindow(u"NoSuchClassAnywhere"), nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindowProcessId(window), peer.Pid());
    EXPECT_EQ(GetClassName(window), kPeerClass);

    EXPECT_EQ(SendMessage(window, kDouble, 21, 0), 42);
    LRESULT result = 0;
    // Success and the window's answer come back separately here, so an answer of 0 could be told
    // from a failed send.
    ASSERT_TRUE(SendMessageTimeout(window, kDouble, 50, 0, 5000, &result));
    EXPECT_EQ(result, 100);

    // A post brings back no answer, so the peer's line is the proof of delivery. The -9 shows that
    // the sign of lParam survives the crossing.
    EXPECT_TRUE(PostMessage(window, kNote, 7, -9));
    EXPECT_EQ(peer.ReadLine(), "note 7 -9");
}

TEST_F(CrossProcessTest, CopyDataCarriesUtf16TextWithoutTerminator)
{
    const std::u16string text = u" --switchtopage Trelin://Home";
    COPYDATASTRUCT copy{1, static_cast<uint32_t>(text.size() * 2), text.data()};
    EXPECT_EQ(SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), LRESULT(text.size() * 2));
    EXPECT_EQ(peer.ReadLine(), "copy 1 58 " + Narrow(text));

    COPYDATASTRUCT empty{1, 0, nullptr};
    // An answer of 0 is also what a send to a dead window gives, so only the peer's line below
    // proves that the empty record arrived.
    EXPECT_EQ(SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
    EXPECT_EQ(peer.ReadLine(), "copy 1 0 ");

    EXPECT_FALSE(PostMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)))
        << "copied data cannot wait in a queue";
    EXPECT_FALSE(SendMessageTimeout(window, WM_COPYDATA, 0, 0, 1000, nullptr)) << "no record, nothing to copy";
}

TEST_F(CrossProcessTest, MessagesThatCarryPointersAreRefused)
{
    LRESULT result = 0;
    EXPECT_FALSE(SendMessageTimeout(window, 1088, 40000, 0x1234, 1000, &result));
    EXPECT_FALSE(SendMessageTimeout(window, WM_CREATE, 0, 0x1234, 1000, &result));
    EXPECT_EQ(SendMessage(window, kDouble, 1, 0), 2) << "the peer is unharmed";
}

TEST_F(CrossProcessTest, ASendGivesUpAfterItsTimeout)
{
    LRESULT result = 0;
    // The message does reach the peer, as its "blocked" line shows; only the answer fails to come
    // within 200 milliseconds.
    EXPECT_FALSE(SendMessageTimeout(window, kBlock, 0, 0, 200, &result));
    EXPECT_EQ(peer.ReadLine(), "blocked");
    // Without this line the peer would stay in its wait and could not serve the next send. That
    // send must yield 8, not the late 7 of the abandoned one.
    peer.WriteLine("go");
    EXPECT_EQ(SendMessage(window, kDouble, 4, 0), 8);
}

TEST_F(CrossProcessTest, RegisteredNamesHaveOneNumberInEveryProcess)
{
    EXPECT_EQ(RegisterWindowMessage(u"CrossProcessName"), peerNumber);
    EXPECT_EQ(RegisterWindowMessage(u"crossprocessname"), peerNumber);
    const UINT other = RegisterWindowMessage(u"CrossProcessOtherName");
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, peerNumber);
}

TEST_F(CrossProcessTest, ForegroundMovesBetweenProcesses)
{
    // Static, because a lambda used as a window procedure cannot capture locals. It outlives the
    // test, so it is cleared first in case the test is repeated in one run.
    static std::vector<WPARAM> activations;
    activations.clear();
    RegisterClass(u"CrossLocalWindow", [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_ACTIVATE)
            activations.push_back(wp);
        return DefWindowProc(w, m, wp, lp);
    });
    const HWND local = CreateWindow(u"CrossLocalWindow", {.title = u"Local"});
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(SetForegroundWindow(local));
    EXPECT_EQ(GetForegroundWindow(), local);
    EXPECT_EQ(GetActiveWindow(), local);

    ASSERT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(peer.ReadLine(), "activate 1");
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetActiveWindow(), local) << "the last of ours that was active";
    Message message;
    // Handles what is waiting for the local window before the record is compared: exactly one gain
    // and one loss, in that order.
    while (PeekMessage(message, local, 0, 0, PM_REMOVE))
        DispatchMessage(message);
    EXPECT_EQ(activations, (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE}));

    EXPECT_TRUE(ShowWindow(window, SW_HIDE)) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(peer.ReadLine(), "activate 0");
    // Hiding the foreground window does not hand the foreground back to the local window, though
    // that still exists.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    DestroyWindow(local);
    UnregisterClass(u"CrossLocalWindow");
}

TEST_F(CrossProcessTest, AKilledPeerLeavesNothingBehind)
{
    peer.Kill();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindow(kPeerClass), nullptr);
    // A living peer would answer 2.
    EXPECT_EQ(SendMessage(window, kDouble, 1, 0), 0);
    EXPECT_FALSE(PostMessage(window, kNote, 0, 0));
}

// A raw connection to the peer's socket, as a hostile program of the same user
// would make it.
int ConnectRaw(int pid)
{
    const std::string path = platform::fs::RuntimePath("windows/" + std::to_string(pid) + ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed structure supplies the
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(CrossProcessTest, HostileFramesAreRefusedAndThePeerStaysUp)
{
    // Each frame is a run of 32-bit words: a kind, the body's length in bytes, then the body. The
    // last one announces 64 bytes but brings six words, 24 bytes.
    const std::vector<std::vector<uint32_t>> frames = {
        {2, 0xFFFFFFF0u},          // a body far over the limit
        {2, 4, 0x11223344},        // a send cut short
        {1, 8, 0xFFFFFFFF, 0},     // a find whose text length runs past the end
        {99, 0},                   // an unknown kind
        {2, 64, 1, 2, 3, 4, 5, 6}, // a body that never comes in full
    };
    for (const auto &frame : frames) {
        const int fd = ConnectRaw(peer.Pid());
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a connection the peer has already closed into an error return instead
        // of a SIGPIPE that would end the test program.
        ASSERT_EQ(send(fd, frame.data(), frame.size() * 4, MSG_NOSIGNAL), static_cast<ssize_t>(frame.size() * 4));
        // Ends the sending half only. The peer sees end of file instead of waiting for the rest of
        // a short body, while its reply can still be read.
        shutdown(fd, SHUT_WR);
        char reply[64];
        // Reads until the peer closes or the connection fails, so the peer is done with one frame
        // before the next is sent.
        while (recv(fd, reply, sizeof reply, 0) > 0) {
        }
        close(fd);
    }
    EXPECT_EQ(SendMessage(window, kDouble, 5, 0), 10);
}

TEST_F(CrossProcessTest, PeersOfAnotherUserAreRefused)
{
    // Only root can become another user. CI runs as root and sets TRELIN_REQUIRE_ROOT_TESTS,
    // so there the check cannot pass by skipping.
    if (getuid() != 0) {
        const char *required = std::getenv("TRELIN_REQUIRE_ROOT_TESTS");
        if (required && std::string(required) == "1")
            FAIL() << "TRELIN_REQUIRE_ROOT_TESTS is set but the tests do not run as root";
        GTEST_SKIP() << "needs to become another user: run as root, as CI does";
    }
    // The folder keeps strangers out already; open the way to the socket so that
    // the peer's own credential check is what refuses.
    const std::string path = platform::fs::RuntimePath("windows/" + std::to_string(peer.Pid()) + ".sock");
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    // Others may pass through the folder but not list it; connecting also needs write permission
    // on the socket itself, given above.
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        char answer = 'x';
        // The folder is entered while still root, so the later connect by bare name does not
        // depend on the parent folders' permissions. The group changes before the user, since
        // after setuid the process may no longer change it.
        if (chdir(folder.c_str()) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = path.substr(path.rfind('/') + 1);
            std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            answer = 'c'; // could not connect at all
            if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                const uint32_t find[] = {1, 9, 2, 'X', 0, 0};
                char reply[16];
                // Any byte back counts as answered; a failed send or a connection closed without a
                // byte counts as refused.
                answer = send(fd, find, sizeof find, MSG_NOSIGNAL) > 0 && recv(fd, reply, sizeof reply, 0) > 0 ? 'a' : 'r';
            }
        }
        if (write(pipeFds[1], &answer, 1) != 1)
            _exit(2);
        // _exit leaves without running the exit handlers and static destructors copied from the
        // test program by fork.
        _exit(0);
    }
    // With the parent's writing end closed, a child that dies without writing makes the read
    // return 0 instead of waiting forever.
    close(pipeFds[1]);
    char answer = 0;
    const ssize_t got = read(pipeFds[0], &answer, 1);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    chmod(folder.c_str(), 0700); // before anything else reaches for the folder
    // Checked only after the clean-up, because a failing ASSERT returns from the test at once.
    ASSERT_EQ(got, 1);
    EXPECT_EQ(answer, 'r') << "connected and refused (a: answered, c: no connection, x: could not become the user)";
    EXPECT_EQ(SendMessage(window, kDouble, 3, 0), 6);
}

} // namespace
