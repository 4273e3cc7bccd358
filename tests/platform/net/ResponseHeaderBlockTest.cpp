/*
 * Feeds header lines one at a time to a ResponseHeaderBlock and checks the verdict Add gives: More
 * while the block is open, End at its empty line, Refused once a rule is broken. One test takes a
 * full block to its end, the other breaks one rule at a time. Refusal is sticky, so the tests look
 * at the last verdict and then at the block's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/InternetTypes.h"
#include "platform/net/ResponseHeaderBlock.h"

using platform::net::ResponseHeaderBlock;
namespace net = platform::net;

namespace {

// Only the last verdict comes back; an earlier refusal still shows in it, because a refused block
// goes on refusing fields and empty lines.
ResponseHeaderBlock::Line Feed(ResponseHeaderBlock &block, std::initializer_list<std::string> lines)
{
    ResponseHeaderBlock::Line last = ResponseHeaderBlock::Line::More;
    for (const std::string &line : lines)
        last = block.Add(line);
    return last;
}

TEST(ResponseHeaderBlockTest, AWellFormedBlockEndsAtItsEmptyLine)
{
    ResponseHeaderBlock block;
    EXPECT_EQ(Feed(block, {"HTTP/1.1 206 Partial Content\r\n", "content-type: text/xml\r\n",
                           "Set-Cookie: a=1\r\n", "Set-Cookie: b=2\r\n", "Content-Length:  1234 \r\n",
                           "X-Long: first\r\n", "  and more\r\n", "ETag: \"caf\xC3\xA9\"\r\n",
                           "Content-Description: caf\xE9\r\n", "\r\n"}),
              ResponseHeaderBlock::Line::End);
    EXPECT_TRUE(block.IsComplete());
    EXPECT_FALSE(block.IsRefused());
    // Nothing may follow the end of a block but a new status line.
    EXPECT_EQ(block.Add("A: b\r\n"), ResponseHeaderBlock::Line::Refused);
}

TEST(ResponseHeaderBlockTest, BrokenBlocksAreRefusedWhole)
{
    // Three bytes of name and colon before kMaxLineBytes letters put this line just over the
    // limit.
    const std::string longLine = "X: " + std::string(ResponseHeaderBlock::kMaxLineBytes, 'a');
    struct Case {
        const char *what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"field before the status line", {"Content-Type: x\r\n"}},
        {"no colon", {"HTTP/1.1 200 OK\r\n", "garbage\r\n"}},
        {"space in the name", {"HTTP/1.1 200 OK\r\n", "Bad Name: x\r\n"}},
        {"status out of range", {"HTTP/1.1 999 What\r\n", "A: b\r\n"}},
        {"line too long", {"HTTP/1.1 200 OK\r\n", longLine}},
        {"continuation first", {"HTTP/1.1 200 OK\r\n", " folded\r\n"}},
    };
    for (const Case &c : cases) {
        ResponseHeaderBlock block;
        ResponseHeaderBlock::Line last = ResponseHeaderBlock::Line::More;
        for (const std::string &line : c.lines)
            last = block.Add(line);
        EXPECT_EQ(last, ResponseHeaderBlock::Line::Refused) << c.what;
        EXPECT_FALSE(block.IsComplete()) << c.what;
        // Refused whole: even the empty line no longer ends it.
        EXPECT_EQ(block.Add("\r\n"), ResponseHeaderBlock::Line::Refused) << c.what;
    }

    ResponseHeaderBlock crowded;
    crowded.Add("HTTP/1.1 200 OK");
    ResponseHeaderBlock::Line last = ResponseHeaderBlock::Line::More;
    // The bound is inclusive, so kMaxFields + 1 fields go in and the last is the one too many.
    for (std::size_t i = 0; i <= ResponseHeaderBlock::kMaxFields; ++i)
        last = crowded.Add("X-" + std::to_string(i) + ": v");
    EXPECT_EQ(last, ResponseHeaderBlock::Line::Refused);

    // A new status line starts afresh.
    crowded.Add("HTTP/1.1 200 OK");
    // More here shows that the field count was reset along with the refusal.
    EXPECT_EQ(crowded.Add("A: b"), ResponseHeaderBlock::Line::More);
    EXPECT_FALSE(crowded.IsRefused());
    EXPECT_EQ(crowded.Add("\r\n"), ResponseHeaderBlock::Line::End);
}

} // namespace
