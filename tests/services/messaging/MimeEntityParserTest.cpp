#include "services/messaging/MimeEntityParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "services/messaging/IMimeHandler.h"
#include "services/messaging/MimeEntity.h"

namespace {

using Trelin::messaging::IMimeHandler;
using Trelin::messaging::MimeEntity;
using Trelin::messaging::MimeEntityParser;

// Every event as one text, each entity named by its depth and type; body data of
// one entity is joined, however many calls brought it.
class Events final : public IMimeHandler {
public:
    void OnHeaders(MimeEntity &e) override { Mark(e, "headers"); }
    void OnBodyBegin(MimeEntity &e) override { Mark(e, "begin"); }
    void OnBodyData(MimeEntity &, const unsigned char *bytes, std::size_t count) override
    {
        out.append(reinterpret_cast<const char *>(bytes), count);
    }
    void OnBodyEnd(MimeEntity &e) override { Mark(e, "end"); }
    bool WantsBody(const MimeEntity &e) override { return e.type != declined; }
    std::string out;
    std::string declined; // a type whose leaves' bytes are not wanted

private:
    void Mark(MimeEntity &e, const char *what)
    {
        out += "\n[" + std::to_string(e.depth) + " " + e.type + "/" + e.subtype + " " + what + "]\n";
    }
};

// The message fed in pieces of the given sizes (cycled), then finished.
std::string Parse(const std::string &raw, const std::vector<std::size_t> &pieces, const std::string &declined = "")
{
    Events events;
    events.declined = declined;
    MimeEntity entity;
    MimeEntityParser parser(events, entity);
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    for (std::size_t at = 0, i = 0; at < raw.size(); ++i) {
        const std::size_t n = std::min(pieces[i % pieces.size()], raw.size() - at);
        parser.Feed(bytes + at, n);
        at += n;
    }
    parser.Finish();
    return events.out;
}

TEST(MimeEntityParserTest, GivesTheSameEventsWhateverPiecesTheBytesComeIn)
{
    const struct {
        std::string raw;
        std::string seen; // a piece of what the whole message gives
    } messages[] = {
        // Escapes, soft breaks and blanks that wait for the next byte to be decided.
        {"Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "a=41=\r\nb= \t\r\nc=4G==42=\nd=3d=A\nx=", "aAbc=4G=B=\nd=3d=A\nx"},
        // Pads, skipped blanks and an incomplete last group.
        {"Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nQU\r\nJD QUI= QQ==\r\nQUJDQU", "ABCABAABC\n"},
        // Delimiter-like runs in the preamble and the parts, nesting, folded headers,
        // bare line ends, an epilogue.
        {"To: a\r\n b\r\nContent-Type: multipart/mixed; boundary=X\r\n\r\npre -X --Y -\r\n"
         "--X\r\nContent-Type: multipart/alternative; boundary=\"in\"\r\n\r\n--in\nContent-Type: text/plain\n\n"
         "one --i -in --Y- -X --i\n--in\r\nContent-Type: text/html\r\n\r\n<b>two</b>\r\n--in--\r\n"
         "--X\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n--X--\r\nepilogue --X\r\n",
         "one --i -in --Y- -X --i\n\n[2 text/plain end]"},
        // A part cut off by the end of the message, with a delimiter's start held.
        {"Content-Type: multipart/mixed; boundary=QQ\r\n\r\n--QQ\r\nContent-Type: text/plain\r\n\r\nend --Q",
         "end --Q\n[1 text/plain end]"},
    };
    std::mt19937 random(7);
    for (const auto &[raw, seen] : messages) {
        const std::string whole = Parse(raw, {raw.size()});
        EXPECT_NE(whole.find(seen), std::string::npos) << whole;
        EXPECT_EQ(Parse(raw, {1}), whole) << raw;
        EXPECT_EQ(Parse(raw, {2, 1, 3}), whole) << raw;
        for (int round = 0; round < 20; ++round) {
            std::vector<std::size_t> pieces;
            for (int i = 0; i < 16; ++i)
                pieces.push_back(1 + random() % 9);
            EXPECT_EQ(Parse(raw, pieces), whole) << raw;
        }
    }
}

// A leaf whose bytes its handler does not want is told as it begins and ends and
// gives no data, whatever its encoding (the bytes are not decoded at all); the
// parts after it are read as ever.
TEST(MimeEntityParserTest, ALeafNotWantedGivesNoDataAndThePartsAfterItAreRead)
{
    const std::string raw =
        "Content-Type: multipart/mixed; boundary=B\r\n\r\n"
        "--B\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
        "--B\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n"
        "--B\r\nContent-Type: application/zip\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "z=41\r\n"
        "--B\r\nContent-Type: text/html\r\n\r\n<p>after</p>\r\n--B--\r\n";
    // Each leaf's begin, its data and its end, as wanted and as not.
    const std::string wanted[] = {"[1 text/plain begin]\nhello\r\n\n[1 text/plain end]",
                                  "[1 image/png begin]\nABC\n[1 image/png end]",
                                  "[1 application/zip begin]\nzA\r\n\n[1 application/zip end]",
                                  "[1 text/html begin]\n<p>after</p>\r\n\n[1 text/html end]"};
    const std::string passed[] = {
        "[1 text/plain begin]\n\n[1 text/plain end]", "[1 image/png begin]\n\n[1 image/png end]",
        "[1 application/zip begin]\n\n[1 application/zip end]", "[1 text/html begin]\n\n[1 text/html end]"};
    const struct {
        const char *declined;
        bool leaves[4]; // which are wanted
    } cases[] = {
        {"", {true, true, true, true}},
        {"image", {true, false, true, true}},
        {"application", {true, true, false, true}},
        {"text", {false, true, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declined);
        const std::string whole = Parse(raw, {raw.size()}, c.declined);
        for (int leaf = 0; leaf < 4; ++leaf)
            EXPECT_NE(whole.find(c.leaves[leaf] ? wanted[leaf] : passed[leaf]), std::string::npos)
                << "leaf " << leaf << " in " << whole;
        EXPECT_EQ(Parse(raw, {1}, c.declined), whole);
        EXPECT_EQ(Parse(raw, {3, 1, 2}, c.declined), whole);
    }
}

} // namespace
