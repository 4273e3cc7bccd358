#include "services/messaging/MessageThreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/pim/MessageCompose.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"
#include "services/messaging/MailAccountDatabase.h"
#include "services/messaging/ReadMarker.h"
#include "tests/services/messaging/MailTestStore.h"
#include "tests/support/Narrow.h"
#include "tests/support/SanitizerBuild.h"

namespace {

using namespace Trelin::database;
using mailtest::At;
using mailtest::HeldTimers;

using testsupport::Utf8;

struct ThreadRecorder {
    explicit ThreadRecorder(MessageThreader &thread) : thread(thread)
    {
        thread.ItemsAdded.Connect(this, &ThreadRecorder::Added);
        thread.ItemsRemoved.Connect(this, &ThreadRecorder::Removed);
    }
    ~ThreadRecorder()
    {
        thread.ItemsAdded.Disconnect(this, &ThreadRecorder::Added);
        thread.ItemsRemoved.Disconnect(this, &ThreadRecorder::Removed);
    }
    void Added(int at, int count)
    {
        seen.push_back("added " + std::to_string(at));
        counts.push_back(count);
    }
    void Removed(int at, int) { seen.push_back("removed " + std::to_string(at)); }
    MessageThreader &thread;
    std::vector<std::string> seen;
    std::vector<int> counts;
};

std::vector<std::string> Bodies(MessageThreader &thread)
{
    std::vector<std::string> out;
    for (int i = 0; i < thread.GetCount(); ++i)
        out.push_back(Utf8(thread.GetThreaded(i)->GetMessageBody()));
    return out;
}

// A person pressing a key every 20 ms while the UI thread works: each press is
// posted to the UI thread, the next once it was handled; the slowest answer is kept.
class KeyPresser {
public:
    using Clock = std::chrono::steady_clock;
    // busy() tells, on the UI thread, whether the work watched is still under way.
    KeyPresser(CThreadDispatcher &ui, std::function<bool()> busy)
        : m_ui(ui), m_busy(std::move(busy)), m_person([this] { Press(); })
    {
        // The first press is out before the work starts.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_answered; });
    }
    ~KeyPresser() { Stop(); }
    KeyPresser(const KeyPresser &) = delete;
    KeyPresser &operator=(const KeyPresser &) = delete;

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_person.joinable())
            m_person.join();
        m_ui.ProcessAll();
    }
    Clock::duration Slowest()
    {
        std::lock_guard lock(m_mutex);
        return m_slowest;
    }
    int PressesWhileBusy()
    {
        std::lock_guard lock(m_mutex);
        return m_pressesWhileBusy;
    }

private:
    void Press()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_stop; }) && m_answered) {
                m_answered = false;
                m_posted = Clock::now();
                m_ui.Post(m_ui.NewDispatchId(), [this] {
                    const bool busy = m_busy();
                    std::lock_guard handled(m_mutex);
                    m_slowest = std::max(m_slowest, Clock::now() - m_posted);
                    m_pressesWhileBusy += busy;
                    m_answered = true;
                });
                m_changed.notify_all();
            }
        }
    }

    CThreadDispatcher &m_ui;
    std::function<bool()> m_busy;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_answered = true;
    Clock::time_point m_posted{};
    Clock::duration m_slowest{};
    int m_pressesWhileBusy = 0;
    std::thread m_person; // last: it starts once the rest is made
};

// The longest a press may wait: far above a slice's cost on a loaded machine, far
// below the seconds a whole folder read or a write per message on the UI thread
// took. The sanitizers slow every slice several times over, the whole work as much.
#ifdef TRELIN_TEST_SANITIZER_HEAP
constexpr std::chrono::seconds kAnswered{5};
#else
constexpr std::chrono::seconds kAnswered{1};
#endif

class MessageThreaderTest : public mailtest::MailStoreTest {
protected:
    boost::intrusive_ptr<MessageThreader> Thread(const char16_t *address)
    {
        return boost::intrusive_ptr<MessageThreader>(new MessageThreader(u"thread", address, log));
    }
    // A store (loaded in one transaction when first opened) of `count` SMS from
    // +1111, two a minute so times repeat, among one in a thousand from +2222.
    void SeedLargeConversation(int count, bool read = true)
    {
        std::ofstream seed(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc);
        seed << "store\tSMS\t-\n";
        auto line = [&](const char *from, int i) {
            const int minutes = i / 2;
            char when[32];
            std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + minutes / (28 * 1440),
                          1 + minutes / 1440 % 28, minutes / 60 % 24, minutes % 60);
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << from << "\t" << from << "\tm" << i << "\t" << when
                 << (read ? "\t1" : "\t0") << "\t+15550000\tplain:m" << i << "\n";
        };
        for (int i = 0; i < count; ++i) {
            line("+1111", i);
            if (i % 1000 == 0)
                line("+2222", i);
        }
    }
};

TEST_F(MessageThreaderTest, HoldsTheConversationNewestFirstOnceThePlacementsRan)
{
    Sms(u"+1111", u"monday", At(7, 9, 0));
    Sms(u"+2222", u"other person", At(8, 9, 0));
    Sms(u"Ann <+1111>", u"wednesday", At(9, 9, 0));
    Sms(u"+1111", u"tuesday", At(8, 9, 0));
    Sms(u"+1111", u"tuesday too", At(8, 9, 0));

    auto thread = Thread(u"+1111");
    ThreadRecorder recorder(*thread);
    EXPECT_EQ(thread->GetCount(), 0) << "rows of the thread are decided on the loaded messages";
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 4; }));
    EXPECT_EQ(Bodies(*thread), (std::vector<std::string>{"wednesday", "tuesday", "tuesday too", "monday"}))
        << "an equal time goes after the messages that reached the thread before";
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"added 0"}) << "what the query placed is one change";
    EXPECT_EQ(recorder.counts, std::vector<int>{4});
    EXPECT_EQ(Utf8(thread->GetThreaded(0)->GetMessageType()), "SMS");
    EXPECT_EQ(Utf8(thread->GetThreaded(0)->GetSender()), "Ann <+1111>");
    EXPECT_EQ(thread->GetThreaded(4), nullptr);

    // A new message of the conversation joins at its place.
    recorder.seen.clear();
    recorder.counts.clear();
    Sms(u"+1111", u"thursday", At(10, 9, 0));
    ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; }));
    HeldTimers::Tick();
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 5; }));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"added 0"});
}

TEST_F(MessageThreaderTest, ALargeConversationArrivesAsOneChangeInOrder)
{
    // 100,000 messages from one number (two a minute, so times repeat) among a few of another.
    constexpr int kMessages = 100000;
    SeedLargeConversation(kMessages);
    auto thread = Thread(u"+1111");
    ThreadRecorder recorder(*thread);
    const auto opened = std::chrono::steady_clock::now();
    // The loading gives way to whatever else the UI thread has to do: what is
    // posted now runs before the conversation is placed.
    int heldWhenAnswered = -1;
    ui.Get().Post(ui.Get().NewDispatchId(), [&] { heldWhenAnswered = thread->GetCount(); });
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == kMessages; }, std::chrono::seconds(120)));
    // Far below the minutes that one placement and one change per message took.
    EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::seconds(60));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"added 0"}) << "one change for the whole conversation";
    EXPECT_EQ(recorder.counts, std::vector<int>{kMessages});
    // The newest minute holds the last two.
    std::set<std::string> newest{Utf8(thread->GetThreaded(0)->GetMessageBody()),
                                 Utf8(thread->GetThreaded(1)->GetMessageBody())};
    EXPECT_EQ(newest, (std::set<std::string>{"m99998", "m99999"}));
    std::uint64_t previous = ~std::uint64_t(0);
    int disorder = 0;
    for (int i = 0; i < kMessages; ++i) {
        std::uint64_t time = 0;
        platform::clock::SystemTimeToFileTime(thread->GetThreaded(i)->GetReceivedTime(), time);
        disorder += time > previous;
        previous = time;
    }
    EXPECT_EQ(disorder, 0) << "newest first throughout";
    EXPECT_EQ(heldWhenAnswered, 0);
}

TEST_F(MessageThreaderTest, TheUiThreadAnswersKeysWhileALargeConversationOpens)
{
    constexpr int kMessages = 100000;
    SeedLargeConversation(kMessages);
    {
        // The store is made before the clock starts: what is measured is the opening.
        std::string error;
        ASSERT_TRUE(platform::pim::MessageSession::Logon(error)) << error;
    }
    // A person pressing a key every 20 ms while the page opens the conversation.
    boost::intrusive_ptr<MessageThreader> thread;
    KeyPresser person(ui.Get(), [&] { return !thread || thread->GetCount() < kMessages; });
    thread = Thread(u"+1111");
    const bool loaded = ui.RunUntil([&] { return thread->GetCount() == kMessages; }, std::chrono::seconds(120));
    person.Stop();
    ASSERT_TRUE(loaded);
    EXPECT_GT(person.PressesWhileBusy(), 1);
    EXPECT_LT(person.Slowest(), kAnswered)
        << std::chrono::duration_cast<std::chrono::milliseconds>(person.Slowest()).count() << " ms";
}

// Reading a long conversation marks its thousands of unread messages read in one
// write off the UI thread, published once; the UI thread answers keys throughout,
// while the store's change notes come back and the messages are read again.
TEST_F(MessageThreaderTest, ALargeConversationIsMarkedReadInOneWriteWhileTheUiThreadAnswers)
{
    constexpr int kMessages = 20000;
    SeedLargeConversation(kMessages, false);
    auto thread = Thread(u"+1111");
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == kMessages; }, std::chrono::seconds(120)));
    // The other number's messages (one in a thousand) stay unread.
    constexpr std::uint32_t kOthers = (kMessages + 999) / 1000;
    std::uint32_t sms = 0, email = 0;
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    ASSERT_EQ(sms, std::uint32_t(kMessages) + kOthers);

    const auto unreadLeft = [&] {
        int left = 0;
        for (int i = 0; i < thread->GetCount(); ++i)
            left += static_cast<ThreadedMailMessage *>(thread->GetThreaded(i))->Message().GetUnread() ? 1 : 0;
        return left;
    };
    ReadMarker &marker = ReadMarker::Instance();
    ASSERT_TRUE(marker.WaitUntilDone(std::chrono::seconds(10)));
    const std::size_t writes = marker.Writes();
    int handed = -1;
    std::uint32_t uiThread = 0;
    {
        KeyPresser person(ui.Get(), [&] { return unreadLeft() > 0; });
        // Pressed while the page marks the conversation.
        ui.Get().Post(ui.Get().NewDispatchId(), [&] {
            uiThread = platform::window::GetCurrentThreadId();
            handed = thread->MarkRead();
        });
        EXPECT_TRUE(ui.RunUntil([&] { return handed >= 0 && unreadLeft() == 0; }, std::chrono::seconds(120)))
            << unreadLeft() << " messages still unread";
        person.Stop();
        RecordProperty("slowest_answer_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(person.Slowest()).count()));
        EXPECT_GT(person.PressesWhileBusy(), 1);
        EXPECT_LT(person.Slowest(), kAnswered)
            << std::chrono::duration_cast<std::chrono::milliseconds>(person.Slowest()).count() << " ms";
    }
    EXPECT_EQ(handed, kMessages);
    ASSERT_TRUE(marker.WaitUntilDone(std::chrono::seconds(10)));
    EXPECT_EQ(marker.Writes(), writes + 1) << "one write for the conversation";
    // However quick the write, the UI thread never makes it.
    EXPECT_NE(marker.LastWriter(), 0u);
    EXPECT_NE(marker.LastWriter(), uiThread) << "the UI thread wrote the batch";
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    EXPECT_EQ(sms, kOthers);
    EXPECT_EQ(platform::registry::ReadDword(platform::registry::Key::CurrentUser,
                                            u"System\\State\\Messages\\SMS\\Unread", u"Count", 99999),
              kOthers)
        << "the count published for the home page";
    EXPECT_EQ(thread->MarkRead(), 0) << "nothing is handed over twice";
}

TEST_F(MessageThreaderTest, FollowsDeletionsAndDeletesAWholeThread)
{
    Sms(u"+1111", u"a", At(1, 9, 0));
    Sms(u"+1111", u"b", At(2, 9, 0));
    Sms(u"+1111", u"c", At(3, 9, 0));
    Sms(u"+2222", u"not ours", At(4, 9, 0));
    auto thread = Thread(u"+1111");
    auto other = Thread(u"+2222");
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 3 && other->GetCount() == 1; }));
    ThreadRecorder recorder(*thread);

    thread->Delete(thread->GetThreaded(1));
    ASSERT_TRUE(ui.RunUntil([&] { return !recorder.seen.empty(); }));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"removed 1"});
    EXPECT_EQ(Bodies(*thread), (std::vector<std::string>{"c", "a"}));

    recorder.seen.clear();
    other->Delete(other->GetThreaded(0));
    ASSERT_TRUE(ui.RunUntil([&] { return other->GetCount() == 0; }));
    ui.Get().ProcessAll();
    EXPECT_TRUE(recorder.seen.empty()) << "a deletion outside the thread changes nothing";

    thread->DeleteThread();
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 0; }));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"removed 0", "removed 0"}));
    std::uint32_t sms = 99, email = 99;
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    EXPECT_EQ(sms, 0u);
}

TEST_F(MessageThreaderTest, MarksItsOwnMessagesReadAndNoOthers)
{
    Sms(u"+1111", u"a", At(1, 9, 0));
    Sms(u"+2222", u"not ours", At(2, 9, 0));
    Sms(u"+1111", u"b", At(3, 9, 0));
    auto thread = Thread(u"+1111");
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 2; }));
    std::uint32_t sms = 0, email = 0;
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    ASSERT_EQ(sms, 3u);

    EXPECT_EQ(thread->MarkRead(), 2);
    ASSERT_TRUE(ReadMarker::Instance().WaitUntilDone(std::chrono::seconds(10)));
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    EXPECT_EQ(sms, 1u) << "the other conversation's message stays unread";
    // The store's change notes reach the thread's messages: nothing is left to mark.
    ASSERT_TRUE(ui.RunUntil([&] { return thread->MarkRead() == 0; }));

    // A message that arrives later is marked in its turn.
    Sms(u"+1111", u"c", At(4, 9, 0));
    ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; }));
    HeldTimers::Tick();
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 3; }));
    EXPECT_EQ(thread->MarkRead(), 1);
    ASSERT_TRUE(ReadMarker::Instance().WaitUntilDone(std::chrono::seconds(10)));
    ASSERT_TRUE(platform::pim::CountUnread(sms, email));
    EXPECT_EQ(sms, 1u);
}

TEST_F(MessageThreaderTest, IncludesWhatWasSentToTheAddress)
{
    Sms(u"+1111", u"question", At(1, 9, 0));
    {
        MailDatabase db(u"SMS", log);
        auto all = db.SelectMail(nullptr, nullptr);
        ASSERT_EQ(all->GetCount(), 1);
        // The reply: sent to the message's receiver, which here is the other party.
        platform::pim::IncomingMessage m;
        m.store = u"SMS";
        m.messageClass = u"IPM.SMStext";
        m.sender = m.senderAddress = u"+15550000";
        m.to = u"+1111";
        m.subject = u"answer";
        m.bodyKind = platform::pim::MSGSTATUS_HAS_PLAIN;
        m.body = "answer";
        m.deliveryTime = At(2, 9, 0);
        Deliver(m);
        ASSERT_TRUE(ui.RunUntil([&] { return HeldTimers::Live() == 1; }));
        HeldTimers::Tick();
        ASSERT_TRUE(ui.RunUntil([&] { return all->GetCount() == 2; }));
        EXPECT_EQ(db.Insert(all->GetMessage(1)), Success);
        ASSERT_TRUE(ui.RunUntil([&] {
            for (const auto &e : platform::pim::ReadStoreEvents())
                if (e.kind == "sent")
                    return true;
            return false;
        }));
    }
    auto thread = Thread(u"+1111");
    ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 3; }));
    EXPECT_EQ(Utf8(thread->GetThreaded(0)->GetMessageBody()), "answer") << "the sent copy is the newest";
}

// One person has one conversation, whichever way the network or the person
// wrote the number: spaces, dashes and brackets, with or without the country
// prefix, as the contact store finds a caller. Sent texts are in it, in time order.
TEST_F(MessageThreaderTest, OnePersonIsOneConversationHoweverTheNumberIsWritten)
{
    Sms(u"+351 912 345 678", u"spaced", At(1, 9, 0));
    Sms(u"+351912345678", u"unspaced", At(2, 9, 0));
    Sms(u"912-345-678", u"national", At(3, 9, 0));
    Sms(u"+351 912 999 999", u"someone else", At(4, 9, 0));
    Sms(u"(09) 555 0142", u"bracketed", At(5, 9, 0));
    platform::pim::ComposedMessage sent;
    sent.store = u"SMS";
    sent.to = u"+351912345678";
    sent.text = u"reply";
    std::string error;
    ASSERT_TRUE(platform::pim::SendComposedMessage(sent, error)) << error;
    ASSERT_TRUE(ui.RunUntil([&] {
        for (const auto &e : platform::pim::ReadStoreEvents())
            if (e.kind == "sent")
                return true;
        return false;
    }));

    for (const char16_t *address : {u"+351 912 345 678", u"+351912345678", u"00351 (912) 345-678"}) {
        SCOPED_TRACE(platform::text::ToUtf8(address));
        auto thread = Thread(address);
        ASSERT_TRUE(ui.RunUntil([&] { return thread->GetCount() == 4; })) << thread->GetCount();
        EXPECT_EQ(Bodies(*thread), (std::vector<std::string>{"reply", "national", "unspaced", "spaced"}));
    }
    auto bracketed = Thread(u"(09) 555-0142");
    ASSERT_TRUE(ui.RunUntil([&] { return bracketed->GetCount() == 1; }));
    EXPECT_EQ(Bodies(*bracketed), std::vector<std::string>{"bracketed"});
}

TEST_F(MessageThreaderTest, ListsTheAccountsThatCarryMail)
{
    auto registry = platform::registry::Registry::Process();
    ASSERT_TRUE(registry && registry->IsOpen());
    MailAccountDatabase accounts(log);
    auto names = [&] {
        std::vector<std::string> out;
        auto result = accounts.Select(nullptr, nullptr);
        for (int i = 0; i < result->GetCount(); ++i) {
            out.push_back(Utf8(result->GetItem(i)->GetAccountName()));
            EXPECT_EQ(result->GetItem(i)->GetUnreadMessages(), -1);
        }
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"Mail"}) << "neither the SMS store nor an ActiveSync store without mail";

    using platform::registry::HKEY_CURRENT_USER;
    using platform::registry::HKEY_LOCAL_MACHINE;
    const std::u16string provider = u"{C6D47067-6E92-480E-B0FC-4BA82182FAC7}";
    registry->SetDWORD(HKEY_LOCAL_MACHINE, u"System\\ActiveSync\\Engines\\E1\\Providers\\" + provider, u"Enabled", 1);
    registry->SetDWORD(HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\P1\\" + provider, u"Enabled", 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Mail"}) << "a partner that does not sync mail";
    registry->SetDWORD(HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\P2\\{c6d47067-6e92-480e-b0fc-4ba82182fac7}",
                       u"Enabled", 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"ActiveSync", "Mail"}));
    EXPECT_EQ(accounts.Insert(nullptr), InvalidOperation);
    EXPECT_EQ(accounts.Delete(nullptr), InvalidOperation);
    EXPECT_EQ(accounts.Update(nullptr), InvalidOperation);
}

} // namespace

namespace {

// The bundled device's store, as a new phone starts with it.
class BundledMessagesTest : public ::testing::Test {
protected:
    TestUiDispatcher ui;
    ContentDeviceRoot root;
    Trelin::Log::LogManager logs;
    boost::intrusive_ptr<Trelin::Log::IScopedLog> log = logs.CreateLog(u"Messaging");
};

TEST_F(BundledMessagesTest, HoldsConversationsMailADraftAndAnOutgoingMessage)
{
    Trelin::database::MailDatabase sms(u"SMS", log);
    Trelin::database::MailWhereCondition sentToo;
    sentToo.SetIncludeSentItems(true);
    auto everything = sms.SelectMail(&sentToo, nullptr);
    EXPECT_EQ(everything->GetCount(), 40);
    EXPECT_EQ(sms.GetUnreadMessageCount(), 4);

    Trelin::database::MailDatabase mail(u"Mail", log);
    auto inbox = mail.SelectMail(nullptr, nullptr);
    ASSERT_EQ(inbox->GetCount(), 15);
    std::vector<std::string> bodies;
    for (int i = 0; i < inbox->GetCount(); ++i) {
        const std::string body = platform::text::ToUtf8(inbox->GetMessage(i)->GetBody().view());
        EXPECT_FALSE(body.empty()) << platform::text::ToUtf8(inbox->GetMessage(i)->GetSubject().view());
        bodies.push_back(body);
    }
    EXPECT_EQ(bodies[1], "La séance de jeudi est déplacée à 14 h. À bientôt !\r\n");
    EXPECT_EQ(bodies[2], "Привет! Как дела? Встречаемся в пятницу.");
    EXPECT_EQ(bodies[4], "Three things happened this month.\r\n") << "the plain part of an alternative";
    EXPECT_EQ(bodies[6], "Flight \"TR 101\" > Lisbon\nDep 09:40 \nArr 11:05 \nBring your passport & tickets.");
    EXPECT_EQ(mail.GetUnreadMessageCount(), 10);
}

} // namespace
