// A long inbox is in sight while the rest of it still loads: its first rows are
// listed at once and the others come a slice at a time, and the window draws the
// page between those slices, not only once the last of them is in. A conversation
// whose unread text is older than everything loaded first is marked unread in the
// first picture that shows it.
#include "tests/shell/process/CheckedShell.h"
#include "tests/shell/process/HexText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace longinboxtest {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Rgb;

constexpr int kMessages = 150000;
// Page pixels: the inbox's title bar, and its first row right of the unread mark.
const Area kTitleBar{0, 4, 480, 24};
const Area kFirstRow{32, 72, 400, 52};
const Rgb kTitleBlue{52, 96, 196};
const Rgb kRowWhite{255, 255, 255};
// The unread mark at the first row's left edge.
const Area kFirstRowMark{24, 72, 6, 56};
const Rgb kUnreadBlue{40, 120, 230};

// That many text messages added to the store's first contents, all received,
// from `senders` numbers in turn.
void AddInbox(const std::string &seedFile, int count = kMessages, int senders = 300)
{
    std::ofstream seed(seedFile, std::ios::app | std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const std::string text = "Inbox message " + std::to_string(i);
        char when[32];
        std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + (i / 28 / 24 / 60) % 11,
                      1 + (i / 24 / 60) % 28, (i / 60) % 24, i % 60);
        seed << "message\tSMS\tinbox\tIPM.SMStext\tSender " << i % senders << "\t+44 7700 9" << (10000 + i % senders)
             << '\t' << text << '\t' << when << "\t1\t+15550000\tplain:" << text << '\n';
    }
}

// The text messages the seed puts into the inbox.
int InboxSize(const std::string &seedFile)
{
    std::ifstream seed(seedFile, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(seed, line);)
        count += line.rfind("message\tSMS\tinbox\t", 0) == 0;
    return count;
}

// One more person's texts: the newest of the whole store, read, and the oldest,
// not read.
void AddOldUnread(const std::string &seedFile)
{
    std::ofstream seed(seedFile, std::ios::app | std::ios::binary);
    const struct {
        const char *when, *text;
        int read;
    } texts[] = {{"2025-12-31 23:00", "Did you get my letter?", 0}, {"2026-12-30 12:00", "See you at the station", 1}};
    for (const auto &text : texts)
        seed << "message\tSMS\tinbox\tIPM.SMStext\tOld Letter\t+44 7700 900001\t" << text.text << '\t' << text.when
             << '\t' << text.read << "\t+15550000\tplain:" << text.text << '\n';
}

TEST(LongInboxProcessTest, TheInboxIsDrawnWhileTheRestOfItLoads)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    AddInbox(shell.DevicePath("messages.txt"));
    const std::string loaded =
        "folder: SMS " + std::to_string(InboxSize(shell.DevicePath("messages.txt"))) + " messages";
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + shelltest::Hex("SMS")}), 0)
        << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
    // The title bar and a first row, white with its sender's text: the page, not
    // the home page still standing in the page area.
    ASSERT_TRUE(shell.WaitForShot(
        [](const shelltest::Picture &picture) {
            return CountNear(picture, kTitleBar, kTitleBlue, 12) > kTitleBar.width * kTitleBar.height / 2 &&
                   CountNear(picture, kFirstRow, kRowWhite, 6) > kFirstRow.width * kFirstRow.height / 2;
        },
        std::chrono::seconds(120)))
        << "the inbox was never drawn";
    // Read after the picture was taken: the inbox had not all come in when it showed.
    EXPECT_EQ(shell.Log().find(loaded, from), std::string::npos)
        << "the page was first drawn once the whole inbox had loaded";
    EXPECT_TRUE(shell.Logs(loaded, from, std::chrono::seconds(120))) << "the rest of the inbox comes in";
}

TEST(LongInboxProcessTest, AConversationWhoseUnreadTextIsOlderThanTheFirstLoadedIsMarkedInTheFirstPicture)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    AddInbox(shell.DevicePath("messages.txt"));
    AddOldUnread(shell.DevicePath("messages.txt"));
    const std::string loaded =
        "folder: SMS " + std::to_string(InboxSize(shell.DevicePath("messages.txt"))) + " messages";
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + shelltest::Hex("SMS")}), 0)
        << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://folder.page", from));
    // The first picture of the page with its first row: that person's conversation
    // (the newest text), marked for the text not read, however old. (Before the
    // mark counted the store's unread texts by person, it came only once the whole
    // inbox had loaded, seconds after that picture.)
    shelltest::Picture first;
    bool wholeInboxIn = false;
    ASSERT_TRUE(shell.WaitForShot(
        [&](const shelltest::Picture &picture) {
            if (CountNear(picture, kTitleBar, kTitleBlue, 12) <= kTitleBar.width * kTitleBar.height / 2 ||
                CountNear(picture, kFirstRow, kRowWhite, 6) <= kFirstRow.width * kFirstRow.height / 2)
                return false;
            wholeInboxIn = shell.Log().find(loaded, from) != std::string::npos;
            first = picture;
            return true;
        },
        std::chrono::seconds(120)))
        << "the inbox was never drawn";
    EXPECT_GT(CountNear(first, kFirstRowMark, kUnreadBlue, 20), kFirstRowMark.width * kFirstRowMark.height / 2)
        << "the first row shows no unread mark" << (wholeInboxIn ? "" : " while the rest of the inbox loads");
    // No contact has the number: the row names it by the number, not the name the texts came with.
    EXPECT_TRUE(shell.Logs("folder: row +44 7700 900001 | See you at the station | unread\n", from));
    EXPECT_TRUE(shell.Logs(loaded, from, std::chrono::seconds(120))) << "the rest of the inbox comes in";
}

// An inbox of as many people as texts: the rest of it, once loaded, adds
// conversations below those listed and changes nothing of the store. Its unread
// count, a walk through every text, is read as the page opens, not again then.
TEST(LongInboxProcessTest, TheRestOfAnInboxOfManyPeopleComesInWithoutCountingTheStoreAgain)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    constexpr int kPeople = 20000;
    AddInbox(shell.DevicePath("messages.txt"), kPeople, kPeople);
    const std::string loaded =
        "folder: SMS " + std::to_string(InboxSize(shell.DevicePath("messages.txt"))) + " messages";
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(90)));

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://folder.page?store=" + shelltest::Hex("SMS")}), 0)
        << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs(loaded, from, std::chrono::seconds(120))) << "the rest of the inbox comes in";
    const std::string log = shell.Log();
    int counted = 0;
    for (auto at = log.find("folder: unread counted\n", from); at != std::string::npos;
         at = log.find("folder: unread counted\n", at + 1))
        ++counted;
    EXPECT_EQ(counted, 1) << "the store's unread count was read " << counted
                          << " times: the rest of the inbox coming in changed nothing of it";
}

} // namespace longinboxtest
