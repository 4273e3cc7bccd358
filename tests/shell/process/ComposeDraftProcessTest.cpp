// Drafts as a person leaves them on the compose page, judged by the shell's
// settings (HKCU Software\Qxv\Trelin, values "Draft …"), what the page shows and
// what the message store receives: a text is kept as it is typed, so a killed
// shell loses nothing; a page left empty keeps no value at all; a draft longer
// than a text may be comes back cut between characters; a text at its limit
// says so; the To line takes one number; a draft is found by whom it is for,
// whether the person was reached by their contact page or by their number.
#include "tests/shell/process/ComposerAtHomeTest.h"
#include "tests/shell/process/HexText.h"
#include "tests/support/StoreWriterHold.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/RegistryApi.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Named apart: the process tests share unity batches.
namespace compose_draft_process_test {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using namespace shelltest::composeplaces;
using shelltest::CountNear;
using shelltest::Hex;
using shelltest::Rgb;
using shelltest::StoredTextsTo;
namespace registry = platform::registry;

// The red of a notice that says why not.
const Rgb kRed{214, 64, 56};

constexpr char16_t kSettings[] = u"Software\\Qxv\\Trelin";
const std::string kAna = "+351 912 345 678";

class ComposeDraftProcessTest : public ComposerAtHomeTest {
protected:
    // The settings of the device, read and written as another program does.
    struct InDevice {
        explicit InDevice(const std::string &root) { platform::fs::SetDeviceRoot(root); }
        ~InDevice() { platform::fs::SetDeviceRoot({}); }
    };

    // The names of the drafts the settings hold.
    std::vector<std::string> Drafts()
    {
        InDevice device(shell.DevicePath(""));
        std::vector<std::string> names;
        registry::Key key = registry::Key::Null;
        if (registry::OpenKey(registry::HKEY_CURRENT_USER, kSettings, registry::KEY_READ, key) !=
            registry::ERROR_SUCCESS)
            return names;
        std::u16string name;
        for (std::uint32_t i = 0; registry::EnumValue(key, i, name, nullptr) == registry::ERROR_SUCCESS; ++i)
            if (name.starts_with(u"Draft "))
                names.emplace_back(name.begin(), name.end()); // the names are ASCII
        registry::CloseKey(key);
        return names;
    }

    std::u16string Draft(const std::u16string &name)
    {
        InDevice device(shell.DevicePath(""));
        return registry::ReadString(registry::HKEY_CURRENT_USER, kSettings, name);
    }

    // Waits until the settings hold the draft as it is; what they held last.
    std::u16string DraftBecomes(const std::u16string &name, const std::u16string &text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::u16string held = Draft(name);
        while (held != text && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            held = Draft(name);
        }
        return held;
    }

    void PlantDraft(const std::u16string &name, const std::u16string &text)
    {
        InDevice device(shell.DevicePath(""));
        ASSERT_TRUE(registry::WriteString(registry::HKEY_CURRENT_USER, kSettings, name, text));
    }

    // The compose page for a number, as a conversation's Reply opens it.
    void OpenFor(const std::string &number)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://compose.page?to=" + Hex(number)}), 0);
        ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    }

    // From home: Messages, New text message.
    void NewText()
    {
        ASSERT_TRUE(shell.TapTo(kMessagesX, kMessagesY, "Trelin://messaging.page"));
        ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
    }

    // From home: People, its Favourites, Ana's contact page, her Text.
    void WriteToAna()
    {
        std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kPeopleX, kPeopleY, "Trelin://people.page"));
        ASSERT_TRUE(shell.TapTo(397, 29, "Trelin://favourites.page"));
        ASSERT_TRUE(shell.Logs("favourites: tile Ana Moreira", from));
        ASSERT_TRUE(shell.TapTo(kFirstTileX, kFirstTileY, "Trelin://contact.page?id="));
        ASSERT_TRUE(shell.TapTo(kTextX, kTextY, "Trelin://compose.page"));
    }

    void Home()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kHomeSoftkeyX), 0);
        ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    }

    // Send: the page says where it went, and the store then holds the text last.
    ::testing::AssertionResult Sends(const std::string &to, const std::u16string &text)
    {
        const std::size_t from = shell.LogSize();
        if (shell.Tap(kSendX, kSendY) != 0)
            return ::testing::AssertionFailure() << "no tap";
        if (auto said = shell.Logs("compose: sent to " + to + " | ", from); !said)
            return said;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::u16string> texts;
        while (std::chrono::steady_clock::now() < deadline) {
            texts = StoredTextsTo(shell.DevicePath(""), to);
            if (!texts.empty() && texts.back() == text)
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        auto failure = ::testing::AssertionFailure() << "the store holds " << texts.size() << " texts to " << to;
        if (!texts.empty()) {
            const std::u16string &last = texts.back();
            failure << "; the last, " << last.size() << " units long, ends";
            for (std::size_t i = last.size() > 4 ? last.size() - 4 : 0; i < last.size(); ++i)
                failure << " " << std::hex << unsigned(last[i]) << std::dec;
        }
        return failure;
    }
};

TEST_F(ComposeDraftProcessTest, TheTextIsKeptAsItIsTypedAndOutlivesAKilledShell)
{
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    Type("0409876543");
    ASSERT_EQ(shell.Key("Return"), 0);
    Type("Kept as typed");
    // Kept a moment after the last key, without leaving the page.
    ASSERT_EQ(DraftBecomes(u"Draft SMS 0409876543", u"Kept as typed"), u"Kept as typed");
    const std::vector<int> typed = shell.Settled(kComposeText);

    shell.Kill(SIGKILL);
    ASSERT_NE(shell.Wait(std::chrono::seconds(30)), -1);
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from, std::chrono::seconds(60)));
    from = shell.LogSize();
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Logs("compose: draft found, to 0409876543 | Kept as typed\n", from));
    EXPECT_TRUE(shell.LooksLike(kComposeText, typed)) << "the box does not show the kept text";
    EXPECT_TRUE(Sends("0409876543", u"Kept as typed"));
    EXPECT_TRUE(Drafts().empty()) << "a sent text left a draft";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeDraftProcessTest, SteadyTypingIsKeptWhileItGoesOnAndOutlivesAKill)
{
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    Type("0409876500");
    ASSERT_EQ(shell.Key("Return"), 0);
    // A person typing on at their pace: a key every 0.15 to 0.45 s (counted from
    // one key's start to the next, whatever sending one takes), never the 0.7 s
    // still that keeps the text after the last key; killed right after the last.
    const std::string text = "Typing on and on without a pause";
    const int pauses[] = {150, 300, 450, 250, 400, 200, 350};
    auto next = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::this_thread::sleep_until(next);
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauses[i % std::size(pauses)]);
        Type(text.substr(i, 1));
        ASSERT_FALSE(HasFatalFailure());
    }
    shell.Kill(SIGKILL);
    ASSERT_NE(shell.Wait(std::chrono::seconds(30)), -1);
    const std::u16string kept = Draft(u"Draft SMS 0409876500");
    const std::u16string typed(text.begin(), text.end());
    EXPECT_FALSE(kept.empty()) << "nothing of " << text.size() << " characters typed was kept";
    EXPECT_TRUE(typed.starts_with(kept)) << "kept " << kept.size() << " characters that were not typed so";
}

TEST_F(ComposeDraftProcessTest, AStoreAnotherProgramHoldsDelaysTheDraftNeverThePage)
{
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    Type("0409876501");
    ASSERT_EQ(shell.Key("Return"), 0);
    testsupport::StoreWriterHold other(shell.DevicePath("registry.db"));
    ASSERT_TRUE(other.Held());
    std::size_t from = shell.LogSize();
    Type("Busy");
    ASSERT_FALSE(HasFatalFailure());
    // The page keeps it and goes on: well inside the held store's 10 s busy time,
    // which the page waited out before.
    ASSERT_TRUE(shell.Logs("compose: draft kept, to 0409876501 | Busy\n", from, std::chrono::seconds(5)));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Left"), 0);
    EXPECT_TRUE(shell.Logs("textbox: caret 3 of 4", from, std::chrono::seconds(5))) << "the page does not answer";
    const std::vector<int> before = shell.Settled(kComposeText);
    Type("x");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Changes(kComposeText, before, std::chrono::seconds(5))) << "the box does not show the key";
    // The write met the held store, and nothing was written while it was held.
    ASSERT_TRUE(shell.Logs("DraftKeeper: the settings store did not take the drafts yet", 0));
    EXPECT_EQ(Draft(u"Draft SMS 0409876501"), u"");
    other.Release();
    EXPECT_EQ(DraftBecomes(u"Draft SMS 0409876501", u"Busxy"), u"Busxy")
        << "the draft did not land once the store was free";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeDraftProcessTest, APageLeftEmptyKeepsNoDraft)
{
    // Opened and left as they were, or written and emptied again: no value.
    struct Visit {
        std::string number;
        std::vector<std::string> keys;
    };
    const Visit visits[] = {
        {"0401000001", {}},
        {"0401000002", {}},
        {"0401000003", {"o", "k", "BackSpace", "BackSpace"}},
    };
    for (const Visit &visit : visits) {
        SCOPED_TRACE(visit.number);
        OpenFor(visit.number);
        ASSERT_FALSE(HasFatalFailure());
        for (const std::string &key : visit.keys)
            ASSERT_EQ(shell.Key(key), 0) << key;
        const std::size_t from = shell.LogSize();
        Home();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(shell.Logs("compose: draft none", from));
    }
    // A new text whose To line was typed and emptied again.
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    Type("04");
    ASSERT_EQ(shell.Key("BackSpace"), 0);
    ASSERT_EQ(shell.Key("BackSpace"), 0);
    Home();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> kept = Drafts();
    EXPECT_TRUE(kept.empty()) << kept.size() << " drafts, the first " << kept.front();
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeDraftProcessTest, ADraftLongerThanATextComesBackCutBetweenCharactersAndAFullTextSaysSo)
{
    // Kept by an older page or written from outside: 640 bytes and more, the
    // 640th byte inside a character of two, three and four bytes. What comes back
    // (and is sent) ends before that character, with no mark in its place.
    struct Long {
        std::string number;
        std::u16string kept;
        std::u16string shown;
    };
    const std::u16string a637(637, u'a'), a638(638, u'a'), a639(639, u'a');
    const Long drafts[] = {
        {"0402000001", a639 + u"\u00e9tude", a639},
        {"0402000002", a638 + u"\u20ac!", a638},
        {"0402000003", a637 + u"\U0001F600", a637},
    };
    for (const Long &draft : drafts) {
        SCOPED_TRACE(draft.number);
        PlantDraft(u"Draft SMS " + std::u16string(draft.number.begin(), draft.number.end()), draft.kept);
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t from = shell.LogSize();
        OpenFor(draft.number);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(shell.Logs("compose: draft found, to " + draft.number, from));
        EXPECT_TRUE(Sends(draft.number, draft.shown));
        ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    }

    // Full: a character more is refused, and the page says so in red until the
    // text is shorter.
    PlantDraft(u"Draft SMS 0402000004", std::u16string(640, u'b'));
    ASSERT_FALSE(HasFatalFailure());
    OpenFor("0402000004");
    ASSERT_FALSE(HasFatalFailure());
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("c"), 0);
    ASSERT_TRUE(shell.Logs("compose: status A text has at most 640 bytes", from));
    EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kRed, 40)) << "the full text is not said";
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("BackSpace"), 0);
    ASSERT_TRUE(shell.Logs("compose: status cleared", from));
    EXPECT_TRUE(shell.WaitForShot([](const shelltest::Picture &shot) {
        return CountNear(shot, kComposeStatus, kRed, 40) == 0;
    })) << "the notice outlives its cause";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeDraftProcessTest, TheToLineTakesOneNumber)
{
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    std::size_t from = shell.LogSize();
    Type("+351912345678+351 912 345 678");
    ASSERT_TRUE(shell.Logs("compose: status The To line takes one number", from));
    EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kRed, 40)) << "the second number is not said";
    ASSERT_EQ(shell.Key("Return"), 0);
    Type("Hi");
    EXPECT_TRUE(Sends("+351912345678", u"Hi"));
    EXPECT_TRUE(StoredTextsTo(shell.DevicePath(""), "+351912345678+351 912 345 678").empty());
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(ComposeDraftProcessTest, ADraftIsFoundByWhomItIsForHoweverThePersonWasReached)
{
    // Written from Ana's contact page, found by her number on a new text.
    WriteToAna();
    ASSERT_FALSE(HasFatalFailure());
    Type("Half a thought");
    const std::vector<int> half = shell.Settled(kComposeText);
    Home();
    ASSERT_FALSE(HasFatalFailure());
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    std::size_t from = shell.LogSize();
    Type("+351912345678");
    // A pause on the whole number before Return: the page keeps its empty box
    // meanwhile, which must leave what was kept for her as it is.
    ASSERT_TRUE(shell.Logs("compose: draft none, to +351912345678\n", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    EXPECT_TRUE(shell.Logs("compose: draft found, to +351912345678 | Half a thought\n", from));
    EXPECT_TRUE(shell.LooksLike(kComposeText, half)) << "Ana's draft is not in the box";

    // Written further by her number, found on her contact page.
    Type(" and more");
    from = shell.LogSize();
    Home();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("compose: draft kept", from));
    from = shell.LogSize();
    WriteToAna();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Logs("compose: draft found, to " + kAna + " | Half a thought and more\n", from));
    EXPECT_TRUE(Sends(kAna, u"Half a thought and more"));
    // Sent: nothing for her is kept, however she is reached.
    EXPECT_TRUE(Drafts().empty());
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A new text written before its To line, to a person who has an earlier text
// kept: neither is written over. The earlier one stays hers, found from her
// contact page; the new one stays with its To line, and Send sends it alone.
TEST_F(ComposeDraftProcessTest, ATextWrittenBeforeItsToLineLeavesThePersonsEarlierTextAsItIs)
{
    WriteToAna();
    ASSERT_FALSE(HasFatalFailure());
    Type("Half a thought");
    std::size_t from = shell.LogSize();
    Home();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("compose: draft kept, to " + kAna + " | Half a thought\n", from));

    NewText();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shell.Key("Down"), 0);
    Type("Something new");
    ASSERT_EQ(shell.Key("Up"), 0);
    from = shell.LogSize();
    Type("+351912345678");
    ASSERT_EQ(shell.Key("Down"), 0);
    EXPECT_TRUE(shell.Logs("compose: status An earlier text to them is kept apart", from));
    // Said while the line names her: a digit less, and it goes.
    ASSERT_EQ(shell.Key("Up"), 0);
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("BackSpace"), 0);
    EXPECT_TRUE(shell.Logs("compose: status cleared", from));
    Type("8");
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Down"), 0);
    EXPECT_TRUE(shell.Logs("compose: status An earlier text to them is kept apart", from));
    from = shell.LogSize();
    Home();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("compose: draft kept, to +351912345678 | Something new\n", from));

    from = shell.LogSize();
    WriteToAna();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Logs("compose: draft found, to " + kAna + " | Half a thought\n", from))
        << "her earlier text was written over";
    Home();
    ASSERT_FALSE(HasFatalFailure());
    from = shell.LogSize();
    NewText();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Logs("compose: draft found, to +351912345678 | Something new\n", from));
    EXPECT_TRUE(Sends("+351912345678", u"Something new"));

    // Sent: her earlier text is still hers.
    from = shell.LogSize();
    Home();
    ASSERT_FALSE(HasFatalFailure());
    WriteToAna();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shell.Logs("compose: draft found, to " + kAna + " | Half a thought\n", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace compose_draft_process_test
