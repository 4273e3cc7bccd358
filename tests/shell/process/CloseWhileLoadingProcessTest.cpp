// Closing the shell from a second instance is taken at once, whatever the shell is
// loading: a conversation of 100,000 messages is still coming in, a slice at a
// time, when the close arrives, and the shell ends without waiting for the rest.
#include "tests/shell/process/CheckedShell.h"
#include "tests/shell/process/HexText.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace closewhileloadingtest {

constexpr int kMessages = 100000;
// The sanitizer build's shell scans its heap for leaks as it ends: 0.8 s from
// --close to its end quiet on two cores, several times that under the suite's load.
#ifdef TRELIN_TEST_SANITIZER_HEAP
constexpr std::chrono::seconds kClosed{8};
#else
constexpr std::chrono::seconds kClosed{3};
#endif
const std::string kName = "Loaded, Lena";
const std::string kAddress = "+44 7700 900123";

// One conversation of that many text messages, half of them received, half sent,
// added to the store's first contents.
void AddConversation(const std::string &seedFile)
{
    std::ofstream seed(seedFile, std::ios::app);
    for (int i = 0; i < kMessages; ++i) {
        const std::string text = "Message number " + std::to_string(i);
        char when[32];
        std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + (i / 28 / 24 / 60) % 12,
                      1 + (i / 24 / 60) % 28, (i / 60) % 24, i % 60);
        if (i % 2 == 0)
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << kName << '\t' << kAddress << '\t' << text << '\t' << when
                 << "\t1\t+15550000\tplain:" << text << '\n';
        else
            seed << "message\tSMS\tsent\tIPM.SMStext\tMe\t+15550000\t" << text << '\t' << when << "\t1\t" << kAddress
                 << "\tplain:" << text << '\n';
    }
}

TEST(CloseWhileLoadingProcessTest, CloseIsTakenWhileALongConversationLoads)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    AddConversation(shell.DevicePath("messages.txt"));
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));

    std::size_t from = shell.LogSize();
    const std::string page =
        "Trelin://conversation.page?address=" + shelltest::Hex(kAddress) + "&name=" + shelltest::Hex(kName);
    ASSERT_EQ(shell.RunInstance({"--switchtopage", page}), 0) << shell.InstanceLog();
    // The page's script has run and asked for the conversation.
    ASSERT_TRUE(shell.Logs("conversation: navigate in from", from));
    const std::string loaded = "conversation: " + std::to_string(kMessages) + " messages";
    ASSERT_EQ(shell.Log().find(loaded, from), std::string::npos) << "the conversation loads a slice at a time";

    from = shell.LogSize();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(shell.RunInstance({"--close"}), 0) << shell.InstanceLog();
    EXPECT_EQ(shell.Wait(std::chrono::seconds(60)), 0) << "the shell ends on --close";
    const auto ended = std::chrono::steady_clock::now() - asked;
    RecordProperty("close_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()));
    // The close takes a fraction of a second; the load it must not wait for takes
    // over ten (several times that in the sanitizer build).
    EXPECT_LT(ended, kClosed) << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()
                              << " ms from --close to the shell's end";
    EXPECT_EQ(shell.Log().find(loaded, from), std::string::npos)
        << "the shell waited for the conversation to load before it ended";
}

} // namespace closewhileloadingtest
