// Every bundled page by the keys alone, as a person without a finger uses it: the
// page's first control carries the focus mark when the page opens, the arrows move
// the mark over what a finger can tap (buttons, tiles, a list's rows, the list
// scrolling to keep its focused row in view), and Return does what the tap does.
// Judged by the mark's colour round the control on the window and by where Return
// lands.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace keyseverypagetest {

using shelltest::Area;
using shelltest::Framed;
using shelltest::Hex;
using shelltest::Picture;
using shelltest::ShellAtHomeTest;

// One key and where the mark is after it.
struct Step {
    const char *key;
    Area focused;
};

class KeysEveryPageProcessTest : public ShellAtHomeTest {
protected:
    // The mark frames the area (and nothing else shows the mark's colour elsewhere
    // in a way that would make it ambiguous: the frame is checked exactly).
    ::testing::AssertionResult MarkOn(const Area &area)
    {
        if (shell.WaitForShot([&](const Picture &picture) { return Framed(picture, area); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no focus mark round (" << area.x << ", " << area.y << ", " << area.width << ", " << area.height
               << ")\n"
               << shell.Log().substr(shell.Log().rfind("focus: ") == std::string::npos ? 0
                                                                                       : shell.Log().rfind("focus: "));
    }

    // Opens the page by its address and checks its first control has the mark.
    void Open(const std::string &url, const Area &first)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", url}), 0);
        ASSERT_TRUE(shell.Shown(url.substr(0, url.find('?')), from));
        ASSERT_TRUE(MarkOn(first)) << url << ": the first control has the focus";
    }

    // Presses each step's key and checks the mark moved where it says.
    void Walk(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            ASSERT_EQ(shell.Key(step.key), 0) << step.key;
            ASSERT_TRUE(MarkOn(step.focused)) << "after " << step.key;
        }
    }

    // Return held until the page asks `asked` (as a finger held on the row), then let go.
    void HoldReturn(const std::string &asked)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunScreen({"keydown", "Return"}), 0);
        const bool held = shell.Logs(asked, from);
        ASSERT_EQ(shell.RunScreen({"keyup", "Return"}), 0);
        ASSERT_TRUE(held) << "a held Return asks " << asked << "\n" << shell.Log().substr(from);
    }

    // Return, and the log line that says where it landed.
    void Return(const std::string &landed)
    {
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Key("Return"), 0);
        ASSERT_TRUE(shell.Logs(landed, from)) << "Return lands where the tap does";
    }
};

// Home: Music first; the arrows go along and down the buttons, cards and tiles,
// and Return on Calls opens the calls page, where the keys go on: the filters and
// the rows (the list scrolling to keep the focused row in view), Return on a row
// doing what its tap does.
TEST_F(KeysEveryPageProcessTest, HomeToCallsByKeys)
{
    ASSERT_TRUE(MarkOn({14, 60, 76, 40})) << "home opens with its first control focused";
    Walk({{"Right", {390, 60, 76, 40}},  // Weather
          {"Down", {390, 106, 76, 40}},  // Operator
          {"Down", {390, 152, 42, 40}},  // Play
          {"Right", {434, 152, 32, 40}}, // Next
          {"Down", {320, 218, 140, 88}}, // E-mail card
          {"Left", {170, 218, 140, 88}}, // Messages card
          {"Down", {246, 328, 214, 92}}, // Calls tile
          {"Down", {246, 432, 214, 92}}, // Sounds tile
          {"Up", {246, 328, 214, 92}}}); // Calls again
    Return("Navigate in complete: Trelin://calls.page");

    ASSERT_TRUE(MarkOn({24, 14, 102, 44})) << "calls opens with its first filter focused";
    Walk({{"Right", {134, 14, 102, 44}}, {"Left", {24, 14, 102, 44}}});
    // Down into the list: its first row, then the rows below; nine rows down the
    // list has scrolled and the row shows in full at its foot.
    Walk({{"Down", {24, 80, 432, 60}}, {"Down", {24, 144, 432, 60}}});
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(shell.Key("Down"), 0);
    ASSERT_TRUE(shell.Logs("focus: CallRowBar at 24 428 432 60", 0)) << "the eighth row, scrolled into view";
    // Up, row by row, back to the first row at the list's top.
    const std::size_t up = shell.LogSize();
    for (int i = 0; i < 10 && !shell.WaitForLog("focus: CallRowBar at 24 80 432 ", std::chrono::seconds(2), up); ++i)
        ASSERT_EQ(shell.Key("Up"), 0);
    ASSERT_TRUE(MarkOn({24, 80, 432, 60})) << "back on the first row, at the list's top";
    // Return does what the row's tap does: the latest call is a contact's, whose
    // page opens with its first number focused.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("Return"), 0);
    ASSERT_TRUE(shell.Logs("scroll: CallRowBar Return", from));
    ASSERT_TRUE(shell.Logs("calls: open ", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page", from));
    EXPECT_TRUE(MarkOn({24, 168, 432, 240})) << "the contact's numbers have the focus";
}

// Messages, Favourites (to a contact and on to compose), Weather and Music, each
// from its address.
TEST_F(KeysEveryPageProcessTest, MessagesFavouritesWeatherAndMusicAnswerTheKeys)
{
    Open("Trelin://messaging.page", {24, 72, 432, 64});
    Walk({{"Down", {24, 184, 432, 60}},
          {"Down", {24, 468, 432, 52}},
          {"Up", {24, 184, 432, 60}},
          {"Up", {24, 72, 432, 64}}});
    Return("Navigate in complete: Trelin://folder.page");
    // The text messages: the list has the focus, then its first row, the next.
    ASSERT_TRUE(MarkOn({24, 68, 432, 352}));
    Walk({{"Down", {24, 68, 432, 64}}, {"Down", {24, 136, 432, 64}}});

    Open("Trelin://favourites.page", {16, 56, 448, 390});
    Walk({{"Right", {16, 56, 140, 148}}, {"Right", {164, 56, 140, 148}}, {"Left", {16, 56, 140, 148}}});
    Return("Navigate in complete: Trelin://contact.page");
    // The contact: its numbers first, then Call and Text; Text writes to it.
    ASSERT_TRUE(MarkOn({24, 168, 432, 240}));
    Walk({{"Down", {24, 168, 432, 52}}, {"Down", {120, 456, 240, 60}}, {"Right", {368, 456, 88, 60}}});
    Return("Navigate in complete: Trelin://compose.page");

    // Weather: the list of countries has the focus, the letters are above it;
    // typing searches and puts the focus on the first match; Return opens it.
    Open("Trelin://weather.page", {20, 172, 440, 334});
    Walk({{"Down", {20, 172, 440, 40}},
          {"Down", {20, 216, 440, 40}},
          {"Up", {20, 172, 440, 40}},
          {"Up", {20, 138, 32, 28}},
          {"Right", {54, 138, 32, 28}}});
    for (const char *key : {"s", "w", "i"})
        ASSERT_EQ(shell.Key(key), 0);
    ASSERT_TRUE(shell.Logs("weather: query swi", 0));
    Return("weather: country Switzerland");

    Open("Trelin://music.page", {20, 184, 64, 42});
    Walk({{"Right", {90, 184, 88, 42}}, {"Down", {130, 234, 106, 38}}});
}

// Photos, Programs, the operator's two pages and the settings.
TEST_F(KeysEveryPageProcessTest, PhotosProgramsOperatorAndSettingsAnswerTheKeys)
{
    Open("Trelin://photos.page", {20, 66, 450, 420});
    const Area tile{166, 186, 140, 114};
    Walk({{"Right", {20, 66, 140, 114}}, {"Right", {166, 66, 140, 114}}, {"Down", tile}});
    Return("photos: opens IMG_0104.jpg");
    // The picture shown large covers the grid, and no mark shows over it; back
    // at the album, the tile has the mark again.
    EXPECT_TRUE(shell.WaitForShot([&](const Picture &picture) { return !Framed(picture, tile); }))
        << "the mark shows over the picture";
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Logs("photos: back to the album", from));
    EXPECT_TRUE(MarkOn(tile)) << "the album's tile has the mark again";

    Open("Trelin://operator.page", {326, 8, 140, 40});
    Walk({{"Down", {360, 60, 100, 38}}});

    Open("Trelin://settings\\sounds.page", {12, 62, 456, 82});
    Walk({{"Down", {12, 150, 456, 82}}});
}

// The rest of the log's line that holds `text` (the first after `from`), "" when none.
std::string LineAfter(const std::string &log, const std::string &text, std::size_t from)
{
    const std::size_t at = log.find(text, from);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + text.size();
    return log.substr(start, log.find('\n', start) - start);
}

// The page's mark as the focus traces it: "x y width height".
Area TracedArea(const std::string &traced)
{
    Area area{-1, -1, -1, -1};
    std::istringstream(traced) >> area.x >> area.y >> area.width >> area.height;
    return area;
}

// Back brings the mark to the row the keys opened, found by what it shows: what
// came meanwhile stands first, and the opened row is now one lower. An inbox with
// a new mail, Text messages with a text from someone new.
struct CameAbove {
    std::string list;                 // the list's page
    std::string opened;               // the page its row opens
    std::vector<std::string> arrives; // trelin-device's arguments
    bool eml;                         // the third is an e-mail file to write under the shell's base
};

TEST_F(KeysEveryPageProcessTest, BackPutsTheMarkOnTheRowOpenedThoughNewCameAbove)
{
    const std::vector<CameAbove> cases = {
        {"Trelin://folder.page?store=" + Hex("Mail"),
         "Trelin://message.page",
         {"mail", "receive", "/new.eml", "Mail"},
         true},
        {"Trelin://folder.page",
         "Trelin://conversation.page",
         {"sms", "receive", "+447700900555", "Came meanwhile"},
         false},
    };
    for (const CameAbove &c : cases) {
        SCOPED_TRACE(c.list);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", c.list}), 0);
        ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
        ASSERT_TRUE(shell.Logs("focus: FolderList at ", from)) << "the list has the mark first";
        // Into the rows, and on to the second.
        ASSERT_EQ(shell.Key("Down"), 0);
        ASSERT_TRUE(shell.Logs("focus: MessageRowBar at ", from));
        const Area first = TracedArea(LineAfter(shell.Log(), "focus: MessageRowBar at ", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Down"), 0);
        ASSERT_TRUE(shell.Logs("focus: MessageRowBar at ", from));
        const Area second = TracedArea(LineAfter(shell.Log(), "focus: MessageRowBar at ", from));
        ASSERT_TRUE(MarkOn(second));

        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Return"), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: " + c.opened, from));
        const std::string opened = LineAfter(shell.Log(), "folder: open ", from);
        ASSERT_NE(opened, "");

        std::vector<std::string> arrives = c.arrives;
        if (c.eml) {
            arrives[2] = shell.Base() + arrives[2];
            std::ofstream out(arrives[2], std::ios::binary);
            out << "From: Tomas Lind <tomas@example.se>\r\nTo: Me <me@example.org>\r\nSubject: Came meanwhile\r\n"
                   "Date: Fri, 01 Jan 2027 09:00:00 +0000\r\n"
                   "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nJust now.\r\n";
        }
        ASSERT_EQ(shell.RunDevice(arrives), 0);

        from = shell.LogSize();
        ASSERT_EQ(shell.Key("F1"), 0);
        ASSERT_TRUE(shell.Shown("Trelin://folder.page", from));
        ASSERT_TRUE(shell.Logs("| Came meanwhile", from)) << "what came is listed";
        // The opened row, one lower now, has the mark; Return opens it again.
        const Area below{second.x, second.y + (second.y - first.y), second.width, second.height};
        ASSERT_TRUE(MarkOn(below));
        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Return"), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: " + c.opened, from));
        EXPECT_EQ(LineAfter(shell.Log(), "folder: open ", from), opened) << "the row opened before";
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A question has the keys while it shows: its Cancel, which changes nothing, has
// the mark first and the page's mark goes; the arrows go between its answers and
// reach nothing under it, Return answers, and the page's focus is where it was
// once the question has gone. A held Return on a row asks what a finger held on
// it asks.
TEST_F(KeysEveryPageProcessTest, AQuestionHasTheKeysWhileItShows)
{
    const Area music{14, 60, 76, 40};
    const Area ok{80, 314, 150, 52}, cancel{250, 314, 150, 52};
    ASSERT_TRUE(MarkOn(music));
    // Home's right softkey asks whether to leave; Down would be Photos on home.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("F2"), 0);
    ASSERT_TRUE(shell.Logs("dialog: asks Leave Trelin?", from));
    ASSERT_TRUE(shell.WaitForShot([&](const Picture &picture) {
        return Framed(picture, cancel) && !Framed(picture, music);
    })) << "Cancel has the mark, and home's mark is gone";
    Walk({{"Down", cancel}, {"Left", ok}, {"Right", cancel}});
    ASSERT_FALSE(HasFatalFailure());
    Return("home: dialog answered 1"); // Cancel
    EXPECT_TRUE(shell.Logs("dialog: cancel", from));
    EXPECT_TRUE(MarkOn(music)) << "home's focus is where it was";
    EXPECT_EQ(shell.Log().find("Trelin://photos.page", from), std::string::npos) << "a key reached the page";

    // Text messages: Björn's conversation is the second row.
    Open("Trelin://messaging.page", {24, 72, 432, 64});
    Return("Navigate in complete: Trelin://folder.page");
    const Area second{24, 136, 432, 64};
    ASSERT_TRUE(MarkOn({24, 68, 432, 352}));
    Walk({{"Down", {24, 68, 432, 64}}, {"Down", second}});
    ASSERT_FALSE(HasFatalFailure());
    from = shell.LogSize();
    HoldReturn("dialog: asks Delete this conversation?");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(MarkOn(cancel));
    // Down would be the next row, Return would open it.
    Walk({{"Down", cancel}});
    Return("delete: conversation kept");
    EXPECT_TRUE(MarkOn(second)) << "the row has the focus again";
    // Held again, and answered OK.
    HoldReturn("dialog: asks Delete this conversation?");
    ASSERT_FALSE(HasFatalFailure());
    Walk({{"Left", ok}});
    Return("folder: deleted the conversation with Bj\xC3\xB6rn \xC3\x85kesson");
    EXPECT_EQ(shell.Log().find("folder: open", from), std::string::npos) << "a key opened a row under the question";
    EXPECT_EQ(shell.Log().find("Trelin://conversation.page", from), std::string::npos);
}

// A row deleted by the keys (Return held on it, the question answered by its
// Delete): the mark comes back as the question goes, with no key pressed, on the
// row now at that place; on the row above when the last row went; on the page's
// next control when the list is left with none. Every list a held Return deletes
// from: Calls, Text messages, an inbox and a conversation.
struct DeletedByKeys {
    const char *name;
    std::string page;     // the list's page
    std::string stranger; // someone new whose texts come first (trelin-device)
    std::vector<std::string> texts;
    std::vector<const char *> keys; // from the page's first control to the row, each tracing `row`
    const char *row;                // the row's part the mark goes round
    const char *asked, *deleted;    // the question, and the page's line once it deleted
    int then;                       // the key's place whose area has the mark after, -1: `control`
    const char *control;
};

TEST_F(KeysEveryPageProcessTest, TheMarkComesBackAtOnceOnARowAfterADeleteByKeys)
{
    // A conversation with someone new, one a case: the page opens anew for each.
    const auto conversation = [](const std::string &number) {
        return "Trelin://conversation.page?address=" + Hex(number) + "&name=" + Hex("Ines");
    };
    const std::vector<DeletedByKeys> cases = {
        {"Calls",
         "Trelin://calls.page?filter=all",
         "",
         {},
         {"Down", "Down"},
         "CallRowBar",
         "Delete this call?",
         "calls: deleted ",
         1,
         nullptr},
        // Björn's conversation is the last of two: the first has the mark after.
        {"TextMessages",
         "Trelin://folder.page",
         "",
         {},
         {"Down", "Down"},
         "MessageRowBar",
         "Delete this conversation?",
         "folder: deleted the conversation",
         0,
         nullptr},
        {"Inbox",
         "Trelin://folder.page?store=" + Hex("Mail"),
         "",
         {},
         {"Down", "Down"},
         "MessageRowBar",
         "Delete this e-mail?",
         "folder: deleted ",
         1,
         nullptr},
        // Up from Reply is the conversation's last row; Up again the one above it.
        {"ConversationLastRow",
         conversation("+447700900777"),
         "+447700900777",
         {"First", "Second"},
         {"Up", "Up", "Down"},
         "ConversationRowBar",
         "Delete this text?",
         "conversation: deleted ",
         1,
         nullptr},
        {"ConversationEmptied",
         conversation("+447700900778"),
         "+447700900778",
         {"Only"},
         {"Up"},
         "ConversationRowBar",
         "Delete this text?",
         "conversation: deleted ",
         -1,
         "ConversationReply"},
    };
    const Area ok{80, 314, 150, 52};
    for (const DeletedByKeys &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = c.page.substr(0, c.page.find('?'));
        for (const std::string &text : c.texts)
            ASSERT_EQ(shell.RunDevice({"sms", "receive", c.stranger, text}), 0);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", c.page}), 0);
        ASSERT_TRUE(shell.Shown(page, from));
        ASSERT_TRUE(shell.Logs("focus: ", from)) << "the page's first control has the mark";
        if (!c.texts.empty()) {
            ASSERT_TRUE(shell.Logs("conversation: row ", from));
        }
        std::vector<Area> areas;
        for (const char *key : c.keys) {
            from = shell.LogSize();
            ASSERT_EQ(shell.Key(key), 0);
            const std::string traced = std::string("focus: ") + c.row + " at ";
            ASSERT_TRUE(shell.Logs(traced, from)) << key;
            areas.push_back(TracedArea(LineAfter(shell.Log(), traced, from)));
        }
        ASSERT_TRUE(MarkOn(areas.back()));
        HoldReturn(std::string("dialog: asks ") + c.asked);
        ASSERT_FALSE(HasFatalFailure());
        Walk({{"Left", ok}});
        ASSERT_FALSE(HasFatalFailure());
        from = shell.LogSize();
        ASSERT_EQ(shell.Key("Return"), 0);
        ASSERT_TRUE(shell.Logs(c.deleted, from));
        // No key from here: the mark comes back by itself.
        if (c.then >= 0) {
            const Area &place = areas[std::size_t(c.then)];
            EXPECT_TRUE(MarkOn(place)) << "the mark is back on a row\n" << shell.Log().substr(from);
            EXPECT_TRUE(shell.Logs(std::string("focus: ") + c.row + " at ", from, std::chrono::seconds(1)));
        } else {
            EXPECT_TRUE(shell.Logs(std::string("focus: ") + c.control + " at ", from)) << "the mark is on the page";
        }
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A list changed from outside under the keys' focus (no key, no question): the
// mark is at once where the focus now is. Calls, made again as a call comes: the
// row that had the focus is gone, and the row now at its place has the focus.
// Text messages, as a text comes from someone new above: the focused row moves
// down with its conversation, and the mark with it.
struct ChangedFromOutside {
    const char *name;
    std::string page;                 // the list's page
    std::vector<const char *> keys;   // from the page's first control to the row
    const char *row;                  // the row's part the mark goes round
    std::vector<std::string> arrives; // trelin-device's arguments
    const char *listed;               // the page's line once its list changed
    int moved;                        // rows the mark moves down with its row
    const char *after;                // the focus module's line then, if any
};

TEST_F(KeysEveryPageProcessTest, AListChangedFromOutsideHasTheMarkWhereTheFocusIs)
{
    const std::vector<ChangedFromOutside> cases = {
        {"Calls",
         "Trelin://calls.page?filter=all",
         {"Down", "Down"},
         "CallRowBar",
         {"call", "incoming", "+447700900901", "", "12"},
         "calls: history all ",
         0,
         "focus: back on the row at 1 of "},
        {"TextMessages",
         "Trelin://folder.page",
         {"Down", "Down"},
         "MessageRowBar",
         {"sms", "receive", "+447700900902", "From outside"},
         "| From outside",
         1,
         nullptr},
    };
    for (const ChangedFromOutside &c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", c.page}), 0);
        ASSERT_TRUE(shell.Shown(c.page.substr(0, c.page.find('?')), from));
        ASSERT_TRUE(shell.Logs("focus: ", from)) << "the page's first control has the mark";
        const std::string traced = std::string("focus: ") + c.row + " at ";
        std::vector<Area> rows;
        for (const char *key : c.keys) {
            from = shell.LogSize();
            ASSERT_EQ(shell.Key(key), 0);
            ASSERT_TRUE(shell.Logs(traced, from)) << key;
            rows.push_back(TracedArea(LineAfter(shell.Log(), traced, from)));
        }
        const Area row = rows.back();
        ASSERT_TRUE(MarkOn(row));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice(c.arrives), 0);
        ASSERT_TRUE(shell.Logs(c.listed, from)) << "the list changed";
        // No key from here: the mark is where the focus is.
        if (c.after) {
            EXPECT_TRUE(shell.Logs(c.after, from)) << shell.Log().substr(from);
        }
        const int step = rows.size() > 1 ? row.y - rows[rows.size() - 2].y : 0;
        const Area now{row.x, row.y + c.moved * step, row.width, row.height};
        EXPECT_TRUE(MarkOn(now)) << "the mark is round the focused row";
        if (c.moved) {
            EXPECT_TRUE(shell.WaitForShot([&](const Picture &picture) { return !Framed(picture, row); }))
                << "the mark stays where the row was";
        }
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Every bundled page from home by the keys alone, and on each page every control a
// finger taps: the arrows reach it (the page traces the control its mark goes
// round) and Return opens the next page as the tap does. Each route starts from
// home as the shell opens it, its first control focused.

// A key and what it must trace: a control's name (the mark goes round it) or a
// log line; no key, what the key before brought, or, after "!", a log line the
// key before must not have brought (read once what it brought has come).
// "Down*": the key again until the control has the mark (a list's rows on the
// way). "Return~": Return held down until the log line comes (as a finger held on
// a row), then let go.
using Step2 = std::pair<std::string, std::string>;
struct KeyWalk {
    const char *name; // the route, as the test's name
    std::vector<Step2> keys;
};

// "focus: <name> at": the mark went round the control.
std::string FocusOn(const std::string &name)
{
    return "focus: " + name + " at ";
}

// The steps, then more.
std::vector<Step2> Then(std::vector<Step2> first, const std::vector<Step2> &more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const std::vector<KeyWalk> &Walks()
{
    const auto in = [](const char *url) {
        return std::string("Navigate in complete: ") + url;
    };
    // The keys from home's first control to a tile or card, on the way to a page.
    const std::vector<Step2> toMissed = {{"Down", "HomePhotos"}, {"Down", "HomePrograms"}, {"Down", "HomeMissedCard"}};
    const std::vector<Step2> toTexts = Then(toMissed, {{"Right", "HomeSmsCard"}});
    const std::vector<Step2> toEmail = Then(toTexts, {{"Right", "HomeEmailCard"}});
    const std::vector<Step2> toPeople = Then(toMissed, {{"Down", "HomePeople"}});
    const std::vector<Step2> toCalls = Then(toPeople, {{"Right", "HomeCallList"}});
    const std::vector<Step2> toDisplay = Then(toPeople, {{"Down", "HomeDisplay"}});
    const std::vector<Step2> toSounds = Then(toDisplay, {{"Right", "HomeSounds"}});
    static const std::vector<KeyWalk> walks = {
        {"Home",
         {{"Right", "HomeWeather"},
          {"Down", "HomeOperatorServices"},
          {"Down", "HomeMusicPlay"},
          {"Right", "HomeMusicNext"},
          {"Down", "HomeEmailCard"},
          {"Left", "HomeSmsCard"},
          {"Left", "HomeMissedCard"},
          {"Down", "HomePeople"},
          {"Right", "HomeCallList"},
          {"Down", "HomeSounds"},
          {"Left", "HomeDisplay"},
          {"Up", "HomePeople"},
          {"Up", "HomeMissedCard"},
          {"Up", "HomePrograms"},
          {"Up", "HomePhotos"},
          {"Up", "HomeMusic"}}},
        // Down goes to what stands below, not to what has the same place in its line.
        {"HomeBelow",
         {{"Down", "HomePhotos"},
          {"Right", "HomeOperatorServices"},
          {"Down", "HomeMusicPlay"},
          {"Down", "HomeEmailCard"},
          {"Down", "HomeCallList"}}},
        {"Music",
         {{"Return", in("Trelin://music.page")},
          {"", "MusicPrev"},
          {"Right", "MusicPlay"},
          {"Right", "MusicNext"},
          {"Right", "MusicShuffle"},
          {"Right", "MusicRepeat"},
          // Playlists stands below Repeat.
          {"Down", "MusicTabPlaylists"},
          {"Left", "MusicTabGenres"},
          {"Left", "MusicTabAlbums"},
          {"Left", "MusicTabArtists"}}},
        {"Weather",
         {{"Right", "HomeWeather"},
          {"Return", in("Trelin://weather.page")},
          {"", "WeatherList"},
          {"Return", "WeatherRowBar"},
          {"", "!weather: country"},
          {"Up", "WeatherLetterN"},
          {"Up", "WeatherLetterA"},
          {"Right", "WeatherLetterB"},
          {"Return", "weather: letter B"}}},
        {"Photos",
         {{"Down", "HomePhotos"},
          {"Return", in("Trelin://photos.page")},
          {"", "PhotosGrid"},
          // The first Return on the grid frames a tile and opens nothing.
          {"Return", "PhotoTileBack"},
          {"", "!photos: opens"},
          {"Right", "PhotoTileBack"},
          {"Down", "PhotoTileBack"},
          {"Return", "photos: opens "},
          // The photo shown large: Right and Left step as a swipe does.
          {"Right", "photos: next item "},
          {"Left", "photos: previous item "}}},
        {"Operator",
         {{"Down", "HomePhotos"},
          {"Right", "HomeOperatorServices"},
          {"Return", in("Trelin://operator.page")},
          {"", "OperatorHomeEntry"},
          // No categories on a fresh device: the empty list is passed by.
          {"Down", "OperatorUpdate"},
          {"Down", "OperatorNext"},
          {"Up", "OperatorUpdate"},
          {"Up", "OperatorHomeEntry"},
          {"Return", in("Trelin://operatorhome.page")},
          {"", "OpHomePlace0"},
          {"Right", "OpHomePlace1"},
          {"Right", "OpHomePlace2"},
          {"Right", "OpHomePlace3"},
          {"Right", "OpHomePlace4"},
          {"Down", "BookmarkRowBar"}}},
        {"Programs",
         {{"Down", "HomePhotos"},
          {"Down", "HomePrograms"},
          {"Return", in("Trelin://programs.page")},
          {"", "PageBack"},
          {"Down", "ProgramsShowList"},
          {"Right", "ProgramsShowFolders"},
          {"Down", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Return", "programs: started Camera Roll"}}},
        // Four tiles a line, Ghost alone on the second: Down from Camera Roll and
        // Right from Bubbles, at the first line's end, reach it.
        {"ProgramsGridDown",
         {{"Down", "HomePhotos"},
          {"Down", "HomePrograms"},
          {"Return", in("Trelin://programs.page")},
          {"", "PageBack"},
          {"Down", "ProgramsShowList"},
          {"Down", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Down", "ProgramBack"},
          {"Return", "programs: could not start Ghost"}}},
        {"ProgramsGridRight",
         {{"Down", "HomePhotos"},
          {"Down", "HomePrograms"},
          {"Return", in("Trelin://programs.page")},
          {"", "PageBack"},
          {"Down", "ProgramsShowList"},
          {"Down", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Right", "ProgramBack"},
          {"Return", "programs: could not start Ghost"}}},
        {"ProgramsStrip",
         {{"Down", "HomePhotos"},
          {"Down", "HomePrograms"},
          {"Return", in("Trelin://programs.page")},
          // The mark is on one tile of the strip, which Left and Right move and
          // Return opens.
          {"", "PageBack"},
          {"Right", "programs: strip at 1"},
          {"", "PageBack"},
          {"Right", "programs: strip at 2"},
          {"Left", "programs: strip at 1"},
          {"", "PageBack"},
          {"Return", "programs: switching to "}}},
        // From the grid Up goes back along the lines to the strip.
        {"ProgramsGridUp",
         {{"Down", "HomePhotos"},
          {"Down", "HomePrograms"},
          {"Return", in("Trelin://programs.page")},
          {"", "PageBack"},
          {"Down", "ProgramsShowList"},
          {"Down", "ProgramBack"},
          {"Up", "ProgramsShowList"},
          {"Up", "PageBack"},
          {"Right", "programs: strip at 1"},
          {"Return", "programs: switching to "}}},
        {"MissedCalls", Then(toMissed, {{"Return", in("Trelin://calls.page?filter=missed")}, {"", "FilterAll"}})},
        {"Calls", Then(toCalls, {{"Return", in("Trelin://calls.page")},
                                 {"", "FilterAll"},
                                 {"Right", "FilterMissed"},
                                 {"Right", "FilterIncoming"},
                                 {"Right", "FilterOutgoing"},
                                 {"Down", "CallRowBar"},
                                 {"Down*", "CallsClear"}})},
        {"NewText", Then(toTexts, {{"Return", in("Trelin://messaging.page")},
                                   {"", "MessagingSms"},
                                   {"Down", "AccountRowBar"},
                                   {"Down*", "MessagingNewText"},
                                   {"Return", in("Trelin://compose.page")},
                                   {"", "ComposeToBox"},
                                   {"Down", "ComposeBox"},
                                   {"Down", "ComposePhrase0"},
                                   {"Right", "ComposePhrase1"},
                                   {"Right", "ComposePhrase2"},
                                   // Send stands below the last phrase.
                                   {"Down", "ComposeSend"},
                                   {"Left", "ComposeClear"}})},
        {"TextMessages", Then(toTexts, {{"Return", in("Trelin://messaging.page")},
                                        {"", "MessagingSms"},
                                        {"Return", in("Trelin://folder.page")},
                                        {"", "FolderList"},
                                        // The first Return frames a row and opens nothing.
                                        {"Return", "MessageRowBar"},
                                        {"", "!folder: open"},
                                        {"Return", in("Trelin://conversation.page")},
                                        // The texts come in after the page: Reply has the focus first.
                                        {"", "ConversationReply"},
                                        {"Up", "ConversationRowBar"},
                                        {"Down*", "ConversationReply"},
                                        {"Return", in("Trelin://compose.page")},
                                        // Written to the conversation's person: the text first.
                                        {"", "ComposeBox"}})},
        {"Email", Then(toEmail, {{"Return", in("Trelin://folder.page")},
                                 {"", "FolderList"},
                                 {"Down", "MessageRowBar"},
                                 {"Down*", "FolderAction"},
                                 {"Right", "FolderSent"},
                                 {"Left", "FolderAction"},
                                 {"Up", "MessageRowBar"},
                                 {"Return", in("Trelin://message.page")},
                                 {"", "MessageReply"},
                                 {"Return", in("Trelin://compose.page")}})},
        {"People", Then(toPeople, {{"Return", in("Trelin://people.page")},
                                   {"", "PeopleFavourites"},
                                   {"Down", "PeopleLetterA"},
                                   {"Right", "PeopleLetterB"},
                                   {"Right*", "PeopleLetterOther"},
                                   {"Down", "PeopleRowBar"},
                                   // The second contact: the first, Tom Baker, has no mobile to text.
                                   {"Down", "PeopleRowBar"},
                                   {"Return", in("Trelin://contact.page")},
                                   {"", "PersonNumbers"},
                                   {"Down", "NumberBar"},
                                   {"Down*", "CallButton"},
                                   {"Right", "TextButton"},
                                   {"Return", in("Trelin://compose.page")}})},
        // A contact's numbers: the first Return frames a number and calls none;
        // Return on the framed number calls it.
        {"ContactNumbers", Then(toPeople, {{"Return", in("Trelin://people.page")},
                                           {"", "PeopleFavourites"},
                                           {"Down", "PeopleLetterA"},
                                           {"Down", "PeopleRowBar"},
                                           {"Return", in("Trelin://contact.page")},
                                           {"", "PersonNumbers"},
                                           {"Return", "NumberBar"},
                                           {"", "!contact: calling"},
                                           {"", "!contact: could not call"},
                                           {"Return", "scroll: NumberBar Return"}})},
        // A letter's jump is kept for Back, as a drag's place is.
        {"PeopleLetterBack", Then(toPeople, {{"Return", in("Trelin://people.page")},
                                             {"", "PeopleFavourites"},
                                             {"Down", "PeopleLetterA"},
                                             {"Right*", "PeopleLetterR"},
                                             {"Return", "people: letter R at "},
                                             {"Down", "PeopleRowBar"},
                                             {"Return", in("Trelin://contact.page")},
                                             {"F1", in("Trelin://people.page")},
                                             {"", "scroll: PeopleRows back at "},
                                             {"", "people: row Priya Raman"}})},
        {"Favourites", Then(toPeople, {{"Return", in("Trelin://people.page")},
                                       {"", "PeopleFavourites"},
                                       {"Return", in("Trelin://favourites.page")},
                                       {"", "PeopleTiles"},
                                       {"Return", "TileBack"},
                                       {"", "!favourites: open"},
                                       {"Right", "TileBack"},
                                       {"Return", in("Trelin://contact.page")}})},
        // Every question a bundled page asks, asked and answered by the keys alone.
        // Escape answers each as Cancel.
        {"LeaveQuestion",
         {{"F2", "dialog: asks Leave Trelin?"},
          {"", "ConfirmCancel"},
          {"Escape", "dialog: cancel"},
          {"", "home: dialog answered 1"},
          {"", "HomeMusic"},
          {"F2", "dialog: asks Leave Trelin?"},
          {"Left", "ConfirmOK"},
          {"Escape", "dialog: cancel"},
          {"", "HomeMusic"},
          {"F2", "dialog: asks Leave Trelin?"},
          {"Left", "ConfirmOK"},
          {"Right", "ConfirmCancel"},
          {"Return", "dialog: cancel"},
          {"", "HomeMusic"}}},
        {"DeleteTextQuestion", Then(toTexts, {{"Return", in("Trelin://messaging.page")},
                                              {"", "MessagingSms"},
                                              {"Return", in("Trelin://folder.page")},
                                              {"", "FolderList"},
                                              {"Return", "MessageRowBar"},
                                              {"Return~", "dialog: asks Delete this conversation?"},
                                              {"Escape", "delete: conversation kept"},
                                              {"", "MessageRowBar"},
                                              {"Return", in("Trelin://conversation.page")},
                                              {"", "ConversationReply"},
                                              {"Up", "ConversationRowBar"},
                                              {"Return~", "dialog: asks Delete this text?"},
                                              {"Escape", "delete: text kept"},
                                              {"", "ConversationRowBar"},
                                              {"Return~", "dialog: asks Delete this text?"},
                                              {"", "ConfirmCancel"},
                                              {"Return", "delete: text kept"},
                                              {"", "ConversationRowBar"},
                                              {"Return~", "dialog: asks Delete this text?"},
                                              {"Left", "ConfirmOK"},
                                              {"Return", "conversation: deleted "}})},
        {"DeleteMailQuestion", Then(toEmail, {{"Return", in("Trelin://folder.page")},
                                              {"", "FolderList"},
                                              {"Down", "MessageRowBar"},
                                              {"Return~", "dialog: asks Delete this e-mail?"},
                                              {"Escape", "dialog: cancel"},
                                              {"", "MessageRowBar"},
                                              {"Return~", "dialog: asks Delete this e-mail?"},
                                              {"", "ConfirmCancel"},
                                              {"Left", "ConfirmOK"},
                                              {"Return", "folder: deleted "}})},
        {"DeleteCallQuestions", Then(toCalls, {{"Return", in("Trelin://calls.page")},
                                               {"", "FilterAll"},
                                               {"Down", "CallRowBar"},
                                               {"Return~", "dialog: asks Delete this call?"},
                                               {"Escape", "dialog: cancel"},
                                               {"", "CallRowBar"},
                                               {"Return~", "dialog: asks Delete this call?"},
                                               {"", "ConfirmCancel"},
                                               {"Left", "ConfirmOK"},
                                               {"Return", "calls: deleted "},
                                               {"Down*", "CallsClear"},
                                               {"Return", "dialog: asks Delete every call?"},
                                               {"Escape", "dialog: cancel"},
                                               {"", "CallsClear"},
                                               {"Return", "dialog: asks Delete every call?"},
                                               {"", "ConfirmCancel"},
                                               {"Left", "ConfirmOK"},
                                               {"Return", "calls: cleared"}})},
        {"Display", Then(toDisplay, {{"Return", in("Trelin://settings\\display.page")}})},
        {"Sounds", Then(toSounds, {{"Return", in("Trelin://settings\\sounds.page")},
                                   {"", "SoundsProfileBar"},
                                   {"Down", "SoundsVolumeBar"},
                                   {"Down", "SoundsRingBar"},
                                   {"Down", "SoundsToneBar"},
                                   {"Down", "SoundsEventsBar"}})},
    };
    return walks;
}

class KeysWalkProcessTest : public ShellAtHomeTest, public ::testing::WithParamInterface<KeyWalk> {};

TEST_P(KeysWalkProcessTest, ThePageAndEachOfItsControlsAreReachedFromHomeByKeys)
{
    ASSERT_TRUE(shell.Logs(FocusOn("HomeMusic"), 0)) << "home opens with its first control focused";
    std::size_t from = shell.LogSize();
    for (const auto &[key, expected] : GetParam().keys) {
        // A name alone is a control the mark must go round.
        const std::string wanted = expected.find(' ') != std::string::npos ? expected : FocusOn(expected);
        if (key.empty() && expected.front() == '!') {
            EXPECT_EQ(shell.Log().find(expected.substr(1), from), std::string::npos)
                << "the key before did " << expected.substr(1) << "\n"
                << shell.Log().substr(from);
            continue;
        }
        if (key.empty()) { // what the last key brought, traced since it
            ASSERT_TRUE(shell.Logs(wanted, from, std::chrono::seconds(10)));
            continue;
        }
        const bool repeat = key.back() == '*';
        const std::string pressed = repeat ? key.substr(0, key.size() - 1) : key;
        from = shell.LogSize();
        if (key.back() == '~') {
            ASSERT_EQ(shell.RunScreen({"keydown", key.substr(0, key.size() - 1)}), 0);
            const bool held = shell.Logs(wanted, from, std::chrono::seconds(10));
            ASSERT_EQ(shell.RunScreen({"keyup", key.substr(0, key.size() - 1)}), 0);
            ASSERT_TRUE(held) << "after " << key;
            continue;
        }
        ASSERT_EQ(shell.Key(pressed), 0) << pressed;
        for (int i = 0; repeat && i < 60 && !shell.WaitForLog(wanted, std::chrono::seconds(0), from); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!shell.WaitForLog(wanted, std::chrono::seconds(0), from)) {
                ASSERT_EQ(shell.Key(pressed), 0) << pressed;
            }
        }
        ASSERT_TRUE(shell.Logs(wanted, from, std::chrono::seconds(10))) << "after " << key;
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

INSTANTIATE_TEST_SUITE_P(BundledPages, KeysWalkProcessTest, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<KeyWalk> &info) { return std::string(info.param.name); });

} // namespace keyseverypagetest
