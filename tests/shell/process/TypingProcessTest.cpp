// Writing on the compose page as a person types, through the X server: a
// character outside the Basic Multilingual Plane arrives whole, the caret moves
// with the arrows and a tap and edits where it stands, Return makes a new line,
// and the text box scrolls to keep the caret in view and under a drag. While the
// box has the keys' focus, Left and Right walk its caret through the whole text
// and leave the box only at its ends, on the text as on a new text's To line;
// typing goes where the focus mark is, the To line or the text, however the mark
// came there. What the message store holds after Send is the text exactly as
// typed.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ComposerAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace typingtest {

using shelltest::Area;
using shelltest::ComposerAtHomeTest;
using shelltest::Framed;
using shelltest::Hex;
using shelltest::Picture;
using shelltest::StoredTextsTo;

constexpr char kNumber[] = "0409876543";
constexpr int kSendX = 314, kSendY = 378;
// The text box, and its first line of text.
constexpr int kTextLeft = 36, kTextTop = 118;
const Area kFirstLine{36, 118, 408, 20};

class TypingProcessTest : public ComposerAtHomeTest {
protected:
    void SetUp() override
    {
        ComposerAtHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::size_t from = shell.LogSize();
        const std::string url = "Trelin://compose.page?to=" + Hex(kNumber);
        ASSERT_EQ(shell.RunInstance({"--switchtopage", url}), 0);
        ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    }

    // The place the focus mark went round the control, as the log traces it
    // after `from`: "focus: <name> at x y width height".
    ::testing::AssertionResult MarkOn(const std::string &name, std::size_t from, Area *traced = nullptr)
    {
        const std::string line = "focus: " + name + " at ";
        if (auto logged = shell.Logs(line, from); !logged)
            return logged;
        const std::size_t at = shell.Log().rfind(line) + line.size();
        Area area{};
        std::istringstream(shell.Log().substr(at, shell.Log().find('\n', at) - at)) >> area.x >> area.y >> area.width >>
            area.height;
        if (traced)
            *traced = area;
        if (shell.WaitForShot([&](const Picture &picture) { return Framed(picture, area); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no mark drawn round " << name;
    }

    void Keys(const std::vector<std::string> &keys)
    {
        for (const std::string &key : keys)
            ASSERT_EQ(shell.Key(key), 0) << key;
    }

    // Send, and the text the store then holds last.
    ::testing::AssertionResult SentIs(const std::u16string &wanted)
    {
        const std::size_t from = shell.LogSize();
        if (shell.Tap(kSendX, kSendY) != 0)
            return ::testing::AssertionFailure() << "no tap";
        if (auto sent = shell.Logs("compose: status Sent to " + std::string(kNumber), from); !sent)
            return sent;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::u16string> texts;
        while (std::chrono::steady_clock::now() < deadline) {
            texts = StoredTextsTo(shell.DevicePath(""), kNumber);
            if (!texts.empty() && texts.back() == wanted)
                return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure() << "the store holds " << texts.size() << " texts; the last:";
        if (!texts.empty())
            for (char16_t unit : texts.back())
                failure << " " << std::hex << unsigned(unit);
        return failure;
    }
};

TEST_F(TypingProcessTest, ACharacterOutsideTheBasicPlaneIsKeptWhole)
{
    // U+1F600 comes from the X server as one key of its own (a keysym put on a
    // spare key), which the window hands on as two UTF-16 units.
    Keys({"h", "i", "U1F600", "space", "U00E9"});
    EXPECT_TRUE(SentIs(u"hi\U0001F600 \u00e9"));
}

TEST_F(TypingProcessTest, TheCaretMovesAndTheTextIsEditedWhereItStands)
{
    Keys({"h", "e", "l", "o", "space", "w", "o", "r", "l", "d"});
    // Seven back: between "hel" and "o world".
    Keys({"Left", "Left", "Left", "Left", "Left", "Left", "Left", "l"});
    // End: at the line's end. (Home is the phone's Home key.)
    Keys({"End", "period"});
    // A tap before the first character puts the caret there; Delete takes the
    // character after it.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kTextLeft + 1, kTextTop + 8), 0);
    ASSERT_TRUE(shell.Logs("textbox: caret 0 of", from));
    Keys({"j", "Delete"});
    EXPECT_TRUE(SentIs(u"jello world."));
}

TEST_F(TypingProcessTest, ReturnBreaksTheLineAndTheBoxScrollsToTheCaretAndUnderADrag)
{
    Keys({"1", "Return"});
    // The first line as it shows "1" with the caret on the line below.
    const std::vector<int> one = shell.Settled(kFirstLine);
    ASSERT_FALSE(one.empty());
    for (const char *digit : {"2", "3", "4", "5", "6", "7", "8", "9"})
        Keys({digit, "Return"});
    // The caret's line, the tenth, is in view: the first line no longer shows "1".
    EXPECT_TRUE(shell.Logs("textbox: shows from", 0));
    EXPECT_NE(shell.Settled(kFirstLine), one) << "the box scrolled to keep the caret in view";
    // A drag down the box brings the first lines back.
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"drag", "240", std::to_string(shelltest::kPageTop + 130), "240",
                               std::to_string(shelltest::kPageTop + 240), "10", "20"}),
              0);
    ASSERT_TRUE(shell.Logs("textbox: scrolled to 0", from));
    EXPECT_TRUE(shell.LooksLike(kFirstLine, one)) << "the drag scrolled the text back to its first line";
    EXPECT_TRUE(SentIs(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n"));
}

// Left walks the caret to the text's start and Right to its end and back, the
// mark staying on the box all the way; only Right at the end (and Up and Down)
// leaves it. The characters typed at each end are where the caret was.
TEST_F(TypingProcessTest, TheArrowsWalkTheCaretThroughTheWholeTextAndLeaveOnlyAtItsEnds)
{
    Keys({"h", "e", "l", "l", "o", "space", "w", "o", "r", "l", "d"});
    std::size_t from = shell.LogSize();
    for (int i = 0; i < 11; ++i)
        Keys({"Left"});
    ASSERT_TRUE(shell.Logs("textbox: caret 0 of 11", from)) << shell.Log().substr(from);
    Keys({"x"});
    for (int i = 0; i < 11; ++i)
        Keys({"Right"});
    ASSERT_TRUE(shell.Logs("textbox: caret 12 of 12", from)) << shell.Log().substr(from);
    Keys({"y"});
    for (int i = 0; i < 13; ++i)
        Keys({"Left"});
    ASSERT_TRUE(shell.Logs("textbox: caret 0 of 13", from)) << shell.Log().substr(from);
    for (int i = 0; i < 13; ++i)
        Keys({"Right"});
    ASSERT_TRUE(shell.Logs("textbox: caret 13 of 13", from)) << shell.Log().substr(from);
    EXPECT_EQ(shell.Log().find("focus: ComposePhrase", from), std::string::npos) << "the mark left the box";
    // At the end, Right goes on to the phrases; Up comes back to the box, whose
    // caret is where it was.
    from = shell.LogSize();
    Keys({"Right"});
    ASSERT_TRUE(MarkOn("ComposePhrase0", from));
    from = shell.LogSize();
    Keys({"Up"});
    ASSERT_TRUE(MarkOn("ComposeBox", from));
    Keys({"Left", "period", "End", "k"});
    EXPECT_TRUE(SentIs(u"xhello world.yk"));
}

// A new text's To line is a text box of one line: Left and Right walk its caret
// through the number to both ends and back, the mark staying on the line; typing
// and Backspace act where the caret stands; only Right at the end leaves it, for
// the text. The draft and the store are by the number as the caret made it.
TEST_F(TypingProcessTest, TheToLinesCaretWalksTheNumberAndTypingGoesWhereItStands)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://compose.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    ASSERT_TRUE(MarkOn("ComposeToBox", from));
    from = shell.LogSize();
    Keys({"4", "0", "9", "8", "7", "6", "5", "4"});
    for (int i = 0; i < 8; ++i)
        Keys({"Left"});
    ASSERT_TRUE(shell.Logs("textbox: caret 0 of 8", from)) << shell.Log().substr(from);
    Keys({"0"});
    for (int i = 0; i < 8; ++i)
        Keys({"Right"});
    ASSERT_TRUE(shell.Logs("textbox: caret 9 of 9", from)) << shell.Log().substr(from);
    // At the end, and Backspace one back from it: "…654" + "3", "…65|3" less "4".
    Keys({"3", "Left", "BackSpace", "4"});
    for (int i = 0; i < 9; ++i)
        Keys({"Left"});
    ASSERT_TRUE(shell.Logs("textbox: caret 0 of 10", from)) << shell.Log().substr(from);
    for (int i = 0; i < 10; ++i)
        Keys({"Right"});
    ASSERT_TRUE(shell.Logs("textbox: caret 10 of 10", from)) << shell.Log().substr(from);
    EXPECT_EQ(shell.Log().find("focus: ComposeBox", from), std::string::npos) << "the mark left the To line";
    from = shell.LogSize();
    Keys({"Right"});
    ASSERT_TRUE(MarkOn("ComposeBox", from));
    Keys({"h", "i"});
    // Left and come back: the draft is the number's.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://compose.page"}), 0);
    ASSERT_TRUE(shell.Logs("compose: draft found, to " + std::string(kNumber) + " | hi", from));
    EXPECT_TRUE(SentIs(u"hi"));
}

// A new text: the To line and the text box are two places to type, and typing
// goes to the one the mark is on, whether a key or a tap put it there, and when a
// draft kept on leaving comes back.
TEST_F(TypingProcessTest, TypingGoesWhereTheMarkIsOnTheToLineAndTheText)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://compose.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://compose.page", from));
    Area line{}, text{};
    ASSERT_TRUE(MarkOn("ComposeToBox", from, &line)) << "a new text starts on its To line";
    from = shell.LogSize();
    Keys({"0", "4", "0", "9", "8", "7", "6", "Return"});
    ASSERT_TRUE(MarkOn("ComposeBox", from, &text));
    Keys({"h", "e"});

    const auto tap = [&](const Area &area) {
        return [this, area] {
            return shell.Tap(area.x + area.width / 2, area.y + area.height / 2);
        };
    };
    const auto key = [&](const char *name) {
        return [this, name] {
            return shell.Key(name);
        };
    };
    const struct {
        const char *way;
        std::function<int()> toLine, toText;
        const char *digit, *letters;
    } ways[] = {
        {"keys", key("Up"), key("Down"), "5", "l"},
        {"taps", tap(line), tap(text), "4", "l"},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        from = shell.LogSize();
        ASSERT_EQ(way.toLine(), 0);
        ASSERT_TRUE(MarkOn("ComposeToBox", from));
        Keys({way.digit});
        from = shell.LogSize();
        ASSERT_EQ(way.toText(), 0);
        ASSERT_TRUE(MarkOn("ComposeBox", from));
        Keys({way.letters});
    }
    // Left and come back: the draft is as it was, the mark on the text, where
    // the typing goes.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://compose.page"}), 0);
    ASSERT_TRUE(shell.Logs("compose: draft found, to 040987654 | hell", from));
    ASSERT_TRUE(MarkOn("ComposeBox", from));
    Keys({"o"});
    from = shell.LogSize();
    Keys({"Up"});
    ASSERT_TRUE(MarkOn("ComposeToBox", from));
    Keys({"3", "Down"});
    EXPECT_TRUE(SentIs(u"hello"));
}

// A word longer than the line breaks where it must and shows whole: every
// character typed shows (none is cut behind an ellipsis, the caret with it), and
// a word longer than the box scrolls it to the caret's line. What the store holds
// is the whole word.
TEST_F(TypingProcessTest, ALongWordBreaksAndItsEndAndTheCaretShow)
{
    // 300 e-acutes: about eight lines of the box, which shows six.
    ASSERT_EQ(shell.RunScreen({"key", "U00E9", "300"}), 0);
    const shelltest::Area box{36, 118, 408, 128};
    std::vector<int> shown = shell.Settled(box);
    ASSERT_FALSE(shown.empty());
    for (int more = 0; more < 3; ++more) {
        Keys({"U00E9"});
        const std::vector<int> now = shell.Settled(box);
        EXPECT_NE(now, shown) << "character " << 301 + more << " of the word does not show";
        shown = now;
    }
    EXPECT_TRUE(shell.Logs("textbox: shows from", 0)) << "the box never scrolled to the caret's line";
    EXPECT_TRUE(SentIs(std::u16string(303, u'\u00e9')));
}

// Arabic is drawn right to left: the first letter typed stands at the right end
// of the line, the caret after the last at its left. Alef, then dals (letters
// that join no letter after them, so each keeps the form it has alone).
TEST_F(TypingProcessTest, ArabicIsDrawnFromTheRight)
{
    const shelltest::Area line{36, 118, 408, 22};
    // The empty box: the caret alone.
    const std::vector<std::vector<int>> empty = shelltest::InkMarks(shell.Settled(line), line);
    ASSERT_EQ(empty.size(), 1u) << "the empty box shows more than its caret";
    const std::vector<int> &caret = empty.front();

    Keys({"U0627"});
    const std::vector<std::vector<int>> alef = shelltest::InkMarks(shell.Settled(line), line);
    ASSERT_EQ(alef.size(), 2u);
    EXPECT_EQ(alef.front(), caret) << "the caret after a right-to-left letter is not at its left";
    EXPECT_NE(alef.back(), caret) << "the letter is not at the right of the caret";

    Keys({"U062F", "U062F", "U062F"});
    const std::vector<std::vector<int>> word = shelltest::InkMarks(shell.Settled(line), line);
    ASSERT_GE(word.size(), 3u);
    EXPECT_EQ(word.back(), alef.back()) << "the first letter is not drawn at the right end";
    EXPECT_EQ(word.front(), caret) << "the caret is not at the left end";
    EXPECT_TRUE(SentIs(u"\u0627\u062f\u062f\u062f"));
}

// A paragraph's own direction says where it starts in the box: an Arabic one at
// the right edge (its first letter there), a Latin one typed after it at the
// left edge.
TEST_F(TypingProcessTest, AnArabicParagraphStartsAtTheRightEdgeOfTheBox)
{
    Keys({"U0627", "U062F", "U062F", "U062F"});
    const std::vector<std::pair<int, int>> arabic = shelltest::InkSpans(shell.Settled(kFirstLine), kFirstLine);
    ASSERT_GE(arabic.size(), 2u);
    EXPECT_GE(arabic.back().second, kFirstLine.width - 4) << "the first letter is not at the box's right edge";
    Keys({"Return", "a", "b"});
    const Area second{kFirstLine.x, kFirstLine.y + 20, kFirstLine.width, 20};
    const std::vector<std::pair<int, int>> latin = shelltest::InkSpans(shell.Settled(second), second);
    ASSERT_FALSE(latin.empty());
    EXPECT_LE(latin.front().first, 3) << "a Latin line after it left the left edge";
    EXPECT_TRUE(SentIs(u"\u0627\u062f\u062f\u062f\nab"));
}

// A tap on a right-to-left letter puts the caret beside it as it is drawn: on
// the left part of the word's rightmost letter, the first typed, the caret goes
// after that letter, so the next key types there. Dal, alef, dal, dal: letters
// that join no letter after them, each a mark of its own.
TEST_F(TypingProcessTest, ATapInArabicPutsTheCaretBesideTheLetterUnderTheFinger)
{
    Keys({"U062F", "U0627", "U062F", "U062F"});
    const std::vector<std::pair<int, int>> marks = shelltest::InkSpans(shell.Settled(kFirstLine), kFirstLine);
    ASSERT_GE(marks.size(), 3u);
    const auto [first, last] = marks.back();
    ASSERT_GE(last - first, 2) << "the rightmost letter is too thin to tap a side of";
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFirstLine.x + first + (last - first) / 4, kTextTop + 8), 0);
    ASSERT_TRUE(shell.Logs("textbox: caret 2 of", from)) << "the caret is not after the first letter";
    Keys({"x"});
    EXPECT_TRUE(SentIs(u"\u062fx\u0627\u062f\u062f"));
}

} // namespace typingtest
