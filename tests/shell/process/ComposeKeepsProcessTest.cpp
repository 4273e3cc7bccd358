// What a person writes is kept and sent only when it can be, as a person meets
// it on the bundled pages: without the phone's network (flight mode, no signal,
// no SIM) Send and Call say why and place nothing, and the text stays for Send
// once the network is back; a half-written text is there again when the person
// comes back to write to the same person, in the text box, which has the keys'
// focus, and Send sends what the box shows; the To line never sends a cut
// number; a notice goes when its cause goes.
#include "tests/shell/process/ComposerAtHomeTest.h"

#include "platform/pim/MessageDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace compose_keeps_process_test {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using namespace shelltest::composeplaces;
using shelltest::CountNear;
using shelltest::Framed;
using shelltest::Rgb;
using shelltest::StoredTextsTo;

// Page pixels (tools/make-content) besides the places every compose test taps: the
// contact page's Call button and its status, the compose page's To line; the To
// line's box and the text's box, as the keys' focus mark frames them.
constexpr int kCallX = 240, kCallY = 486;
constexpr int kToX = 240, kToY = 86;
const Area kComposeTo{84, 68, 372, 36};
const Area kPersonStatus{24, 414, 432, 36};
const Area kToBox{80, 70, 376, 34};
const Area kTextBox{24, 112, 432, 140};
const Rgb kRed{214, 64, 56};
const Rgb kGreen{30, 140, 64};

const std::string kAna = "+351 912 345 678";

// The texts the store holds to an address, sent or on their way.
int TextsTo(const std::string &deviceRoot, const std::string &address)
{
    namespace db = platform::pim::messagedb;
    sqlite3 *store = db::OpenExisting(deviceRoot);
    if (!store)
        return -1;
    int count = 0;
    {
        db::Statement rows(store, "SELECT count(*) FROM messages m JOIN folders f ON f.id = m.folder"
                                  " JOIN recipients r ON r.message = m.id WHERE f.role IN (?, ?) AND r.address = ?");
        rows.Bind(1, std::int64_t(db::FolderRole::Sent))
            .Bind(2, std::int64_t(db::FolderRole::Outgoing))
            .Bind(3, std::string_view(address));
        if (rows.Step())
            count = int(rows.Int(0));
    }
    sqlite3_close(store);
    return count;
}

// Waits until the store holds that many texts to the address (the composer
// writes them a moment after Send); the count found last.
int TextsToBecome(const std::string &deviceRoot, const std::string &address, int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int found = TextsTo(deviceRoot, address);
    while (found != expected && std::chrono::steady_clock::now() < deadline)
        found = TextsTo(deviceRoot, address);
    return found;
}

class ComposeKeepsProcessTest : public ComposerAtHomeTest {
protected:
    // From home: People, its Favourites, Ana's tile, her contact page.
    void OpenAna()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kPeopleX, kPeopleY, "Trelin://people.page"));
        ASSERT_TRUE(shell.TapTo(397, 29, "Trelin://favourites.page")); // the people list's Favourites
        ASSERT_TRUE(shell.Logs("favourites: tile Ana Moreira", from));
        ASSERT_TRUE(shell.TapTo(kFirstTileX, kFirstTileY, "Trelin://contact.page?id="));
    }

    // The red notice gone from the compose page.
    bool NoRedNotice()
    {
        return shell.WaitForShot(
            [](const shelltest::Picture &shot) { return CountNear(shot, kComposeStatus, kRed, 40) == 0; });
    }
};

// Each state that keeps the phone off its network, and how to leave it.
struct Offline {
    std::vector<std::string> enter;
    std::vector<std::string> leave;
    std::string why;
};

TEST_F(ComposeKeepsProcessTest, WithoutTheNetworkSendAndCallSayWhyPlaceNothingAndKeepTheText)
{
    const Offline states[] = {
        {{"flightmode", "on"}, {"flightmode", "off"}, "flight mode is on"},
        {{"signal", "0"}, {"signal", "75"}, "there is no signal"},
        {{"sim", "imsi", "none"}, {"sim", "imsi", "001010123456789"}, "there is no SIM card"},
    };
    const int callsBefore = shell.OutgoingCallsTo(kAna);
    ASSERT_GE(callsBefore, 0);
    // Ana's conversation holds texts sent to her before.
    int sent = TextsTo(shell.DevicePath(""), kAna);
    ASSERT_GE(sent, 0);
    OpenAna();
    ASSERT_FALSE(HasFatalFailure());
    for (const Offline &state : states) {
        SCOPED_TRACE(state.why);
        ASSERT_EQ(shell.RunDevice(state.enter), 0);

        // Call: the page says why; no call, none in the history.
        std::size_t from = shell.LogSize();
        const std::vector<int> quiet = shell.Settled(kPersonStatus);
        ASSERT_EQ(shell.Tap(kCallX, kCallY), 0);
        ASSERT_TRUE(shell.Logs("contact: not calling " + kAna + ", " + state.why, from));
        EXPECT_TRUE(shell.Changes(kPersonStatus, quiet)) << "the contact page says why";
        EXPECT_EQ(shell.Log().find("contact: calling", from), std::string::npos);

        // Text: Send says why in red, sends nothing and keeps the text.
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kTextX, kTextY, "Trelin://compose.page"));
        Type("Late again");
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        ASSERT_TRUE(shell.Logs("compose: status Not sent: " + state.why + ". Your text is kept", from));
        EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kRed, 40)) << "the reason shows in red";
        EXPECT_EQ(CountNear(shell.Shot(), kComposeStatus, kGreen, 40), 0) << "nothing says it went";
        EXPECT_EQ(TextsTo(shell.DevicePath(""), kAna), sent) << "nothing is sent or queued";

        // Away and back to Ana's Text: the text is there.
        from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
        ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kTextX, kTextY, "Trelin://compose.page"));
        EXPECT_TRUE(shell.Logs("compose: draft found, to " + kAna + " | Late again\n", from));

        // The network back: the notice goes, and Send sends the kept text.
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        ASSERT_TRUE(shell.Logs("compose: status Not sent: " + state.why, from));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice(state.leave), 0);
        EXPECT_TRUE(shell.Logs("compose: status cleared", from));
        EXPECT_TRUE(NoRedNotice()) << "the reason outlives its cause";
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        ASSERT_TRUE(shell.Logs("compose: status Sent to Ana Moreira, " + kAna, from));
        ++sent;
        ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
        EXPECT_EQ(TextsToBecome(shell.DevicePath(""), kAna, sent), sent);
    }
    EXPECT_EQ(shell.OutgoingCallsTo(kAna), callsBefore) << "a call joined the history without the network";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeKeepsProcessTest, AHalfWrittenTextIsThereAgainForTheSamePersonAndGoneOnceSent)
{
    // A new text: the number and the text, then Home.
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
    const std::vector<int> emptyTo = shell.Settled(kComposeTo);
    const std::vector<int> emptyText = shell.Settled(kComposeText);
    Type("0409876543");
    ASSERT_EQ(shell.Key("Return"), 0);
    Type("Running late");
    const std::vector<int> written = shell.Settled(kComposeText);
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kHomeSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    ASSERT_TRUE(shell.Logs("compose: draft kept", from));

    // New text again: both are back, on the page.
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
    EXPECT_TRUE(shell.Logs("compose: draft found, to 0409876543 | Running late\n", from));
    EXPECT_TRUE(shell.Changes(kComposeTo, emptyTo)) << "the number is not shown";
    EXPECT_TRUE(shell.Changes(kComposeText, emptyText)) << "the text is not shown";
    EXPECT_TRUE(shell.LooksLike(kComposeText, written)) << "the box does not show the text as it was left";
    // The keys go where the typing goes: into the text, whose box has the mark.
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return Framed(shot, kTextBox) && !Framed(shot, kToBox);
    })) << "the focus mark is not round the text box";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(shell.Logs("compose: status Sent to 0409876543", from));
    ASSERT_TRUE(shell.Shown("Trelin://messaging.page", from));
    EXPECT_EQ(TextsToBecome(shell.DevicePath(""), "0409876543", 1), 1);
    EXPECT_EQ(StoredTextsTo(shell.DevicePath(""), "0409876543"), std::vector<std::u16string>{u"Running late"});
    // Sent: nothing is kept.
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
    ASSERT_TRUE(shell.Logs("compose: to ", from));
    EXPECT_EQ(shell.Log().find("compose: draft found", from), std::string::npos);

    // A contact's Text, left with Back: there again from the contact's page.
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
    ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    OpenAna();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.TapTo(kTextX, kTextY, "Trelin://compose.page"));
    Type("Half a thought");
    const std::vector<int> half = shell.Settled(kComposeText);
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kTextX, kTextY, "Trelin://compose.page"));
    EXPECT_TRUE(shell.Logs("compose: draft found, to " + kAna + " | Half a thought\n", from));
    EXPECT_TRUE(shell.LooksLike(kComposeText, half)) << "the box does not show the text as it was left";
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) { return Framed(shot, kTextBox); }))
        << "the focus mark is not round the text box";
    // The page says the text is as it was left, until it is not: the first key typed
    // takes the notice away.
    EXPECT_TRUE(shell.Logs("compose: status Not sent yet: your text is as you left it", from));
    EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kGreen, 40)) << "the found text is not said";
    from = shell.LogSize();
    Type(" and more");
    EXPECT_TRUE(shell.Logs("compose: status cleared", from));
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return CountNear(shot, kComposeStatus, kGreen, 40) == 0;
    })) << "\"as you left it\" outlives the change";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeKeepsProcessTest, TheToLineSendsNoCutNumberAndEachNoticeGoesWithItsCause)
{
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
    ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));

    // A letter: the notice, gone with the next digit.
    Type("040");
    from = shell.LogSize();
    Type("x");
    ASSERT_TRUE(shell.Logs("compose: status The To line takes a number", from));
    EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kRed, 40));
    from = shell.LogSize();
    Type("9");
    EXPECT_TRUE(shell.Logs("compose: status cleared", from));
    EXPECT_TRUE(NoRedNotice()) << "the To line's notice stays over a good number";

    // Send with no text: the notice, gone once there is a text.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(shell.Logs("compose: status Type a message first", from));
    ASSERT_EQ(shell.Key("Return"), 0);
    from = shell.LogSize();
    Type("Hi");
    EXPECT_TRUE(shell.Logs("compose: status cleared", from));
    EXPECT_TRUE(NoRedNotice()) << "\"Type a message first\" stays over a typed text";

    // A number longer than the line takes: refused, said, and never sent cut.
    ASSERT_EQ(shell.Tap(kToX, kToY), 0);
    const std::string digits = "5550199001122334455667788990011223344556";
    from = shell.LogSize();
    Type(digits);
    ASSERT_TRUE(shell.Logs("compose: status A number has at most 32 characters", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    ASSERT_TRUE(shell.Logs("compose: status The number is too long", from));
    EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kRed, 40));
    for (const std::string &cut : {"0409" + digits.substr(0, 28), "0409" + digits})
        EXPECT_EQ(TextsTo(shell.DevicePath(""), cut), 0) << "sent to a cut number";
    EXPECT_EQ(shell.Log().find("compose: sent to", from), std::string::npos);
    // Shortened by the person: the notice goes and the number they see is sent.
    from = shell.LogSize();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(shell.Key("BackSpace"), 0);
    EXPECT_TRUE(shell.Logs("compose: status cleared", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    const std::string shown = "0409" + digits.substr(0, 8);
    ASSERT_TRUE(shell.Logs("compose: status Sent to " + shown, from));
    EXPECT_EQ(TextsToBecome(shell.DevicePath(""), shown, 1), 1);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace compose_keeps_process_test
