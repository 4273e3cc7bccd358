#include "services/messaging/CodePageFromCharset.h"

#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Trelin::messaging::DecodableLength;

// Where a slice of a long text may be cut so that its pieces decode as the whole does.
TEST(CodePageFromCharsetTest, CutsOnlyWhereNoCharacterIsOpen)
{
    constexpr unsigned utf8 = 65001;
    const struct {
        const char *name;
        std::string bytes;
        unsigned codePage;
        std::size_t decodable;
    } cases[] = {
        {"ascii", "abc", utf8, 3},
        {"complete two-byte sequence", "ab\xC3\xA9", utf8, 4},
        {"lead byte alone", "ab\xC3", utf8, 2},
        {"three-byte sequence cut", "a\xE2\x82", utf8, 1},
        {"four-byte sequence complete", "\xF0\x9F\x98\x80", utf8, 4},
        {"four-byte sequence cut after three", "x\xF0\x9F\x98", utf8, 1},
        {"a complete sequence and stray continuation", "\xC3\xA9\xA9", utf8, 3},
        {"only continuation bytes", "\x80\x80\x80\x80\x80", utf8, 5},
        {"a byte that starts nothing", "a\xFF", utf8, 2},
        {"empty", "", utf8, 0},
        {"one byte per character", "ab\xC3", 1252, 3},
        {"the default code page", "ab\xC3", 0, 3},
        {"latin-1", "\xE9\xE9", 28591, 2},
        {"double-byte: only whole", "\xC4\xE3", 936, 0},
        {"gb18030: only whole", "\x81\x30\x81\x30", 54936, 0},
        {"accents held back: only whole", "\xE0\xC8", 1255, 0},
        {"utf-16: only whole", std::string("a\0", 2), 1200, 0},
        {"utf-7: only whole", "+AGE-", 65000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodableLength(c.bytes, c.codePage), c.decodable) << c.name;
}

// A long text goes to UTF-8 in slices where its code page allows: the result must
// be what decoding all of it at once gives, also where a slice ends inside a
// character or among bytes that do not decode.
TEST(CodePageFromCharsetTest, DecodesALongTextToUtf8AsWhole)
{
    std::string sequences; // seven bytes each: some slice ends inside one
    while (sequences.size() < 200 * 1024)
        sequences += "\xF0\x9F\x98\x80\xE2\x82\xAC";
    std::string noise;
    unsigned state = 7;
    while (noise.size() < 200 * 1024) {
        state = state * 1103515245u + 12345u;
        noise += char(state >> 16);
    }
    const std::string texts[] = {sequences, noise, sequences.substr(1) + "\xF0\x9F"};
    const unsigned codePages[] = {65001, 1252, 0, 28591, 1251, 20866, 936, 1255};
    for (unsigned codePage : codePages)
        for (const std::string &text : texts) {
            const std::string whole = platform::text::ToUtf8(Trelin::messaging::DecodeToUtf16(text, codePage));
            const std::string sliced = Trelin::messaging::DecodeToUtf8(text, codePage);
            EXPECT_EQ(sliced.size(), whole.size()) << "code page " << codePage;
            EXPECT_TRUE(sliced == whole) << "code page " << codePage;
        }
}

} // namespace
