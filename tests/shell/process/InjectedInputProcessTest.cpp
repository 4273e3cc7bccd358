// Input injected into the running shell through its window socket, as any program of
// the user can: values no pointer or wheel reports are refused with a note in the
// log, and the shell goes on answering, acting on the valid input that follows.
#include "platform/window/WireMessage.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

using platform::window::WireMessage;
using shelltest::ShellProcess;

namespace {

// The desktop input kinds, as the socket numbers them.
enum Kind : uint32_t { RightDown = 3, RightUp = 4, Wheel = 5 };

struct Injected {
    Kind kind;
    int32_t x, y, wheel;
};

class InjectedInputProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
        const std::string path = shell.Base() + "/run/windows/" + std::to_string(shell.Pid()) + ".sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << path;
    }
    void TearDown() override
    {
        if (fd >= 0)
            close(fd);
    }

    // The shell's answer: 1 taken, 0 refused, -1 no answer in time.
    int Inject(const Injected &input)
    {
        WireMessage request(WireMessage::Inject);
        request.PutU32(input.kind);
        request.PutU32(static_cast<uint32_t>(input.x));
        request.PutU32(static_cast<uint32_t>(input.y));
        request.PutU32(static_cast<uint32_t>(input.wheel));
        request.PutU64(0);
        request.PutU32(0);
        request.PutText(u"");
        WireMessage reply;
        uint8_t taken = 0;
        if (!request.Write(fd) || !reply.Read(fd, 10000) || reply.GetKind() != WireMessage::Reply || !reply.GetU8(taken))
            return -1;
        return taken;
    }

    ShellProcess shell;
    int fd = -1;
};

TEST_F(InjectedInputProcessTest, OutOfRangeInputIsRefusedAndTheShellGoesOn)
{
    // The home page's hardware mode slides the strip a notch a turn of the wheel.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(Inject({Wheel, 240, 300, 1}), 1);
    ASSERT_TRUE(shell.WaitForLog("navigator - Slide Up", std::chrono::seconds(30), from)) << shell.Log().substr(from);

    const Injected hostile[] = {
        {Wheel, 240, 300, INT_MIN},   // has no positive twin
        {Wheel, 240, 300, INT_MAX},
        {Wheel, 240, 300, 40000},
        {RightDown, INT_MIN, INT_MIN, 0}, // a drag whose length overflows
        {RightUp, INT_MAX, INT_MAX, 0},
        {RightDown, 240, -40000, 0},
    };
    for (const Injected &input : hostile) {
        from = shell.LogSize();
        EXPECT_EQ(Inject(input), 0) << "kind " << input.kind << " at " << input.x << "," << input.y << " wheel "
                                    << input.wheel;
        EXPECT_TRUE(shell.WaitForLog("injected input refused", std::chrono::seconds(10), from))
            << "kind " << input.kind << ": " << shell.Log().substr(from);
    }

    // Still answering: the next turn of the wheel slides the strip again.
    from = shell.LogSize();
    ASSERT_EQ(Inject({Wheel, 240, 300, -1}), 1);
    EXPECT_TRUE(shell.WaitForLog("navigator - Slide Down", std::chrono::seconds(30), from))
        << shell.Log().substr(from);
    EXPECT_TRUE(shell.Running());
    ASSERT_EQ(shell.RunInstance({"--close"}), 0) << shell.InstanceLog();
    EXPECT_EQ(shell.Wait(), 0) << shell.Log();
}

} // namespace
