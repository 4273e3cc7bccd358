/*
 * Tests for the log: which listeners get an entry, how its text is gathered, and what the debug
 * output, file and trace listeners write. A LogManager makes logs that share its list of
 * listeners, each with a minimum level and a category prefix. An entry is a counted pointer that
 * is filled through a stream and delivered when its last reference goes, so the tests use blocks
 * and resets to choose that moment. Listeners are passed as raw pointers and stay owned by the
 * test. Registry settings are written before the trace listener that reads them is built.
 */
#include "foundation/CoreConLogListener.h"
#include "foundation/DebugOutputLogListener.h"
#include "foundation/FileLogListener.h"
#include "foundation/IScopedLog.h"
#include "foundation/LogEntry.h"
#include "foundation/LogManager.h"
#include "foundation/RegistryKey.h"
#include "platform/text/Utf.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/LogCollector.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bstrlib::BString;
using namespace Trelin::Log;

using testsupport::LogCollector;

// What the listener received; every entry carries the time it was made.
std::vector<LogCollector::Entry> Received(const LogCollector &listener)
{
    std::vector<LogCollector::Entry> entries = listener.Entries();
    for (const LogCollector::Entry &entry : entries)
        EXPECT_FALSE(entry.stamp.is_special());
    return entries;
}

// Writes one complete entry: the local pointer is its only reference, so the text is delivered on
// return. A failed ASSERT_TRUE leaves this helper only, and the calling test goes on.
void Log(IScopedLog &log, int level, const char16_t *text)
{
    auto entry = log.CreateEntry(level);
    ASSERT_TRUE(entry);
    entry->GetStream() << BString(text);
}

TEST(LogManagerTest, NothingIsEnabledWithoutListenersAndEntriesGoNowhere)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"power"));
    EXPECT_EQ(log->GetRefCount(), 1);
    for (int level = -1; level <= 4; ++level)
        EXPECT_FALSE(log->IsEnabled(level)) << level;
    Log(*log, 3, u"dropped");  // must not crash

    LogCollector listener;
    // A null listener is not counted as one, so the log stays disabled even for level 3.
    log->AddListener(nullptr);
    EXPECT_FALSE(log->IsEnabled(3));
    log->AddListener(&listener);
    // Added without a level, the listener accepts entries from level 0 up.
    EXPECT_TRUE(log->IsEnabled(0));
}

TEST(LogManagerTest, MinimumLevelAndCategoryFilterSelectListeners)
{
    struct Case {
        const char16_t *category;
        int level;
        bool delivered;
    };
    // The listener asks for level 2 and the prefix "nav". "navigation" passes at 3 and fails at 1
    // by its level, "Navigation" fails because case counts, and "na" is too short to contain the
    // prefix.
    const Case cases[] = {
        {u"nav", 2, true},         {u"navigation", 3, true}, {u"navigation", 1, false},
        {u"Navigation", 2, false}, {u"na", 2, false},        {u"power", 2, false},
    };
    LogManager manager;
    LogCollector listener;
    manager.AddListener(&listener, 2, BString(u"nav"));
    for (const Case &c : cases) {
        // One listener serves all the cases, so it is cleared to make the expected size 1 or 0
        // each time.
        listener.Clear();
        auto log = manager.CreateLog(BString(c.category));
        EXPECT_EQ(log->IsEnabled(c.level), c.delivered) << std::string(c.category, c.category + 1);
        // Log asserts that it got an entry, so CreateEntry returns one even when no listener wants
        // it; its text then goes nowhere.
        Log(*log, c.level, u"x");
        ASSERT_EQ(Received(listener).size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(Received(listener)[0].level, c.level);
            EXPECT_EQ(Received(listener)[0].category, c.category);
        }
    }
}

TEST(LogManagerTest, AddListenerOverloadsOfALogDefaultLevelAndFilter)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"Shell"));
    LogCollector a, b, c, d;
    log->AddListener(&a);                        // level 0, every category
    log->AddListener(&b, 2);                     // level 2, every category
    log->AddListener(&c, BString(u"Sh"));        // level 0, "Sh"
    log->AddListener(&d, 1, BString(u"Glide"));  // level 1, "Glide"
    // Level 1 in "Shell" reaches a and c. It is below the level 2 of b, and "Shell" does not begin
    // with the "Glide" of d.
    Log(*log, 1, u"one");
    EXPECT_EQ(Received(a).size(), 1u);
    EXPECT_EQ(Received(b).size(), 0u);
    EXPECT_EQ(Received(c).size(), 1u);
    EXPECT_EQ(Received(d).size(), 0u);
    // Another log of the same manager shares the list.
    auto glide = log->GetLog(BString(u"Glidex"));
    // Level 2 in "Glidex" reaches a, b and d; c stays at one entry because the category does not
    // begin with "Sh".
    Log(*glide, 2, u"two");
    EXPECT_EQ(Received(a).size(), 2u);
    EXPECT_EQ(Received(b).size(), 1u);
    EXPECT_EQ(Received(c).size(), 1u);
    ASSERT_EQ(Received(d).size(), 1u);
    EXPECT_EQ(Received(d)[0].category, u"Glidex");
}

TEST(LogManagerTest, DuplicateRecordsDeliverTwiceAndRemoveTakesAll)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"application"));
    LogCollector listener, other;
    log->AddListener(&listener);
    log->AddListener(&other);
    // The list does not merge records of the same listener, so this one gets every entry twice.
    log->AddListener(&listener);
    Log(*log, 0, u"twice");
    EXPECT_EQ(Received(listener).size(), 2u);
    // One call takes both records out. The listener stays at 2 while the other goes from 1 to 2.
    log->RemoveListener(&listener);
    Log(*log, 0, u"once");
    EXPECT_EQ(Received(listener).size(), 2u);
    EXPECT_EQ(Received(other).size(), 2u);
}

TEST(LogManagerTest, EntryTextIsDeliveredOnceWhenTheLastReferenceGoes)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"trelinmain"));
    LogCollector listener;
    log->AddListener(&listener);
    {
        auto entry = log->CreateEntry(1);
        entry->GetStream() << BString(u"count ") << 42 << L' ' << BString(u"\u00e9t\u00e9");
        // The copy keeps the entry open after the first pointer is reset, so nothing is delivered
        // until the block ends.
        auto second = entry;
        entry.reset();
        EXPECT_TRUE(Received(listener).empty());
        // The same thread may hold a second entry while the first is open.
        Log(*log, 1, u"inner");
        ASSERT_EQ(Received(listener).size(), 1u);
    }
    ASSERT_EQ(Received(listener).size(), 2u);
    // The outer entry was created first but ended last, so it comes after "inner" at index 1. The
    // text, the number and the wide character were joined in the order written.
    EXPECT_EQ(Received(listener)[1].text, u"count 42 \u00e9t\u00e9");
    EXPECT_EQ(Received(listener)[1].level, 1);
}

TEST(LogManagerTest, EntryTextStopsAtTheBufferLimit)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"big"));
    LogCollector listener;
    log->AddListener(&listener);
    {
        auto entry = log->CreateEntry(0);
        std::wostream &stream = entry->GetStream();
        const std::wstring chunk(1000, L'a');
        // 5000 chunks of 1000 characters make 5,000,000, which fills the buffer exactly, so the
        // stream is still good afterwards.
        for (int i = 0; i < 5000; ++i)
            stream << chunk;
        EXPECT_TRUE(stream.good());
        // There is no room left. The write sets the stream's error state and stores nothing, so
        // the delivered text still ends in 'a'.
        stream << L"bcd";
        EXPECT_FALSE(stream.good());
    }
    ASSERT_EQ(Received(listener).size(), 1u);
    EXPECT_EQ(Received(listener)[0].text.size(), LogEntryBuffer::kMaximumCapacity);
    EXPECT_EQ(Received(listener)[0].text.back(), u'a');
}

TEST(LogManagerTest, EntriesOfThreadsAreDeliveredOneAtATime)
{
    // Each entry is written in two pieces; an interleaving would mix the pieces.
    LogManager manager;
    LogCollector listener;
    // An empty prefix matches every category.
    manager.AddListener(&listener, 0, BString());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&manager, t] {
            auto log = manager.CreateLog(BString(u"t"));
            for (int i = 0; i < 200; ++i) {
                auto entry = log->CreateEntry(0);
                entry->GetStream() << t;
                // Yields with the entry open, to invite another thread in between the two pieces.
                // Kept apart, thread 3 always gives "33"; mixed entries could give "32".
                std::this_thread::yield();
                entry->GetStream() << t;
            }
        });
    // All threads must end before the entries are counted: 4 threads of 200 entries make 800.
    for (auto &thread : threads)
        thread.join();
    EXPECT_FALSE(listener.Overlapped());
    ASSERT_EQ(Received(listener).size(), 800u);
    for (const LogCollector::Entry &r : Received(listener)) {
        ASSERT_EQ(r.text.size(), 2u);
        EXPECT_EQ(r.text[0], r.text[1]);
    }
}

TEST(DebugOutputLogListenerTest, WritesCategoryDashTextWithOneNewline)
{
    testsupport::DebugCapture captured;
    DebugOutputLogListener listener;
    listener.Write({}, 0, BString(u"tavra"), BString(u"frame"));
    // The text already ends in a newline, so no second one is added.
    listener.Write({}, 3, BString(u"power"), BString(u"resumed\n"));
    // An empty category and an empty text still give the separator and the newline.
    listener.Write({}, 3, BString(), BString());
    EXPECT_EQ(captured.Text(), u"tavra - frame\npower - resumed\n - \n");
}

class FileLogListenerTest : public ::testing::Test {
protected:
    std::string Contents(const std::string &name) const
    {
        // Binary mode keeps the bytes as they are, which the comparison of "\r\n" and of UTF-16
        // units needs.
        std::ifstream in(root.Path() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Gives the bytes of the text with the low byte of each unit first, as the file should hold
    // them: U+20AC becomes AC 20.
    static std::string Utf16(std::u16string_view text)
    {
        std::string bytes;
        for (char16_t unit : text) {
            bytes.push_back(char(unit & 0xFF));
            bytes.push_back(char(unit >> 8));
        }
        return bytes;
    }

    testsupport::TempDeviceRoot root;
};

TEST_F(FileLogListenerTest, WritesUtf16LinesWithoutByteOrderMarkIntoANewFile)
{
    // The file exists beforehand, to show that opening the listener empties it before anything is
    // logged.
    root.WriteFile("trace.txt", "old contents that must go");
    {
        FileLogListener listener(BString(u"\\trace.txt"));
        ASSERT_TRUE(listener.IsOpen());
        EXPECT_EQ(Contents("trace.txt"), "");
        LogManager manager;
        auto log = manager.CreateLog(BString(u"power"));
        log->AddListener(&listener);
        Log(*log, 1, u"resumed");
        Log(*log, 2, u"\u20ac");
    }
    // Read after the block has ended the listener. Each line is the category, " - ", the text and
    // "\r\n", although the logged texts had no line end.
    EXPECT_EQ(Contents("trace.txt"), Utf16(u"power - resumed\r\npower - \u20ac\r\n"));
}

TEST_F(FileLogListenerTest, ListenerWithoutAFileStaysSilent)
{
    // The folder does not exist, so the file cannot be opened, and Write then has to do nothing.
    FileLogListener listener(BString(u"\\missing folder\\trace.txt"));
    EXPECT_FALSE(listener.IsOpen());
    listener.Write({}, 0, BString(u"a"), BString(u"b"));
}

TEST_F(FileLogListenerTest, CoreConConnectionTextComesFromTheRegistry)
{
    struct Case {
        const char16_t *value;  // null: no value
        const char16_t *connection;
    };
    const Case cases[] = {
        {nullptr, u"ip=127.0.0.1 port=1337"},
        {u"10.0.0.5;255.255.255.0", u"ip=10.0.0.5 port=1337"},
        {u"192.168.1.2", u"ip=192.168.1.2 port=1337"},
        {u";10.0.0.1", u"ip=;10.0.0.1 port=1337"},
    };
    for (const Case &c : cases) {
        RegistryKey key(platform::registry::HKEY_CURRENT_USER, BString(u"Software\\Microsoft\\CoreCon"));
        if (c.value) {
            ASSERT_TRUE(key.SetString(BString(u"IPAddress"), BString(c.value)));
        }
        CoreConLogListener listener(BString(u"ignored"), 9);
        EXPECT_EQ(listener.GetConnectionText().view(), std::u16string_view(c.connection));
        // No case sets TraceStream, so the listener builds its connection text but does not
        // connect.
        EXPECT_FALSE(listener.IsConnected());
        listener.Write({}, 0, BString(u"a"), BString(u"b"));
    }
}

// The trace stream's settings, written into the test's registry and removed again.
class TraceStreamTest : public FileLogListenerTest {
protected:
    void Set(std::uint32_t on, std::uint32_t port, const char16_t *address = nullptr)
    {
        RegistryKey key(platform::registry::HKEY_CURRENT_USER, BString(u"Software\\Microsoft\\CoreCon"));
        ASSERT_TRUE(key.SetDWORD(BString(u"TraceStream"), on));
        ASSERT_TRUE(key.SetDWORD(BString(u"Port"), port));
        if (address) {
            ASSERT_TRUE(key.SetString(BString(u"IPAddress"), BString(address)));
        }
    }
};

TEST_F(TraceStreamTest, IsOffUnlessTheSettingTurnsItOn)
{
    testsupport::LoopbackListener peer;
    // The port really has a listener, so only the 0 for TraceStream can be the reason that no
    // connection is made.
    Set(0, peer.Port());
    CoreConLogListener listener(BString(u"ignored"), 9);
    EXPECT_FALSE(listener.WaitForConnection());
    EXPECT_FALSE(listener.IsConnected());
    listener.Write({}, 0, BString(u"a"), BString(u"b"));
}

TEST_F(TraceStreamTest, SendsEveryEntryAsAFrameToTheListener)
{
    testsupport::LoopbackListener peer;
    Set(1, peer.Port());
    CoreConLogListener listener(BString(u"ignored"), 9);
    EXPECT_EQ(listener.GetConnectionText().view(), u"ip=127.0.0.1 port=" + std::u16string(
        platform::text::FromUtf8(std::to_string(peer.Port()))));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(listener.WaitForConnection());

    LogManager manager;
    auto log = manager.CreateLog(BString(u"nav"));
    log->AddListener(&listener);
    Log(*log, 2, u"go");
    Log(*log, 3, u"\u20ac back");
    // The expected bytes come from Frame itself, whose layout is checked against literal bytes in
    // the last test of this group.
    const std::string first = CoreConLogListener::Frame(2, BString(u"nav"), BString(u"go"));
    const std::string second = CoreConLogListener::Frame(3, BString(u"nav"), BString(u"\u20ac back"));
    EXPECT_EQ(peer.Read(first.size()), first);
    // Reading exactly the size of each frame in turn shows that they arrive in order with nothing
    // between them.
    EXPECT_EQ(peer.Read(second.size()), second);
}

TEST_F(TraceStreamTest, ARefusedOrLostConnectionLeavesTheLoggerWorking)
{
    LogManager manager;
    auto log = manager.CreateLog(BString(u"nav"));
    {
        // Nothing listens on this port, so the connection is refused.
        Set(1, testsupport::LoopbackListener::FreePort());
        CoreConLogListener refused(BString(u"ignored"), 9);
        EXPECT_FALSE(refused.WaitForConnection());
        log->AddListener(&refused);
        // Logging to a listener without a connection must neither fail nor block, however many
        // entries come.
        for (int i = 0; i < 1000; ++i)
            Log(*log, 1, u"nobody listens");
        // The log outlives this block, so it must give up its pointer before the listener is
        // destroyed.
        log->RemoveListener(&refused);
    }
    // Another host than this machine is never connected to.
    Set(1, 1337, u"10.0.0.5");
    CoreConLogListener remote(BString(u"ignored"), 9);
    EXPECT_FALSE(remote.WaitForConnection());

    testsupport::LoopbackListener peer;
    Set(1, peer.Port(), u"127.0.0.1");
    CoreConLogListener lost(BString(u"ignored"), 9);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(lost.WaitForConnection());
    log->AddListener(&lost);
    peer.ClosePeer();
    // The loss need not be noticed at once, so entries are sent until the listener sees it. If it
    // never did, this loop would not end.
    while (lost.IsConnected())
        Log(*log, 1, u"the desktop went away");
    Log(*log, 1, u"still fine");
    log->RemoveListener(&lost);
}

TEST(CoreConLogListenerTest, FrameIsLevelByteLengthAndUnits)
{
    const std::string frame = CoreConLogListener::Frame(2, BString(u"nav"), BString(u"go"));
    // "nav - go" has 8 UTF-16 units, so the length field is 16 bytes, 0x10, after the level 2.
    // Both fields take 4 bytes with the low byte first, which makes 4 + 4 + 16 = 24. The length is
    // passed to the string because the literal contains zero bytes.
    const std::string expected("\x02\x00\x00\x00\x10\x00\x00\x00"
                               "n\0a\0v\0 \0-\0 \0g\0o\0",
                               24);
    EXPECT_EQ(frame, expected);
}

} // namespace
