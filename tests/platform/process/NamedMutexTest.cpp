// The single-instance lock: held while its holder lives, gone with it however it ends.
#include "platform/process/NamedMutex.h"
#include "platform/fs/RuntimeFolder.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::process::NamedMutex;
using testsupport::PeerProcess;

namespace {

int HoldMutex()
{
    // Starts as true, so "held" is said only when Create has written false.
    bool existed = true;
    auto mutex = NamedMutex::Create(u"Trelin", existed);
    testsupport::PeerSay(!mutex ? "failed" : existed ? "existed" : "held");
    testsupport::PeerHear(); // holds it until told, or killed
    return 0;
}

// Registered during static initialisation, before main.
const bool g_holder = testsupport::PeerRole("mutex", HoldMutex);

TEST(NamedMutexTest, AKilledHolderNeverBlocksTheNextStart)
{
    PeerProcess holder("mutex");
    // Waiting for "held" makes sure the peer has the lock before this process tries for it.
    ASSERT_EQ(holder.ReadLine(), "held");

    bool existed = false;
    // A name held elsewhere still gives an object, not null: existed tells of the other holder,
    // and Owns is false.
    auto second = NamedMutex::Create(u"Trelin", existed);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(second->Owns());
    // Dropped before the kill, so that the peer is the only holder left.
    second.reset();

    holder.Kill(); // SIGKILL: no clean-up of its own runs
    auto next = NamedMutex::Create(u"Trelin", existed);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(next->Owns());
}

TEST(NamedMutexTest, HeldWithinTheProcessUntilReleased)
{
    bool existed = true;
    auto first = NamedMutex::Create(u"InProcess", existed);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(existed);
    auto again = NamedMutex::Create(u"InProcess", existed);
    EXPECT_TRUE(existed);
    auto other = NamedMutex::Create(u"inprocess", existed);
    EXPECT_FALSE(existed) << "names are case-sensitive";

    // Both handles go before the name is tried again, so neither can make it look taken.
    first.reset();
    again.reset();
    auto later = NamedMutex::Create(u"InProcess", existed);
    EXPECT_FALSE(existed);
}

TEST(NamedMutexTest, NamesStayInsideTheRuntimeFolder)
{
    bool existed = true;
    auto mutex = NamedMutex::Create(u"../../escape/\u00e9", existed);
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(existed);
    struct stat info {};
    EXPECT_EQ(stat((platform::fs::RuntimeFolder() + "/mutex/%002E%002E%002F%002E%002E%002Fescape%002F%00E9.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
