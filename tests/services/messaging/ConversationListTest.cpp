// The text-message conversations, one per person: a person is a number however
// it was written, a sent text starts or moves a conversation like a received
// one, the list is newest first and follows arrivals and deletions. A long store's
// first slice lists its newest conversations in order, and the rest of it only
// adds older ones after them.
#include "services/messaging/ConversationList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/pim/MessageCompose.h"
#include "platform/text/Utf.h"
#include "tests/services/messaging/MailTestStore.h"

namespace {

using namespace Trelin::database;
using mailtest::At;
using mailtest::HeldTimers;

class ConversationListTest : public mailtest::MailStoreTest {
protected:
    boost::intrusive_ptr<ConversationList> Conversations()
    {
        return boost::intrusive_ptr<ConversationList>(new ConversationList(log));
    }
    // Each conversation as "address: newest text", newest first.
    static std::vector<std::string> Shown(ConversationList &list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(platform::text::ToUtf8(list.GetAddress(i).view()) + ": " +
                          platform::text::ToUtf8(const_cast<MailMessage *>(list.GetItem(i))->GetSubject().view()));
        return out;
    }
    void Send(const char16_t *to, const char16_t *text)
    {
        platform::pim::ComposedMessage message;
        message.store = u"SMS";
        message.to = to;
        message.text = text;
        std::string error;
        ASSERT_TRUE(platform::pim::SendComposedMessage(message, error)) << error;
        // Sent once it has moved from the outgoing folder to sent items.
        ASSERT_TRUE(ui.RunUntil([&] {
            int sent = 0;
            for (const auto &e : platform::pim::ReadStoreEvents())
                sent += e.kind == "sent";
            return sent > sentSoFar;
        }));
        ++sentSoFar;
    }
    int sentSoFar = 0;
};

TEST_F(ConversationListTest, OnePersonHowEverTheNumberIsWrittenAndSentTextsStartConversationsToo)
{
    Sms(u"+351 912 345 678", u"spaced", At(1, 9, 0));
    Sms(u"+351912345678", u"unspaced", At(2, 9, 0));
    Sms(u"Ann <070-123 45 67>", u"from Ann", At(3, 9, 0));
    Sms(u"4321", u"short code", At(4, 9, 0));
    Send(u"+1 555 0001", u"to a new number");
    ASSERT_FALSE(HasFatalFailure());

    auto list = Conversations();
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"+1 555 0001: to a new number", "4321: short code",
                                                      "070-123 45 67: from Ann", "+351912345678: unspaced"}));
    EXPECT_EQ(list->GetReceivedCount(), 4) << "the sent text is no received one";
    EXPECT_EQ(list->IndexOf(list->GetItem(2)), 2);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
    EXPECT_EQ(list->GetAddress(4).length(), 0);
    EXPECT_EQ(list->GetItem(-1), nullptr);
}

TEST_F(ConversationListTest, ANewTextMovesItsConversationToTheTopAsOneChange)
{
    Sms(u"+351 912 345 678", u"first", At(1, 9, 0));
    Sms(u"070-123 45 67", u"second", At(2, 9, 0));
    auto list = Conversations();
    ASSERT_EQ(list->GetCount(), 2);
    std::vector<std::string> seen;
    struct Recorder {
        std::vector<std::string> &seen;
        void Added(int at, int n) { seen.push_back("added " + std::to_string(at) + " " + std::to_string(n)); }
        void Removed(int at, int n) { seen.push_back("removed " + std::to_string(at) + " " + std::to_string(n)); }
        void Reset() { seen.push_back("reset"); }
    } recorder{seen};
    list->ItemsAdded.Connect(&recorder, &Recorder::Added);
    list->ItemsRemoved.Connect(&recorder, &Recorder::Removed);
    list->CollectionReset.Connect(&recorder, &Recorder::Reset);

    Send(u"+351912345678", u"a reply");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ui.RunUntil([&] {
        HeldTimers::Tick();
        return !seen.empty();
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"removed 1 1", "added 0 1"}));
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"+351912345678: a reply", "070-123 45 67: second"}));

    // A new person's text arrives as a new conversation at the top.
    seen.clear();
    Sms(u"+44 20 7946 0018", u"hello", At(20, 9, 0));
    ASSERT_TRUE(ui.RunUntil([&] {
        HeldTimers::Tick();
        return !seen.empty();
    }));
    EXPECT_EQ(seen, std::vector<std::string>{"added 0 1"});
    list->ItemsAdded.Disconnect(&recorder, &Recorder::Added);
    list->ItemsRemoved.Disconnect(&recorder, &Recorder::Removed);
    list->CollectionReset.Disconnect(&recorder, &Recorder::Reset);
}

TEST_F(ConversationListTest, DeletingAConversationDeletesEveryTextOfThePersonAndNoOther)
{
    Sms(u"+351 912 345 678", u"one", At(1, 9, 0));
    Sms(u"+351912345678", u"two", At(2, 9, 0));
    Sms(u"070-123 45 67", u"other", At(3, 9, 0));
    Send(u"+351 912-345-678", u"three");
    ASSERT_FALSE(HasFatalFailure());
    auto list = Conversations();
    ASSERT_EQ(list->GetCount(), 2);
    ASSERT_EQ(Shown(*list)[0], "+351 912-345-678: three");
    EXPECT_EQ(list->DeleteConversation(0), 3);
    EXPECT_EQ(list->DeleteConversation(5), 0);
    ASSERT_TRUE(ui.RunUntil([&] { return list->GetCount() == 1; }));
    EXPECT_EQ(Shown(*list), std::vector<std::string>{"070-123 45 67: other"});
    EXPECT_EQ(list->GetReceivedCount(), 1);
}

// A conversation is marked while it holds a text not read yet, whichever of its
// texts is the newest (one's own reply, say); reading its texts takes the mark
// away once none is left, told as a change of that conversation.
TEST_F(ConversationListTest, AConversationCountsItsUnreadTextsWhicheverIsNewest)
{
    Sms(u"+351 912 345 678", u"are you there?", At(1, 9, 0));
    Sms(u"+351912345678", u"hello?", At(1, 9, 5));
    Sms(u"070-123 45 67", u"from Ann", At(2, 9, 0));
    Send(u"+351 912 345 678", u"yes");
    ASSERT_FALSE(HasFatalFailure());
    auto list = Conversations();
    ASSERT_EQ(Shown(*list), (std::vector<std::string>{"+351 912 345 678: yes", "070-123 45 67: from Ann"}));
    EXPECT_EQ(list->GetUnreadCount(0), 2) << "the newest text is one's own, two before it are not read";
    EXPECT_EQ(list->GetUnreadCount(1), 1);
    EXPECT_EQ(list->GetUnreadCount(2), 0);
    EXPECT_EQ(list->GetUnreadCount(-1), 0);

    std::vector<std::string> seen;
    struct Recorder {
        std::vector<std::string> &seen;
        void Replaced(int at, int n) { seen.push_back("replaced " + std::to_string(at) + " " + std::to_string(n)); }
    } recorder{seen};
    list->ItemsReplaced.Connect(&recorder, &Recorder::Replaced);
    MailDatabase sms(Bstrlib::BString(u"SMS"), log);
    MailWhereCondition where;
    auto all = sms.SelectMail(&where, nullptr);
    const auto read = [&](const char16_t *subject) {
        for (int i = 0; i < all->GetCount(); ++i)
            if (auto message = all->GetShared(i); message && message->GetSubject() == Bstrlib::BString(subject))
                message->SetUnread(false);
    };
    const struct {
        const char16_t *read;
        std::vector<int> unread;       // each conversation's count after
        std::vector<std::string> seen; // the changes told so far
    } steps[] = {
        {u"hello?", {1, 1}, {}},
        {u"are you there?", {0, 1}, {"replaced 0 1"}},
        {u"from Ann", {0, 0}, {"replaced 0 1", "replaced 1 1"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(platform::text::ToUtf8(step.read));
        read(step.read);
        EXPECT_TRUE(ui.RunUntil([&] {
            HeldTimers::Tick();
            return list->GetUnreadCount(0) == step.unread[0] && list->GetUnreadCount(1) == step.unread[1];
        }));
        for (const std::string &change : step.seen)
            EXPECT_NE(std::find(seen.begin(), seen.end(), change), seen.end()) << change;
    }
    list->ItemsReplaced.Disconnect(&recorder, &Recorder::Replaced);
}

// The descriptors this process holds on the file.
int DescriptorsOn(const std::string &file)
{
    const std::filesystem::path wanted = std::filesystem::canonical(file);
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        count += !error && target == wanted;
    }
    return count;
}

// The page opens the text messages' store and lists its conversations over one
// session, one connection to the store and the one its change watch keeps: the
// list and its query log on no sessions of their own.
TEST_F(ConversationListTest, TheListAndThePagesStoreShareOneSession)
{
    Sms(u"+351 912 345 678", u"hello", At(1, 9, 0));
    const std::string file = root.Path() + "/messages.db";
    const int before = DescriptorsOn(file);
    MailDatabase sms(Bstrlib::BString(u"SMS"), log);
    const int store = DescriptorsOn(file);
    EXPECT_EQ(store - before, 2) << "the store's session is a connection and its watch's";
    auto list = Conversations();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(DescriptorsOn(file), store) << "the list logged on sessions of its own";
}

// A long store's texts, as its seed lists them: who, which way, when (minutes
// from the first of December), in the order written to the store.
struct Text {
    int person;
    bool sent;
    int minute;
};
struct StoreShape {
    const char *name;
    std::vector<Text> (*texts)();
};

std::vector<Text> OnePerPersonNewestLast()
{
    std::vector<Text> texts;
    for (int i = 0; i < 600; ++i)
        texts.push_back({i, false, i});
    return texts;
}
std::vector<Text> SentNewestButWrittenFirst()
{
    std::vector<Text> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back({350 + i, true, 400 + i});
    for (int i = 0; i < 350; ++i)
        texts.push_back({i, false, i});
    return texts;
}
std::vector<Text> ManyTextsEachBothWaysWrittenOutOfOrder()
{
    std::vector<Text> texts;
    for (int i = 0; i < 900; ++i) {
        const int at = i * 37 % 900;
        texts.push_back({at * 7 % 120, at % 3 == 0, at});
    }
    return texts;
}
std::vector<Text> AllAtOneMinute()
{
    std::vector<Text> texts;
    for (int i = 0; i < 600; ++i)
        texts.push_back({i % 500, i % 2 == 1, 5});
    return texts;
}
std::vector<Text> OnePersonsLongRunNewest()
{
    std::vector<Text> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back({1 + i, false, i});
    for (int i = 0; i < 300; ++i)
        texts.push_back({0, i % 4 == 0, 400 + i});
    return texts;
}

void PrintTo(const StoreShape &shape, std::ostream *out)
{
    *out << shape.name;
}

const StoreShape kShapes[] = {
    {"OnePerPersonNewestLast", &OnePerPersonNewestLast},
    {"SentNewestButWrittenFirst", &SentNewestButWrittenFirst},
    {"ManyTextsEachBothWaysWrittenOutOfOrder", &ManyTextsEachBothWaysWrittenOutOfOrder},
    {"AllAtOneMinute", &AllAtOneMinute},
    {"OnePersonsLongRunNewest", &OnePersonsLongRunNewest},
};

class ConversationListLoadTest : public ConversationListTest, public ::testing::WithParamInterface<StoreShape> {
protected:
    static std::string Number(int person) { return "+44 7700 9" + std::to_string(10000 + person); }
    static std::string When(int minute)
    {
        char text[32];
        std::snprintf(text, sizeof text, "2026-12-%02d %02d:%02d", 1 + minute / 1440, minute / 60 % 24, minute % 60);
        return text;
    }
    static std::uint64_t Time(int minute) { return At(1 + minute / 1440, minute / 60 % 24, minute % 60); }
    // Each conversation as its person, from the address it shows.
    std::vector<int> People(ConversationList &list) const
    {
        std::vector<int> people;
        for (int i = 0; i < list.GetCount(); ++i) {
            const auto found = person.find(platform::text::ToUtf8(list.GetAddress(i).view()));
            people.push_back(found == person.end() ? -1 : found->second);
        }
        return people;
    }
    // What holds at every moment: the conversations listed are the newest ones, each
    // once and as its person's newest text, newest first. Each rule reports the
    // first conversation or person that breaks it, and how many do.
    void ExpectNewestInOrder(ConversationList &list, const std::vector<int> &people) const
    {
        std::map<int, bool> listed;
        std::vector<std::string> broken[3]; // twice, not the newest text, out of order
        std::uint64_t last = ~std::uint64_t(0);
        for (int i = 0; i < list.GetCount(); ++i) {
            const int who = people[std::size_t(i)];
            ASSERT_TRUE(newest.count(who)) << "conversation " << i << " is nobody's";
            const std::string where = "conversation " + std::to_string(i) + " (person " + std::to_string(who) + ")";
            if (!listed.emplace(who, true).second)
                broken[0].push_back(where);
            const std::uint64_t time = const_cast<MailMessage *>(list.GetItem(i))->GetDeliveryFileTime();
            if (time != Time(newest.at(who)))
                broken[1].push_back(where);
            if (time > last)
                broken[2].push_back(where);
            last = time;
        }
        std::vector<int> newer; // than the last listed, and not listed
        for (const auto &[who, minute] : newest)
            if (!listed.count(who) && Time(minute) > last)
                newer.push_back(who);
        const char *rules[] = {"listed twice", "not its person's newest text", "newer than the one above it"};
        for (int rule = 0; rule < 3; ++rule)
            EXPECT_TRUE(broken[rule].empty()) << broken[rule].size() << " " << rules[rule] << ", the first "
                                              << (broken[rule].empty() ? "" : broken[rule][0]);
        EXPECT_TRUE(newer.empty()) << newer.size() << " people newer than the last of the " << list.GetCount()
                                   << " listed are not listed, the first person " << (newer.empty() ? -1 : newer[0]);
    }

    // A received text is read or not by its minute, so a person's unread texts
    // lie anywhere in the store.
    static int Read(const Text &text) { return text.minute % 5 == 0 ? 1 : 0; }
    // What holds at every moment too: each conversation counts all its person's
    // unread texts, loaded yet or not. Reports the first that does not.
    void ExpectStoresUnread(ConversationList &list, const std::vector<int> &people) const
    {
        std::vector<std::string> wrong;
        for (int i = 0; i < list.GetCount(); ++i) {
            const auto found = unread.find(people[std::size_t(i)]);
            const int expected = found == unread.end() ? 0 : found->second;
            if (list.GetUnreadCount(i) != expected)
                wrong.push_back("conversation " + std::to_string(i) + " counts " +
                                std::to_string(list.GetUnreadCount(i)) + " unread of " + std::to_string(expected));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " conversations count wrongly, the first "
                                   << (wrong.empty() ? "" : wrong[0]);
    }

    std::map<std::string, int> person;
    std::map<int, int> newest; // person: minute of their newest text
    std::map<int, int> unread; // person: their received texts not read
};

// Whether a conversation holds unread texts is told right from the first slice,
// however old they are, and the rest of the store changes no mark.
TEST_P(ConversationListLoadTest, TheFirstSliceListsTheNewestConversationsInOrderAndTheRestOnlyAddsOlderOnes)
{
    const std::vector<Text> texts = GetParam().texts();
    int received = 0;
    {
        std::ofstream seed(root.Path() + "/messages.txt", std::ios::binary | std::ios::app);
        for (const Text &t : texts) {
            const std::string number = Number(t.person), when = When(t.minute);
            const std::string text = "text at " + std::to_string(t.minute);
            if (t.sent)
                seed << "message\tSMS\tsent\tIPM.SMStext\tMe\t+15550000\t" << text << "\t" << when << "\t1\t" << number
                     << "\tplain:" << text << "\n";
            else
                seed << "message\tSMS\tinbox\tIPM.SMStext\t" << number << "\t" << number << "\t" << text << "\t" << when
                     << "\t" << Read(t) << "\t+15550000\tplain:" << text << "\n";
            person[number] = t.person;
            newest[t.person] = std::max(newest[t.person], t.minute);
            received += !t.sent;
            unread[t.person] += !t.sent && !Read(t);
        }
    }
    ASSERT_GT(texts.size(), MailQueryResult::kLoadSlice) << "the store must be longer than a slice";

    auto list = Conversations();
    // As the page first shows it: nothing of the rest has loaded.
    const std::vector<int> first = People(*list);
    ASSERT_GT(first.size(), 0u);
    ExpectNewestInOrder(*list, first);
    ExpectStoresUnread(*list, first);

    std::vector<std::string> changes;
    struct Recorder {
        ConversationList &list;
        std::vector<std::string> &changes;
        int count;
        void Added(int at, int n)
        {
            changes.push_back((at == count ? "added at the end " : "added at " + std::to_string(at) + " ") +
                              std::to_string(n));
            count = list.GetCount();
        }
        void Removed(int at, int n) { changes.push_back("removed " + std::to_string(at) + " " + std::to_string(n)); }
        void Replaced(int at, int n) { changes.push_back("replaced " + std::to_string(at) + " " + std::to_string(n)); }
        void Reset() { changes.push_back("reset"); }
    } recorder{*list, changes, list->GetCount()};
    list->ItemsAdded.Connect(&recorder, &Recorder::Added);
    list->ItemsRemoved.Connect(&recorder, &Recorder::Removed);
    list->ItemsReplaced.Connect(&recorder, &Recorder::Replaced);
    list->CollectionReset.Connect(&recorder, &Recorder::Reset);
    EXPECT_TRUE(ui.RunUntil([&] { return list->GetCount() == int(newest.size()); }))
        << list->GetCount() << " of " << newest.size() << " conversations";
    ASSERT_TRUE(ui.RunUntil([&] { return list->GetReceivedCount() == received; }));
    list->ItemsAdded.Disconnect(&recorder, &Recorder::Added);
    list->ItemsRemoved.Disconnect(&recorder, &Recorder::Removed);
    list->ItemsReplaced.Disconnect(&recorder, &Recorder::Replaced);
    list->CollectionReset.Disconnect(&recorder, &Recorder::Reset);

    const std::vector<int> all = People(*list);
    ExpectNewestInOrder(*list, all);
    ExpectStoresUnread(*list, all);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "the first conversations listed moved";
    EXPECT_TRUE(std::all_of(changes.begin(), changes.end(), [](const std::string &change) {
        return change.rfind("added at the end ", 0) == 0;
    })) << ::testing::PrintToString(changes);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ConversationListLoadTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<StoreShape> &info) { return info.param.name; });

} // namespace
