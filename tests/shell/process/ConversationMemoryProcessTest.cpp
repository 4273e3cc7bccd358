// A conversation left open through a long day: the text messages that arrive join
// it and are marked read, and the shell holds little more for each of them, even
// when the message store around the conversation is large. The figure is the
// shell's own anonymous memory, read once the shell has come to rest.
#include "tests/shell/process/CheckedShell.h"
#include "tests/shell/process/HexText.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

// Named: the unity build puts several test files into one translation unit.
namespace conversationmemorytest {

using shelltest::CheckedShell;
using shelltest::Hex;

// Another conversation of that many messages fills the store around Ana's.
constexpr int kStoreMessages = 5000;
constexpr int kWarmUp = 2;
constexpr int kArrivals = 40;
// An arriving message holds its row of the conversation, a few hundred bytes; the
// bound leaves room for the allocator's rounding.
[[maybe_unused]] constexpr long kBoundKiBPerMessage = 16;

const std::string kName = "Moreira, Ana";
const std::string kAddress = "+351 912 345 678";
// Ana's conversation as the bundled store holds it.
constexpr int kSeeded = 20;

void AddBusyConversation(const std::string &seedFile)
{
    std::ofstream seed(seedFile, std::ios::app);
    for (int i = 0; i < kStoreMessages; ++i) {
        const std::string text = "Busy message number " + std::to_string(i);
        char when[32];
        std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + (i / 28 / 24 / 60) % 11,
                      1 + (i / 24 / 60) % 28, (i / 60) % 24, i % 60);
        if (i % 2 == 0)
            seed << "message\tSMS\tinbox\tIPM.SMStext\tBusy, Bob\t+1 555 0100\t" << text << '\t' << when
                 << "\t1\t+15550000\tplain:" << text << '\n';
        else
            seed << "message\tSMS\tsent\tIPM.SMStext\tMe\t+15550000\t" << text << '\t' << when
                 << "\t1\t+1 555 0100\tplain:" << text << '\n';
    }
}

// The shell's anonymous memory in KiB; -1 when it cannot be read.
long AnonymousKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Anonymous:", 0) == 0)
            return std::stol(line.substr(10));
    return -1;
}

// The figure once the shell is at rest: the page trims its heap when it comes to
// rest, after which the figure stays. Read until it holds over a few readings.
long RestingAnonymousKiB(pid_t pid)
{
    long last = AnonymousKiB(pid);
    int same = 0;
    for (int reading = 0; reading < 200 && same < 4; ++reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = AnonymousKiB(pid);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

class ConversationMemoryProcessTest : public ::testing::Test {
protected:
    // One message from Ana, shown in the open conversation.
    ::testing::AssertionResult Arrives(int number)
    {
        const std::string text = "Message " + std::to_string(number) + " of a long day";
        const std::size_t from = shell.LogSize();
        if (shell.RunDevice({"sms", "receive", kAddress, text}) != 0)
            return ::testing::AssertionFailure() << "the SMS did not arrive: " << shell.InstanceLog();
        return shell.Logs("conversation: " + std::to_string(kSeeded + number) + " messages, newest " + text, from,
                          std::chrono::seconds(60));
    }

    CheckedShell shell;
};

TEST_F(ConversationMemoryProcessTest, AnOpenConversationHoldsLittleForEachArrivingMessage)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    AddBusyConversation(shell.DevicePath("messages.txt"));
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));

    const std::size_t from = shell.LogSize();
    const std::string page = "Trelin://conversation.page?address=" + Hex(kAddress) + "&name=" + Hex(kName);
    ASSERT_EQ(shell.RunInstance({"--switchtopage", page}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("conversation: " + std::to_string(kSeeded) + " messages", from));
    ASSERT_TRUE(shell.Shown("Trelin://conversation.page", from));
    // Warm: the first arrivals draw rows and glyphs the page had not drawn yet.
    for (int i = 1; i <= kWarmUp; ++i)
        ASSERT_TRUE(Arrives(i));
    const long warm = RestingAnonymousKiB(shell.Pid());
    ASSERT_GT(warm, 0);

    // The largest growth seen along the way: what the shell gives back later was
    // held meanwhile.
    long most = 0;
    for (int i = kWarmUp + 1; i <= kWarmUp + kArrivals; ++i) {
        ASSERT_TRUE(Arrives(i));
        if ((i - kWarmUp) % 10 == 0)
            most = std::max(most, RestingAnonymousKiB(shell.Pid()) - warm);
    }
    RecordProperty("growth_kib", int(most));
#ifndef TRELIN_TEST_SANITIZER_HEAP
    // The sanitizer's heap keeps every freed block aside for a while (hundreds of
    // megabytes), so there the figure is its quarantine's, not the shell's.
    EXPECT_LE(most, kBoundKiBPerMessage * kArrivals)
        << "the shell grew by " << most << " KiB over " << kArrivals << " messages (" << most / kArrivals
        << " KiB each) from " << warm << " KiB";
#endif
    // Each message that arrived while the conversation was shown was marked read.
    std::size_t marked = 0;
    const std::string log = shell.Log();
    for (std::size_t at = log.find("conversation: marked ", from); at != std::string::npos;
         at = log.find("conversation: marked ", at + 1))
        ++marked;
    EXPECT_GE(marked, std::size_t(kWarmUp + kArrivals)) << "arrivals left unread";
    EXPECT_TRUE(shell.Running());
}

} // namespace conversationmemorytest
