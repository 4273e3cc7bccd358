// One number, one name, as a person meets it: every page that names a number
// names it by the one rule (the last eight digits decide; a shorter number is
// only itself): compose's "Sent to" and To line, the text messages, a
// conversation and a text opened whole, a row of Calls, the call that is on at
// home. Whatever name the network gave a number no contact has ("Pizza"), or the
// name a contact deleted since had when its text came, the number is its name on
// every page, Calls too, and a call back is named as the call it answers.
#include "tests/shell/process/ComposerAtHomeTest.h"
#include "tests/shell/process/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace one_number_one_name_process_test {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using shelltest::Rgb;
using namespace shelltest::composeplaces;

// Page pixels (tools/make-content): the messaging page's New text and its
// text-message bar; compose's Send and status; the calls list's first row and
// the strip under the list that offers a number's call back; home's call line.
constexpr int kSmsBarX = 240, kSmsBarY = 104;
constexpr Rgb kGreen{30, 140, 64};
constexpr int kFirstRowX = 100, kFirstRowY = 80 + 30;
constexpr Area kOffer{24, 496, 432, 38};
constexpr Rgb kOfferGround{214, 230, 218};
constexpr int kOfferCallX = 230 + 54, kOfferY = 499 + 16;
constexpr int kOfferTextX = 344 + 54;
constexpr Area kFirstRow{24, 80, 432, 64};
constexpr Area kHomeCall{94, 48, 292, 22};
constexpr Rgb kCallOnGreen{120, 232, 150};
constexpr int kCancelX = 250 + 75, kDialogButtonY = 314 + 26;
// The text messages' first conversation; a conversation's first text and Reply.
constexpr int kFolderRowX = 120, kFolderFirstRowY = 68 + 30;
constexpr int kTextRowX = 120, kFirstTextY = 68 + 30 + 28;
constexpr int kReplyX = 240, kReplyY = 494;

class OneNumberOneNameProcessTest : public ComposerAtHomeTest {
protected:
    ::testing::AssertionResult SwitchTo(const std::string &url)
    {
        const std::size_t from = shell.LogSize();
        if (shell.RunInstance({"--switchtopage", url}) != 0)
            return ::testing::AssertionFailure() << "no switch to " << url;
        return shell.Shown(url, from);
    }

    // Adds a contact through the device; its id, "" when it was not added.
    std::string AddContact(const std::vector<std::string> &fields)
    {
        // The tool prints the id after what it printed before.
        std::error_code error;
        const auto printedBefore = std::filesystem::file_size(shell.Base() + "/tools.log", error);
        std::vector<std::string> arguments{"contact", "add"};
        arguments.insert(arguments.end(), fields.begin(), fields.end());
        if (shell.RunDevice(arguments) != 0)
            return "";
        std::ifstream output(shell.Base() + "/tools.log");
        std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
        printed.erase(0, error ? 0 : std::size_t(printedBefore));
        const std::size_t end = printed.find_first_not_of("0123456789");
        return printed.substr(0, end);
    }
};

TEST_F(OneNumberOneNameProcessTest, EveryPageNamesANumberByTheOneRule)
{
    // Harbour Taxis, a bundled contact, is 0800 555 0123.
    const struct {
        const char *number;
        const char *name;    // the contact's name every page shows; "": the number alone
        const char *network; // the name the calls come with, which no page shows
        // A contact (first and last name) that had the number when its text and
        // call came, deleted before any page shows them; null: none.
        const char *first = nullptr, *last = nullptr;
    } cases[] = {
        {"5550123", "", "Pizza"}, // seven digits: not the end of the taxis' number
        {"08005550123", "Harbour Taxis", "Taxi Rank"},
        // The store keeps the text's sender as "Smith, John", the contact's
        // file-as name then.
        {"+15550166", "", "J Smith", "John", "Smith"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        const std::string number = c.number, name = c.name;
        const std::string named = name.empty() ? number : name;

        // A text and a missed call from the number, while the contact that had
        // it is there; then the contact is deleted.
        std::string had;
        if (c.first) {
            had = AddContact({std::string("FirstName=") + c.first, std::string("LastName=") + c.last,
                              std::string("FileAs=") + c.last + ", " + c.first,
                              "MobileTelephoneNumber=" + number.substr(0, 2) + " " + number.substr(2)});
            ASSERT_FALSE(had.empty()) << shell.InstanceLog();
        }
        ASSERT_EQ(shell.RunDevice({"sms", "receive", number, "Hello"}), 0) << shell.InstanceLog();
        ASSERT_EQ(shell.RunDevice({"call", "missed", number, c.network}), 0);
        const std::size_t gone = shell.LogSize();
        if (c.first) {
            ASSERT_EQ(shell.RunDevice({"contact", "delete", had}), 0) << shell.InstanceLog();
        }

        // The text messages: the conversation the text began, its head and
        // sender, the text opened whole, and a reply's To line.
        std::size_t from = shell.LogSize();
        ASSERT_TRUE(SwitchTo("Trelin://folder.page?store=" + shelltest::Hex("SMS")));
        EXPECT_TRUE(shell.Logs("folder: row " + named + " | Hello | unread\n", from));
        shell.Settled({24, 68, 432, 60});
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kFolderRowX, kFolderFirstRowY, "Trelin://conversation.page"));
        EXPECT_TRUE(shell.Logs("conversation: title " + named + "\n", from));
        EXPECT_TRUE(shell.Logs("conversation: header " + named + "\n", from));
        EXPECT_TRUE(shell.Logs("conversation: row " + named + " | Hello\n", from));
        shell.Settled({24, 68, 432, 90});
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kTextRowX, kFirstTextY, "Trelin://message.page"));
        EXPECT_TRUE(shell.Logs("message: text from " + named + " | 5 bytes of text", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kBackSoftkeyX), 0);
        ASSERT_TRUE(shell.Shown("Trelin://conversation.page", from));
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kReplyX, kReplyY, "Trelin://compose.page"));
        EXPECT_TRUE(shell.Logs("compose: to " + (name.empty() ? number : name + "  " + number) + "\n", from));

        // Compose: a new text to the number, sent; the page says to whom. (At
        // rest first: a tap too soon after Reply's would be a double tap's.)
        ASSERT_TRUE(SwitchTo("Trelin://messaging.page"));
        shell.Settled({24, kNewTextY - 20, 432, 40});
        ASSERT_TRUE(shell.TapTo(kNewTextX, kNewTextY, "Trelin://compose.page"));
        Type(number);
        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Return"), 0);
        ASSERT_TRUE(shell.Logs("compose: the text follows, to " + number, from));
        Type("Hi");
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
        EXPECT_TRUE(
            shell.Logs("compose: status Sent to " + (name.empty() ? number : name + ", " + number) + "\n", from));
        EXPECT_TRUE(shell.ShowsColour(kComposeStatus, kGreen, 40)) << "the page does not say it was sent";
        ASSERT_TRUE(shell.Shown("Trelin://messaging.page", from));

        // The text messages: the conversation, under the same name.
        from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kSmsBarX, kSmsBarY, "Trelin://folder.page"));
        EXPECT_TRUE(shell.Logs("folder: row " + named + " | You: Hi", from));

        // Calls: the missed call that came first, then another from the number,
        // named by the network: its row, the question before deleting it (held
        // down), and what a tap on it does.
        from = shell.LogSize();
        ASSERT_TRUE(SwitchTo("Trelin://calls.page?filter=all"));
        const std::string detail = name.empty() ? "Not in contacts" : number;
        EXPECT_TRUE(shell.Logs("calls: row missed " + named + " | " + detail + " | ", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "missed", number, c.network}), 0);
        EXPECT_TRUE(shell.Logs("calls: row missed " + named + " | " + detail + " | ", from));
        shell.Settled(kFirstRow);
        from = shell.LogSize();
        EXPECT_TRUE(shell.Hold(kFirstRowX, kFirstRowY, "calls: delete? " + named + " | "))
            << "the question names the call otherwise";
        EXPECT_TRUE(
            shell.Logs("dialog: note The call with " + (name.empty() ? number : name + ", " + number) + ", ", from));
        ASSERT_EQ(shell.Tap(kCancelX, kDialogButtonY), 0);
        ASSERT_TRUE(shell.Logs("calls: answered 1", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
        EXPECT_TRUE(shell.Logs(name.empty() ? "calls: offer " + number + " | " + number : "calls: open " + name, from));

        // Home: a call to the number, placed by another program of the phone
        // under the network's name.
        ASSERT_TRUE(SwitchTo("Trelin://home.page"));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "dial", number, c.network}), 0);
        EXPECT_TRUE(shell.Logs("home: call on " + (name.empty() ? number : name + " " + number) + "\n", from));
        EXPECT_TRUE(shell.ShowsColour(kHomeCall, kCallOnGreen, 20)) << "home shows no call";
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
        ASSERT_TRUE(shell.Logs("home: call ended ", from));
        // No page names the number by the deleted contact's name.
        if (c.last) {
            EXPECT_EQ(shell.Log().find(c.last, gone), std::string::npos) << shell.Log().substr(gone);
        }
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A caller who is no contact came with a name; the call back placed from Calls
// came with none. Both are named alike, by the number, in every filter.
TEST_F(OneNumberOneNameProcessTest, ACallBackIsNamedAsTheCallerItCalls)
{
    ASSERT_TRUE(SwitchTo("Trelin://calls.page?filter=all"));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+15557654", "Jo Stranger"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +15557654 | Not in contacts | ", from));
    shell.Settled({24, 80, 432, 64});
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("calls: offer +15557654 | +15557654", from));
    ASSERT_TRUE(shell.ShowsColour(kOffer, kOfferGround, 6)) << "no offer under the list";

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kOfferCallX, kOfferY), 0);
    ASSERT_TRUE(shell.Logs("calls: call back +15557654", from));
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    ASSERT_TRUE(shell.Logs("calls: history all 32, latest +15557654,", from));
    EXPECT_TRUE(shell.Logs("calls: row outgoing +15557654 | Not in contacts | ", from));
    EXPECT_EQ(shell.Log().find("Jo Stranger", from), std::string::npos)
        << "Calls names the number by the network's name";

    // The outgoing calls alone: the call back is named the same there too.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 330 + 51, 36), 0);
    ASSERT_TRUE(shell.Logs("calls: history outgoing ", from));
    EXPECT_TRUE(shell.Logs("calls: row outgoing +15557654 | Not in contacts | ", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A number no contact has, named by the network ("Pizza"): Calls, compose and the
// text messages all name it by the number, from the Calls row that offered it a
// text to the page's "Sent to".
TEST_F(OneNumberOneNameProcessTest, ANumberTheNetworkNamedIsTheNumberInComposeAsInTheTexts)
{
    ASSERT_TRUE(SwitchTo("Trelin://calls.page?filter=all"));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "5550188", "Pizza"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed 5550188 | Not in contacts | ", from));
    shell.Settled(kFirstRow);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("calls: offer 5550188 | 5550188", from));
    ASSERT_TRUE(shell.ShowsColour(kOffer, kOfferGround, 6)) << "no offer under the list";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kOfferTextX, kOfferY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    EXPECT_TRUE(shell.Logs("compose: to 5550188\n", from)) << "compose names the number apart from the texts";
    Type("Hi");
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kSendX, kSendY), 0);
    EXPECT_TRUE(shell.Logs("compose: status Sent to 5550188\n", from));

    // The text messages name the conversation the same.
    ASSERT_TRUE(SwitchTo("Trelin://messaging.page"));
    from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kSmsBarX, kSmsBarY, "Trelin://folder.page"));
    EXPECT_TRUE(shell.Logs("folder: row 5550188 | You: Hi", from));
    EXPECT_EQ(shell.Log().find("Pizza"), std::string::npos) << "a page names the number Pizza";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A contact added or deleted from outside while Calls shows: the rows follow at
// once, as People's do, and a tap opens what the row now names.
TEST_F(OneNumberOneNameProcessTest, CallsFollowsTheContactsAtOnce)
{
    ASSERT_TRUE(SwitchTo("Trelin://calls.page?filter=all"));
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+15550177"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +15550177 | Not in contacts | ", from));

    from = shell.LogSize();
    ASSERT_EQ(
        shell.RunDevice({"contact", "add", "FirstName=Pia", "LastName=Nowak", "MobileTelephoneNumber=+1 555 0177"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed Pia Nowak | +15550177 | ", from))
        << "the row keeps the number's old name";
    shell.Settled(kFirstRow);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("calls: open Pia Nowak", from));
    ASSERT_TRUE(shell.Logs("contact: Pia Nowak with 1 numbers", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    // The contact's id, from the address of its page.
    const std::string opened = "Navigate in complete: Trelin://contact.page?id=";
    const std::string log = shell.Log();
    const std::size_t at = log.find(opened, from);
    ASSERT_NE(at, std::string::npos);
    const std::string id =
        log.substr(at + opened.size(), log.find_first_not_of("0123456789", at + opened.size()) - (at + opened.size()));
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(SwitchTo("Trelin://calls.page?filter=all"));

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"contact", "delete", id}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("calls: row missed +15550177 | Not in contacts | ", from))
        << "the row keeps the deleted name";
    shell.Settled(kFirstRow);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstRowX, kFirstRowY), 0);
    EXPECT_TRUE(shell.Logs("calls: offer +15550177 | +15550177", from));
    EXPECT_EQ(shell.Log().find("No such contact", from), std::string::npos) << "a tap opens the deleted contact";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace one_number_one_name_process_test
