// The power-notification queue and the backlight's device state, driven from this
// process and from `trelin-device backlight` in another.
#include "platform/power/DevicePower.h"
#include "platform/power/PowerQueue.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the command
// inherits the test's environment.
extern char **environ;

namespace power = platform::power;

namespace {

// Used both as the queue's record size and as the read buffer's. After the 12 bytes that
// ReadRecord counts ahead of the name, it leaves 264 bytes, or 132 UTF-16 units.
constexpr uint32_t kRecordSize = 276;

// Runs the device program and waits for it to end, so its effects are in place on return. Gives
// its exit code, or -1 if it could not be started or was ended by a signal.
int RunDeviceCommand(const std::vector<std::string> &arguments)
{
    std::vector<std::string> args = {TRELIN_DEVICE_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers reach into the strings of args, which must not change from here until the
    // program has been started.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    // The argument list has no length of its own; posix_spawn finds its end by this null.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Record {
    uint32_t message = 0;
    uint32_t flags = 0;
    std::u16string name;
};

// Waits up to timeoutMs for one notification and copies it out of the local buffer. False means
// that no message came, or that the bytes read do not match the length the record states.
bool ReadRecord(power::PowerQueue &queue, Record &out, uint32_t timeoutMs)
{
    uint8_t buffer[kRecordSize];
    uint32_t read = 0;
    if (queue.Read(buffer, sizeof buffer, read, timeoutMs) != power::PowerQueue::ReadStatus::Message)
        return false;
    const auto *record = reinterpret_cast<const power::PowerBroadcast *>(buffer);
    out.message = record->message;
    out.flags = record->flags;
    // The length is in bytes and the name in two-byte units. For u"on" with its terminator it is
    // 6, giving 3 units; the terminator is then dropped so that tests can compare plain names.
    out.name.assign(record->systemPowerState, record->length / 2);
    if (!out.name.empty() && out.name.back() == u'\0')
        out.name.pop_back();
    return read == 12 + record->length;
}

class PowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lit before the queue is opened, so this change is not waiting in it, and a test's first
        // switch to off is a real change.
        ASSERT_TRUE(power::SetBacklight(true));
        queue = power::PowerQueue::Open(kRecordSize);
        ASSERT_NE(queue, nullptr);
    }
    std::unique_ptr<power::PowerQueue> queue;
};

TEST_F(PowerTest, BacklightChangesReachTheQueueAsTransitions)
{
    uint32_t read = 0;
    uint8_t buffer[kRecordSize];
    // A time-out of 0 only looks and does not wait: the queue must start empty.
    EXPECT_EQ(queue->Read(buffer, sizeof buffer, read, 0), power::PowerQueue::ReadStatus::Timeout);

    ASSERT_TRUE(power::SetBacklight(false));
    Record record;
    ASSERT_TRUE(ReadRecord(*queue, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.message, power::PBT_TRANSITION);
    EXPECT_EQ(record.flags, power::POWER_STATE_IDLE);
    power::DevicePowerState state = power::D0;
    ASSERT_TRUE(power::GetDevicePower(u"BKL1:", state));
    EXPECT_EQ(state, power::D4);
    EXPECT_FALSE(power::IsBacklightOn());

    ASSERT_TRUE(power::SetBacklight(false));
    EXPECT_EQ(queue->Read(buffer, sizeof buffer, read, 0), power::PowerQueue::ReadStatus::Timeout)
        << "no change, no notification";

    // From D4 to D1 turns the light on again and so is announced. The lower-case name shows that
    // device names match whatever their case.
    ASSERT_TRUE(power::SetDevicePower(u"bkl1:", power::D1));
    ASSERT_TRUE(ReadRecord(*queue, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.flags, power::POWER_STATE_ON);
    EXPECT_EQ(record.name, u"on");
    EXPECT_TRUE(power::IsBacklightOn()) << "D1 still lights the screen";
}

TEST_F(PowerTest, TrelinDeviceDrivesTheBacklightFromAnotherProcess)
{
    ASSERT_EQ(RunDeviceCommand({"backlight", "off"}), 0);
    Record record;
    ASSERT_TRUE(ReadRecord(*queue, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.message, power::PBT_TRANSITION);
    EXPECT_FALSE(power::IsBacklightOn());

    ASSERT_EQ(RunDeviceCommand({"backlight", "on"}), 0);
    ASSERT_TRUE(ReadRecord(*queue, record, power::PowerQueue::kInfinite));
    EXPECT_TRUE(power::IsBacklightOn());

    // An unknown word and a surplus argument both end in exit code 1 and must leave the light as
    // it was, which the last check confirms.
    EXPECT_EQ(RunDeviceCommand({"backlight", "dim"}), 1);
    EXPECT_EQ(RunDeviceCommand({"backlight", "on", "off"}), 1);
    EXPECT_TRUE(power::IsBacklightOn());
}

TEST_F(PowerTest, EveryOpenQueueHearsAndTheMaskFilters)
{
    auto second = power::PowerQueue::Open(kRecordSize);
    auto resumesOnly = power::PowerQueue::Open(kRecordSize, power::PBT_RESUME);
    // All three queues are open before anything is posted, so each has the chance to hear both
    // notifications.
    ASSERT_TRUE(second && resumesOnly);
    ASSERT_TRUE(power::PostPowerNotification(power::PBT_TRANSITION, power::POWER_STATE_ON, u"on"));
    ASSERT_TRUE(power::PostPowerNotification(power::PBT_RESUME, 0, u""));
    Record record;
    ASSERT_TRUE(ReadRecord(*queue, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.message, power::PBT_TRANSITION);
    ASSERT_TRUE(ReadRecord(*second, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.message, power::PBT_TRANSITION);
    // The transition was posted first, yet the first record here is the resume: the mask kept the
    // other one out of this queue.
    ASSERT_TRUE(ReadRecord(*resumesOnly, record, power::PowerQueue::kInfinite));
    EXPECT_EQ(record.message, power::PBT_RESUME);
}

TEST_F(PowerTest, ARecordLargerThanTheBufferFails)
{
    ASSERT_TRUE(power::PostPowerNotification(power::PBT_TRANSITION, 0, u"a rather long state name"));
    // The name alone takes 24 units, or 48 bytes, so the record cannot fit in 16. The read fails
    // but still reports the 16 bytes it filled.
    uint8_t small[16];
    uint32_t read = 0;
    EXPECT_EQ(queue->Read(small, sizeof small, read, power::PowerQueue::kInfinite), power::PowerQueue::ReadStatus::Failed);
    EXPECT_EQ(read, sizeof small);
    EXPECT_FALSE(power::PostPowerNotification(power::PBT_TRANSITION, 0, std::u16string(100, u'x')));
    // 5 is outside the device states, and an empty name stands for no device. Both are refused.
    EXPECT_FALSE(power::SetDevicePower(u"BKL1:", static_cast<power::DevicePowerState>(5)));
    EXPECT_FALSE(power::SetDevicePower(u"", power::D0));
}

} // namespace
