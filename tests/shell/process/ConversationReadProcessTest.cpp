// A long conversation is marked read without holding the shell: once its thousands
// of messages are in, the page marks the unread ones read in the store, and the
// shell takes a forward (and keys, and --close) at once while the marks land.
// Every message ends up read in the device's store, written by a thread other
// than the UI thread, and stays so when the conversation is opened again.
#include "tests/shell/process/CheckedShell.h"
#include "tests/shell/process/HexText.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// Named: the unity build puts several test files into one translation unit.
namespace conversationreadtest {

constexpr int kMessages = 10000;
const std::string kName = "Reader, Rosa";
const std::string kAddress = "+44 7700 900456";
// A forward is taken within this even in the sanitizer build on two cores; marking
// one message at a time held it for over ten seconds at this size.
// The sanitizer build's shell also scans its whole heap for leaks as it ends, which
// with the conversation's rows in it takes most of its close on a busy machine (0.3
// of 0.6 s quiet on two cores, four times that under the suite's load); the normal
// build keeps the close to the forward's bound.
#ifdef TRELIN_TEST_SANITIZER_HEAP
constexpr std::chrono::seconds kTaken{4};
constexpr std::chrono::seconds kClosed{10};
#else
constexpr std::chrono::seconds kTaken{2};
constexpr std::chrono::seconds kClosed{2};
#endif

// A conversation of that many text messages, half received and unread, half sent.
void AddConversation(const std::string &seedFile)
{
    std::ofstream seed(seedFile, std::ios::app);
    for (int i = 0; i < kMessages; ++i) {
        const std::string text = "Unread number " + std::to_string(i);
        char when[32];
        std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + (i / 28 / 24 / 60) % 12,
                      1 + (i / 24 / 60) % 28, (i / 60) % 24, i % 60);
        if (i % 2 == 0)
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << kName << '\t' << kAddress << '\t' << text << '\t' << when
                 << "\t0\t+15550000\tplain:" << text << '\n';
        else
            seed << "message\tSMS\tsent\tIPM.SMStext\tMe\t+15550000\t" << text << '\t' << when << "\t1\t" << kAddress
                 << "\tplain:" << text << '\n';
    }
}

// The conversation's unread messages as the device's store holds them; -1 when
// the store cannot be read.
int UnreadFrom(const std::string &storeFile)
{
    sqlite3 *db = nullptr;
    int unread = -1;
    if (sqlite3_open_v2(storeFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM messages WHERE sender_address = ? AND (flags & 1) = 0", -1,
                               &count, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(count, 1, kAddress.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(count) == SQLITE_ROW)
                unread = sqlite3_column_int(count, 0);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return unread;
}

// The thread that wrote the conversation's marks, as the marker's trace of the
// write names it (its system id); -1 when no such write was traced.
long MarkingThread(const std::string &log, std::size_t from)
{
    const std::string written = std::to_string(kMessages / 2) + " messages marked read (thread ";
    const std::size_t at = log.find(written, from);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + written.size(), nullptr, 10);
}

bool AllRead(const std::string &storeFile, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (UnreadFrom(storeFile) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(ConversationReadProcessTest, TheShellAnswersWhileALongConversationIsMarkedRead)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    AddConversation(shell.DevicePath("messages.txt"));
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));
    const std::string store = shell.DevicePath("messages.db");
    ASSERT_EQ(UnreadFrom(store), kMessages / 2);

    const std::size_t opening = shell.LogSize();
    std::size_t from = opening;
    const std::string page =
        "Trelin://conversation.page?address=" + shelltest::Hex(kAddress) + "&name=" + shelltest::Hex(kName);
    ASSERT_EQ(shell.RunInstance({"--switchtopage", page}), 0) << shell.InstanceLog();
    // Written as the whole conversation is placed, right before the page marks it.
    const std::string loaded = "conversation: " + std::to_string(kMessages) + " messages";
    ASSERT_TRUE(shell.Logs(loaded, from, std::chrono::seconds(120)));

    // A person goes home while the marks land: the forward is taken at once.
    from = shell.LogSize();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0) << shell.InstanceLog();
    const auto taken = std::chrono::steady_clock::now() - asked;
    RecordProperty("forward_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()));
    EXPECT_LT(taken, kTaken) << std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()
                             << " ms for a forward while the conversation was marked read";
    EXPECT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(AllRead(store, std::chrono::seconds(60))) << UnreadFrom(store) << " messages left unread";
    // However quick the write, the UI thread (the shell's main thread) never makes it.
    EXPECT_TRUE(shell.Logs(std::to_string(kMessages / 2) + " messages marked read (thread ", opening));
    const long marking = MarkingThread(shell.Log(), opening);
    EXPECT_GT(marking, 0) << "no write of the marks traced";
    EXPECT_NE(marking, long(shell.Pid())) << "the UI thread wrote the marks";
    RecordProperty(
        "all_read_ms",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count()));

    // Back in the conversation: all of it is there, nothing left to mark.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", page}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs(loaded, from, std::chrono::seconds(120)));
    EXPECT_EQ(UnreadFrom(store), 0);

    // And the shell closes at once.
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_EQ(shell.RunInstance({"--close"}), 0) << shell.InstanceLog();
    EXPECT_EQ(shell.Wait(std::chrono::seconds(30)), 0);
    const auto closed = std::chrono::steady_clock::now() - closing;
    RecordProperty("close_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(closed).count()));
    EXPECT_LT(closed, kClosed);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace conversationreadtest
