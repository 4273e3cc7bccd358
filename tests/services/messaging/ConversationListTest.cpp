// The text-message conversations, one per person: a person is a number however
// it was written, a sent text starts or moves a conversation like a received
// one, the list is newest first and follows arrivals and deletions.
#include "services/messaging/ConversationList.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
