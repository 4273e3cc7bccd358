// Messages made to arrive from outside the shell, by another process.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/text/Utf.h"
#include "services/messaging/MailDatabase.h"
#include "tests/services/messaging/MailTestStore.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/Narrow.h"
#include "tests/support/TempDeviceRoot.h"

namespace {

using namespace Trelin::database;
using mailtest::HeldTimers;

using testsupport::Utf8;

std::uint32_t UnreadSms()
{
    std::uint32_t count = 0;
    platform::registry::Registry::Process()->GetDWORD(platform::registry::HKEY_CURRENT_USER,
                                                      u"System\\State\\Messages\\SMS\\Unread", u"Count", count);
    return count;
}

class DeviceMessagesTest : public mailtest::MailStoreTest {};

TEST_F(DeviceMessagesTest, AnSmsFromAnotherProcessJoinsTheListAndTheUnreadCount)
{
    MailDatabase db(u"SMS", log);
    MailSortBy sort;
    sort.SORTBY(u"DeliveryTime", Descending);
    auto result = db.SelectMail(nullptr, &sort);
    ASSERT_EQ(result->GetCount(), 0);
    const std::uint32_t before = UnreadSms();

    ASSERT_EQ(RunDeviceTool(root.Path(), {"sms", "receive", "+15551234", "Lunch at one?"}), 0);
    ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; })) << "the store's change reaches this process";
    HeldTimers::Tick();
    ASSERT_TRUE(ui.RunUntil([&] { return result->GetCount() == 1; }));
    MailMessage *sms = result->GetMessage(0);
    EXPECT_EQ(Utf8(sms->GetSubject()), "Lunch at one?");
    EXPECT_EQ(Utf8(sms->GetBody()), "Lunch at one?");
    EXPECT_EQ(Utf8(sms->GetSenderAddress()), "+15551234");
    EXPECT_EQ(sms->GetMessageType(), SMS);
    EXPECT_TRUE(sms->GetUnread());
    EXPECT_EQ(UnreadSms(), before + 1);

    sms->SetUnread(false);
    ASSERT_TRUE(ui.RunUntil([&] { return !result->GetMessage(0)->GetUnread(); }));
    EXPECT_EQ(UnreadSms(), before);
}

TEST_F(DeviceMessagesTest, MailArrivesAtOnceOrAtTheNextSync)
{
    const std::string eml = root.Path() + "/arriving.eml";
    std::ofstream(eml, std::ios::binary) << "From: \"Bob B.\" <bob@example.org>\r\nSubject: Report\r\n"
                                            "Content-Type: text/plain\r\n\r\nThe numbers.\r\n";
    MailDatabase db(u"Mail", log);
    auto result = db.SelectMail(nullptr, nullptr);

    ASSERT_EQ(RunDeviceTool(root.Path(), {"mail", "queue", eml}), 0);
    ASSERT_EQ(RunDeviceTool(root.Path(), {"mail", "receive", eml}), 0);
    ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; }));
    HeldTimers::Tick();
    ASSERT_TRUE(ui.RunUntil([&] { return result->GetCount() == 1; }));
    EXPECT_EQ(Utf8(result->GetMessage(0)->GetSender()), "Bob B.");
    EXPECT_EQ(Utf8(result->GetMessage(0)->GetSenderAddress()), "bob@example.org");
    EXPECT_EQ(Utf8(result->GetMessage(0)->GetBody()), "The numbers.\r\n");

    db.Synchronize();
    ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; })) << "the queued mail arrives with the sync";
    HeldTimers::Tick();
    ASSERT_TRUE(ui.RunUntil([&] { return result->GetCount() == 2; }));
    EXPECT_EQ(platform::pim::ReadStoreEvents().back().kind, "sync");
    EXPECT_EQ(platform::pim::ReadStoreEvents().back().detail, "Mail 9");

    EXPECT_NE(RunDeviceTool(root.Path(), {"mail", "receive", root.Path() + "/missing.eml"}), 0);
    std::ofstream(root.Path() + "/headers.eml", std::ios::binary) << "From: x\r\nSubject: no body line";
    EXPECT_NE(RunDeviceTool(root.Path(), {"mail", "receive", root.Path() + "/headers.eml"}), 0);
    EXPECT_NE(RunDeviceTool(root.Path(), {"sms", "receive", "+1"}), 0);
}

// Programs that each make the message store of a fresh root at the same moment:
// whichever makes it, every other finds it whole (its "SMS" store there), so none
// refuses its text.
TEST(DeviceMessagesAtOnceTest, ProgramsMakingTheStoreAtOnceEachStoreTheirText)
{
    constexpr int kRounds = 8;
    constexpr int kPrograms = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const testsupport::TempDeviceRoot root(testsupport::TempDeviceRoot::Use::Folder);
        std::ofstream(root.Path() + "/messages.txt", std::ios::binary)
            << "store\tSMS\t-\nstore\tActiveSync\tActiveSync\nstore\tMail\tSMTP\n";
        std::vector<std::unique_ptr<DeviceRootCommand>> commands;
        std::vector<pid_t> started;
        for (int i = 0; i < kPrograms; ++i) {
            commands.push_back(std::make_unique<DeviceRootCommand>(
                TRELIN_DEVICE_TOOL, root.Path(),
                std::vector<std::string>{"sms", "receive", "+1555000" + std::to_string(i), "At once"}));
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, commands.back()->argv[0], nullptr, nullptr, commands.back()->argv.data(),
                                  commands.back()->envp.data()),
                      0);
            started.push_back(pid);
        }
        for (const pid_t pid : started) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program refused its text";
        }
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((root.Path() + "/messages.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt *count = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT (SELECT count(*) FROM stores WHERE name = 'SMS'),"
                                     " (SELECT count(*) FROM messages m JOIN stores s ON s.id = m.store"
                                     " WHERE s.name = 'SMS')",
                                     -1, &count, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), 1) << "the store was seeded once";
        EXPECT_EQ(sqlite3_column_int(count, 1), kPrograms) << "every text was stored";
        sqlite3_finalize(count);
        sqlite3_close(db);
    }
}

} // namespace
