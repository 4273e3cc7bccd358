// The generators of the messaging pages from Lua: library generators over
// accounts and messages, and the conversation generators whose groups come from
// the scripts' GroupFunction handlers (none, one or two), with headers and rows
// from the list page's library.
#include "foundation/SwigBinding.h"
#include "listsources/SimpleCollection.h"
#include "services/messaging/MessagingGenerators.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Movie.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/Narrow.h"
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/seqlists/ListPageMovie.h"
#include "tests/tavra/seqlists/SeqListFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lodrin::swig::Type;
using Trelin::database::IThreadedMessage;
using Sequential = tavra::SequentialItemGeneratorBase<IThreadedMessage>;

// A conversation entry with the fields the tests group by.
class Entry : public IThreadedMessage {
public:
    // Only the type, sender and body are filled in: handlers group by sender or body, and Describe
    // prints the body.
    Entry(const char16_t *sender, const char16_t *body)
    {
        m_type = u"SMS";
        m_sender = sender;
        m_body = body;
    }
};

// SetUp gives the script the movie and the entries, a test's script makes the global "gen", and
// Hosted connects that generator to the host. Forward and Backward then realise the whole list
// from either end and describe the result as text. TearDown undoes this in reverse.
class MessagingGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(s.Require("messaging_svc"), "");
        // The list page's movie, in the device root the store lives in.
        testsupport::MovieDocumentWriter::WriteFile(root.Path() + "/listpage.tavra",
                                                    testsupport::MovieDocumentWriter::Write(listpage::Document()));
        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(u"\\listpage.tavra", u"en-US"));
        // Entries of one sender stand next to each other, giving groups of two, two and one. Each
        // body is unique, so a description shows exactly which record is meant.
        for (auto [sender, body] : {std::pair{u"Ana", u"a1"}, {u"Ana", u"a2"}, {u"Bo", u"b1"}, {u"Bo", u"b2"}, {u"Cy", u"c1"}})
            entries->AddItem(Entry(sender, body));
        s.Set("movie", movie.get(), Type<tavra::Movie>::descriptor);
        // The cast makes the pointer match the interface named by the descriptor, since the script
        // side works with that type and not with SimpleCollection.
        s.Set("entries", static_cast<ICollection<IThreadedMessage> *>(entries.get()),
              Type<ICollection<IThreadedMessage>>::descriptor);
        // Connected last, so assertions are gathered from the test itself and its clean-up, not
        // from the loading above.
        tavra::Debug::OnTrace.Connect(this, &MessagingGeneratorTest::OnAssert);
    }
    // The generator is finalized first, while "gen" still keeps it alive, and then released and
    // collected while the host, movie and library exist. The trace handler goes last, because it
    // points into this fixture.
    void TearDown() override
    {
        // It is null when the test hosted nothing through Hosted, or has already finished its
        // generator and cleared the pointer.
        if (made) {
            made->Reset();
            if (made->IsInitialized())
                made->Finalize();
        }
        s.Run("gen = nil");
        s.Collect();
        tavra::Debug::OnTrace.Disconnect(this, &MessagingGeneratorTest::OnAssert);
    }

    void OnAssert(const char16_t *text) { asserts.push_back(text); }
    // Counts the gathered texts that contain the expression; each match adds one.
    int Asserted(const std::u16string &expression) const
    {
        int n = 0;
        for (const std::u16string &text : asserts)
            n += text.find(expression) != std::u16string::npos;
        return n;
    }

    // The script's generator "gen", hosted.
    Sequential &Hosted()
    {
        // The conversion checks the script object's type and gives a pointer to the Sequential
        // base. The cast from void* below is valid only because the descriptor names that same
        // type.
        void *object = nullptr;
        lua_getglobal(s.L, "gen");
        EXPECT_TRUE(lodrin::swig::ConvertPointer(s.L, -1, &object, Type<Sequential>::descriptor));
        // Takes the global off the Lua stack again, so repeated calls leave the stack as they
        // found it.
        lua_pop(s.L, 1);
        made = static_cast<Sequential *>(object);
        made->Initialize(&host, &platformObject, library.get());
        return *made;
    }

    // "H<body>" for a header, "I<body>" for a row, in realised order.
    static std::string Describe(Sequential &g)
    {
        std::string text;
        // Realised indexes count headers and rows together. A header's data is the first record of
        // its group, so the group of a1 and a2 reads "Ha1 Ia1 Ia2" at indexes 0, 1 and 2.
        for (int ri = 0; ri < g.GetRealizedItemCount(); ++ri) {
            const IThreadedMessage *data = g.GetDataByRealizedIndex(ri);
            text += std::string(text.empty() ? "" : " ") + (g.IsRealizedItemAHeader(ri) ? "H" : "I") +
                    (data ? testsupport::Utf8(const_cast<IThreadedMessage *>(data)->GetMessageBody()) : "?");
        }
        return text;
    }

    // From the first entry to the end.
    static std::string Forward(Sequential &g)
    {
        // Each call of MoveNextTail adds to the end of the window until it returns false, so the
        // loop needs no body.
        g.SetStartIndex(0);
        while (g.MoveNextTail()) {
        }
        return Describe(g);
    }
    // From the last entry back to the start (and its own row after it).
    static std::string Backward(Sequential &g)
    {
        // With five entries this starts at index 4, c1. The list must not be empty, or the start
        // would be -1.
        g.SetStartIndex(g.GetCount() - 1);
        while (g.MovePreviousHead()) {
        }
        // Moving the head covers what lies before the start; the start's own row may still be due
        // at the tail, so the tail is run to its end as well.
        while (g.MoveNextTail()) {
        }
        return Describe(g);
    }

    TestUiDispatcher ui;
    ContentDeviceRoot root;
    testsupport::CoreScriptState s;
    boost::intrusive_ptr<tavra::Movie> movie;
    boost::intrusive_ptr<Trelin::SimpleCollection<IThreadedMessage>> entries{new Trelin::SimpleCollection<IThreadedMessage>};
    // The host, platform and library are declared after the script state and so are destroyed
    // before it. A generator still held by the script would outlive them, which is why TearDown
    // collects it.
    seqtest::TestHost host;
    tavra::Platform platformObject;
    boost::intrusive_ptr<tavra::Library> library{new tavra::Library};
    // Not an owner: the script's "gen" keeps the generator alive. Clear this before dropping "gen"
    // in a test, or TearDown would use a freed object.
    Sequential *made = nullptr;
    std::vector<std::u16string> asserts;
};

// Character 1 of the list page is the row. The handler answers 1 for a new group and 0 for the
// same one; it spells out the numbers because a plain true isn't taken as a new group.
const char kLibraryGenerator[] = R"(
    gen = SequentialLibraryGeneratorIThreadedMessage(entries, movie, 'listpage', 1)
    gen:SetHeaderComponent(movie, 'listpage', 'Header')
    function bySender(a, b) return a:GetSender() ~= b:GetSender() and 1 or 0 end
)";

// Each set of handlers must give the same headers whether the list is realised from the front or
// from the back.
TEST_F(MessagingGeneratorTest, GroupsFollowTheGroupFunctionHandlers)
{
    // Once a handler is connected, the first record starts a group whatever the handler answers,
    // so a constant 0 still gives "Ha1". For the ordered handlers the pair (a2, a1) shows the
    // rule: a2 > a1 holds, so each record gets its own header, while a2 < a1 fails and one header
    // remains.
    struct Case {
        const char *handlers;
        const char *forward, *backward;
    } cases[] = {
        // Without a handler the list has no groups and so no headers.
        {"", "Ia1 Ia2 Ib1 Ib2 Ic1", "Ia1 Ia2 Ib1 Ib2 Ic1"},
        {"gen.GroupFunction:connect(bySender)", "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1", "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1"},
        // The last connected handler's answer counts.
        {"gen.GroupFunction:connect(bySender) gen.GroupFunction:connect(function() return 0 end)", "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1",
         "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1"},
        {"gen.GroupFunction:connect(function() return 0 end) gen.GroupFunction:connect(bySender)",
         "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1", "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1"},
        // Not a number, or a failing handler: no new group.
        {"gen.GroupFunction:connect(function() return true end)", "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1", "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1"},
        {"gen.GroupFunction:connect(function() error('broken') end)", "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1",
         "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1"},
        // The pair comes as (later, earlier) on every path, so an answer that
        // depends on the order groups alike both ways.
        {"gen.GroupFunction:connect(function(a, b) return a:GetMessageBody() > b:GetMessageBody() and 1 or 0 end)",
         "Ha1 Ia1 Ha2 Ia2 Hb1 Ib1 Hb2 Ib2 Hc1 Ic1", "Ha1 Ia1 Ha2 Ia2 Hb1 Ib1 Hb2 Ib2 Hc1 Ic1"},
        {"gen.GroupFunction:connect(function(a, b) return a:GetMessageBody() < b:GetMessageBody() and 1 or 0 end)",
         "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1", "Ha1 Ia1 Ia2 Ib1 Ib2 Ic1"},
    };
    for (const Case &c : cases) {
        // A new generator for each case keeps the handlers of one case out of the next.
        ASSERT_EQ(s.Run(kLibraryGenerator), "");
        ASSERT_EQ(s.Run(c.handlers), "") << c.handlers;
        Sequential &g = Hosted();
        EXPECT_EQ(Forward(g), c.forward) << c.handlers;
        // Runs on the generator that Forward has just filled; setting a new start index begins the
        // window again, so nothing from the first pass may show.
        EXPECT_EQ(Backward(g), c.backward) << c.handlers;
        g.Reset();
        g.Finalize();
        // Cleared before the script lets the generator go, so TearDown won't touch it if a later
        // step fails.
        made = nullptr;
        s.Run("gen = nil");
        s.Collect();
    }
    // Covers all the cases together, including the one with no handler: the group function must
    // not be called while unset.
    EXPECT_EQ(Asserted(u"ScriptGroupFunction.IsSet()"), 0);
}

TEST_F(MessagingGeneratorTest, HeadersAndRowsShowTheirCharactersAndHandlersGetTheRecords)
{
    // The handlers are connected before the generator is hosted, so no item can be created
    // unheard. The record's type and the item's type are both seen from the script.
    ASSERT_EQ(s.Run(std::string(kLibraryGenerator) + R"(
        gen.GroupFunction:connect(bySender)
        created, headers = {}, {}
        gen.ItemCreated:connect(function(m, item) created[#created + 1] = m:GetMessageBody() .. ' ' .. swig_type(item) end)
        gen.HeaderCreated:connect(function(m, item) headers[#headers + 1] = m:GetSender() end)
    )"),
              "");
    Sequential &g = Hosted();
    Forward(g);
    // Asks for all eight realised items, three headers and five rows, so each has been created
    // before the events are counted.
    for (int ri = 0; ri < g.GetRealizedItemCount(); ++ri)
        g.GetItem(ri);
    EXPECT_EQ(s.Eval("table.concat(headers, ',')"), "Ana,Bo,Cy");
    EXPECT_EQ(s.Eval("created[1]"), "a1 tavra::IListItem *");
    EXPECT_EQ(s.Eval("#created"), "5");
    // Gives the name of the character an item shows, or an empty text if its node is no component
    // or has no character bound.
    auto characterOf = [&](int ri) {
        auto *component = dynamic_cast<tavra::Component *>(g.GetItem(ri)->GetNode());
        return component && component->IsCharacterBound() ? testsupport::Utf8(component->GetCharacter()->GetName()) : "";
    };
    EXPECT_EQ(characterOf(0), "Header");
    EXPECT_EQ(characterOf(1), "Row");

    // Records of the realised window; nothing outside it.
    EXPECT_EQ(s.Eval("gen:GetDataByRealizedIndex(1):GetMessageBody()"), "a1");
    EXPECT_EQ(s.Eval("swig_type(gen:GetDataByRealizedIndex(0))"), "Trelin::database::IThreadedMessage *");
    // The window holds indexes 0 to 7, so 8 and -1 are the nearest ones outside it. Both give nil
    // and raise no error.
    EXPECT_EQ(s.Eval("gen:GetDataByRealizedIndex(8)"), "nil");
    EXPECT_EQ(s.Eval("gen:GetDataByRealizedIndex(-1)"), "nil");
    EXPECT_EQ(s.Eval("swig_type(gen.Collection)"), "ICollection<Trelin::database::IThreadedMessage > *");
}

TEST_F(MessagingGeneratorTest, AMissingLibraryOrCharacterKeepsTheHeaderBinding)
{
    ASSERT_EQ(s.Run(std::string(kLibraryGenerator) + "gen.GroupFunction:connect(bySender)"), "");
    // The downcast holds because the script above made "gen" as a library generator of this record
    // type.
    auto *g = static_cast<tavra::SequentialLibraryGenerator<IThreadedMessage> *>(&Hosted());
    ASSERT_TRUE(g->CanCreateHeaders());
    // The cases share one generator and depend on their order: "bound" is the state after that
    // call. A failed lookup keeps the earlier binding, while an empty library name or the number
    // -1 removes it, so the valid call between those two has to bind it again.
    struct Case {
        const char *call;
        bool bound;
    } cases[] = {
        {"gen:SetHeaderComponent(movie, 'no such library', 'Header')", true},
        {"gen:SetHeaderComponent(movie, 'listpage', 'NoSuchCharacter')", true},
        {"gen:SetHeaderComponent(nil, 'listpage', 2)", true},
        {"gen:SetHeaderComponent(movie, 'listpage', 99)", true},
        // A name made of digits is a character number: 2 is the header.
        {"gen:SetHeaderComponent(movie, 'listpage', '2')", true},
        {"gen:SetHeaderComponent(movie, '', 'Header')", false},
        {"gen:SetHeaderComponent(movie, 'listpage', 'Header')", true},
        {"gen:SetHeaderComponent(movie, 'listpage', -1)", false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(s.Run(c.call), "") << c.call;
        EXPECT_EQ(g->CanCreateHeaders(), c.bound) << c.call;
    }
    // Leaving out the character matches no overload, so the call is refused by the wrapper.
    EXPECT_NE(s.Run("gen:SetHeaderComponent(movie, 'listpage')").find(
                  "No matching function for overloaded 'SequentialLibraryGeneratorIThreadedMessage_SetHeaderComponent'"),
              std::string::npos);
    // The last case left no header bound, so one is set again, this time by number, before the
    // list is realised.
    ASSERT_EQ(s.Run("gen:SetHeaderComponent(movie, 'listpage', '2')"), "");
    EXPECT_EQ(Forward(*g), "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1");
}

// Here handlers do the work of the library generator. Each one puts its result in item.value and
// sets handled.value to tell the generator that the script has dealt with the request.
TEST_F(MessagingGeneratorTest, AScriptedGeneratorMakesItsOwnItems)
{
    ASSERT_EQ(s.Run(R"(
        gen = LUASequentialGeneratorIThreadedMessage(entries)
        gen.GroupFunction:connect(function(a, b) return a:GetSender() ~= b:GetSender() and 1 or 0 end)
        gen.ExtendCanCreateHeaders:connect(function(handled) handled.value = true return true end)
        gen.ExtendInternalCreateNode:connect(function(m, item, handled)
            item.value = gen:CreateComponentFromLibrary(movie, 'listpage', 1)
            handled.value = true
        end)
        gen.ExtendInternalCreateHeader:connect(function(m, item, handled)
            item.value = gen:CreateComponentFromLibrary(movie, 'no such library', 2)
            handled.value = true
        end)
    )"),
              "");
    Sequential &g = Hosted();
    // Grouping works as with the library generator: the same senders give the same three headers
    // and five rows.
    EXPECT_EQ(Forward(g), "Ha1 Ia1 Ia2 Hb1 Ib1 Ib2 Hc1 Ic1");
    ASSERT_NE(g.GetItem(1), nullptr);
    ASSERT_NE(g.GetItem(0), nullptr) << "an item without a character all the same";
    auto *row = dynamic_cast<tavra::Component *>(g.GetItem(1)->GetNode());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsCharacterBound());
    // The header's library doesn't exist, yet the script still gets a component. It is hosted as
    // an item and simply has no character bound.
    auto *header = dynamic_cast<tavra::Component *>(g.GetItem(0)->GetNode());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->IsCharacterBound());
    EXPECT_EQ(s.Eval("swig_type(gen)"), "tavra::LUASequentialGenerator<Trelin::database::IThreadedMessage > *");
}

// These generators have no groups: an index goes straight to a record of the selected collection,
// and one past the end gives nil.
TEST_F(MessagingGeneratorTest, LibraryGeneratorsListAccountsAndMessages)
{
    ASSERT_EQ(s.Run(R"(
        accounts = MailAccountDatabase(nil):Select(nil, nil)
        accountGen = LibraryGeneratorMailAccount(accounts, movie, 'listpage', 1)
        messages = MailDatabase('Mail', nil):Select(nil, nil)
        gen2 = LibraryGeneratorMailMessage(messages, movie, 'listpage', 1)
        seen = {}
        gen2.ItemCreated:connect(function(m, item) seen[#seen + 1] = swig_type(m) end)
    )"),
              "");
    EXPECT_EQ(s.Eval("accountGen:GetData(0):GetAccountName()"), "Mail");
    EXPECT_EQ(s.Eval("accountGen:GetData(1)"), "nil");
    EXPECT_EQ(s.Eval("swig_type(gen2:GetData(0))"), "Trelin::database::MailMessage *");
    EXPECT_EQ(s.Eval("gen2:GetData(0):GetSubject() == messages:GetItem(0):GetSubject()"), "true");
    // The record keeps its generator: it outlives the script's hold of both.
    ASSERT_EQ(s.Run("kept = gen2:GetData(0) gen2, messages = nil, nil collectgarbage()"), "");
    // The script has dropped both the generator and the collection, so the subject can be read
    // only if the record itself keeps alive what it needs.
    EXPECT_NE(s.Eval("kept:GetSubject()"), "");
    // Both of the first two arguments are nil, but the one reported is the movie, argument 2.
    EXPECT_NE(s.Run("LibraryGeneratorMailMessage(nil, nil, 'listpage', 1)").find("Invalid argument 2"), std::string::npos);

    void *object = nullptr;
    lua_getglobal(s.L, "accountGen");
    ASSERT_TRUE(lodrin::swig::ConvertPointer(s.L, -1, &object,
                                             Type<tavra::LibraryGenerator<Trelin::database::MailAccount>>::descriptor));
    lua_pop(s.L, 1);
    auto *accountGen = static_cast<tavra::LibraryGenerator<Trelin::database::MailAccount> *>(object);
    // This host is local to the test, while the generator belongs to the script and lives on after
    // it.
    liststest::FakeHost fake;
    accountGen->Initialize(&fake, fake.GetPlatform(), fake.GetLibrary());
    ASSERT_EQ(accountGen->GetCount(), 1);
    // The single account is realised, which puts exactly one item into the host.
    accountGen->RealizeItems(0, 1);
    EXPECT_EQ(fake.HostedCount(), 1u);
    // Needed before the local host goes away. TearDown finalizes only what Hosted returned, and
    // this generator didn't come from there.
    accountGen->Finalize();
}

} // namespace
