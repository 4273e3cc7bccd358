/*
 * Checks that the tokenizer gives the same tokens however its input is cut up. A receiver writes
 * each callback back into one string, so two runs can be compared as text. The same documents are
 * fed whole and in pieces of one to three bytes, with Flush after the last piece, and four whole
 * results are held against literal text.
 */
#include "services/messaging/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Trelin::messaging::HtmlTokenizer;

// The tokens as one text: <name>, </name> and the text between, runs of text joined.
class Tokens final : public HtmlTokenizer::Receiver {
public:
    void OnStartTag(std::string_view name) override { out += "<" + std::string(name) + ">"; }
    void OnEndTag(std::string_view name) override { out += "</" + std::string(name) + ">"; }
    void OnText(std::string_view text) override { out += text; }
    std::string out;
};

std::string Whole(const std::string &html)
{
    Tokens tokens;
    HtmlTokenizer tokenizer(tokens);
    tokenizer.Feed(html.data(), html.size());
    tokenizer.Flush();
    return tokens.out;
}

TEST(HtmlTokenizerTest, GivesTheSameTokensWhateverPiecesTheBytesComeIn)
{
    const char *documents[] = {
        "<html><head><title>T</title></head><body class=\"a>b\">Hi<br/>there</body></html>",
        "a<!-- <p>hidden</p> -->b<!DOCTYPE html><?xml version=\"1.0\"?>c",
        "1 < 2 <3 <a\ttitle='x'>y</a >",
        "text at the end <unfinished",
        "<!-- unfinished comment <p>",
    };
    for (const std::string html : documents) {
        const std::string whole = Whole(html);
        for (std::size_t piece = 1; piece <= 3; ++piece) {
            Tokens tokens;
            HtmlTokenizer tokenizer(tokens);
            // The last piece may be short: 10 bytes in pieces of 3 go in as 3, 3, 3 and 1.
            for (std::size_t at = 0; at < html.size(); at += piece)
                tokenizer.Feed(html.data() + at, std::min(piece, html.size() - at));
            tokenizer.Flush();
            EXPECT_EQ(tokens.out, whole) << html << " in pieces of " << piece;
        }
    }
    EXPECT_EQ(Whole("1 < 2 <3 <a\ttitle='x'>y</a >"), "1 < 2 <3 <a>y</a>");
    EXPECT_EQ(Whole("a<!-- <p>hidden</p> -->b<!DOCTYPE html><?xml version=\"1.0\"?>c"), "abc");
    // A tag ending in "/>" must report both a start and an end, even when the slash directly
    // follows an unquoted attribute value.
    EXPECT_EQ(Whole("<img src=x/>"), "<img></img>");
    EXPECT_EQ(Whole("text at the end <unfinished"), "text at the end ");
}

} // namespace
