/*
 * Feeds hotlist text straight to ParseHotlist and checks which bookmarks come out, with no file or
 * loader involved. Most inputs are a valid head followed by generated entries, and the result is
 * flattened into plain values for comparison. A null result means that the head was refused, while
 * a malformed entry further down only ends the parse and keeps what was read before it. The
 * remaining cases cover folders, the maximum count, text encoding and line ends.
 */
#include "services/favorites/HotlistParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Trelin::Services::WebFavorites;

const std::string kHead = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";

// The defaulted comparison lets whole vectors be compared at once, order included.
struct Seen {
    int id;
    std::u16string name, url;
    bool operator==(const Seen &) const = default;
};

// Copies id, name and address out of the collection in its own order. It also checks for each
// bookmark that the creation time is zero, with both halves joined by OR into one test, so a
// CREATED line in the text must not show up in the result.
std::vector<Seen> Bookmarks(const boost::intrusive_ptr<WebFavoriteCollection> &result)
{
    std::vector<Seen> seen;
    for (int i = 0; i < result->GetCount(); ++i) {
        const WebFavorite *f = result->GetItem(i);
        seen.push_back({f->Id, std::u16string(f->Name.view()), std::u16string(f->Url.view())});
        EXPECT_EQ(f->Created.dwLowDateTime | f->Created.dwHighDateTime, 0u);
    }
    return seen;
}

std::string Bookmark(int id, const std::string &name, const std::string &separator = "=")
{
    return "#URL\n\tID" + separator + std::to_string(id) + "\n\tNAME" + separator + name + "\n\tURL" + separator +
           "https://" + name + ".example/\n\n";
}

TEST(HotlistParserTest, HeaderAndOptionsDecideWhetherThereIsAResult)
{
    struct Case {
        std::string head;
        bool accepted;
    };
    // Order, spaces and unknown options do not matter, but the encoding must be utf8 and the
    // version must be there and be 3. A version padded with ten zeros is refused even though its
    // value is 3.
    const Case cases[] = {
        {kHead, true},
        {"Opera Hotlist version 2.0\nOptions:version=3,encoding=utf8\n", true},
        {"Opera Hotlist version 2.0\nOptions: encoding=utf8, version=3, other = x y\n", true},
        {"Opera Hotlist version 2.0\nOptions: encoding=latin1, version=3\n", false},
        {"Opera Hotlist version 2.0\nOptions: encoding=utf8\n", false},
        {"Opera Hotlist version 2.0\nOptions: encoding=utf8, version=4\n", false},
        {"Opera Hotlist version 2.0\nOptions: encoding=utf8, version=00000000003\n", false},
        {"Opera Hotlist version 2.0\nencoding=utf8, version=3\n", false},
        {"Opera Hotlist version 1.0\nOptions: encoding=utf8, version=3\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // A good bookmark follows every head, so an accepted head must also leave the parser at
        // the right place to read it.
        auto result = ParseHotlist(c.head + Bookmark(1, "a"), false, WebFavoriteLoader::kNoLimit);
        EXPECT_EQ(result != nullptr, c.accepted) << c.head;
        if (result) {
            EXPECT_EQ(result->GetCount(), 1) << c.head;
        }
    }
}

TEST(HotlistParserTest, BothSeparatorsAndAnyFieldOrderAreRead)
{
    // The third entry starts with its address and ends with other fields after the ID, so a
    // bookmark can be complete only when its whole entry has been read.
    const std::string text = kHead + Bookmark(1, "one") + Bookmark(2, "two", "==") +
                             "#URL\n\tURL=https://three.example/\n\tVISITED=1200000001\n\tNAME=three\n\tID=3\n"
                             "\tCREATED=1200000000\n\tDESCRIPTION=kept out\n\n";
    auto result = ParseHotlist(text, false, WebFavoriteLoader::kNoLimit);
    ASSERT_TRUE(result);
    const std::vector<Seen> expected{{1, u"one", u"https://one.example/"},
                                     {2, u"two", u"https://two.example/"},
                                     {3, u"three", u"https://three.example/"}};
    EXPECT_EQ(Bookmarks(result), expected);
}

TEST(HotlistParserTest, FoldersAreSkippedOrOpenedInFileOrder)
{
    // A line with a single dash closes the innermost open folder. The text nests as 1, Outer (2,
    // Deeper (3), 4), 5.
    const std::string text = kHead + Bookmark(1, "top") + "#FOLDER\n\tID=10\n\tNAME=Outer\n\n" + Bookmark(2, "inner") +
                             "#FOLDER\n\tID=11\n\tNAME=Deeper\n\n" + Bookmark(3, "deepest") + "-\n\n" +
                             Bookmark(4, "inner2") + "-\n\n" + Bookmark(5, "last");
    auto opened = ParseHotlist(text, false, WebFavoriteLoader::kNoLimit);
    ASSERT_TRUE(opened);
    std::vector<int> ids;
    for (const Seen &s : Bookmarks(opened))
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));

    // Skipped folders take their nested folders' bookmarks with them.
    auto skipped = ParseHotlist(text, true, WebFavoriteLoader::kNoLimit);
    ASSERT_TRUE(skipped);
    ids.clear();
    for (const Seen &s : Bookmarks(skipped))
        ids.push_back(s.id);
    // Bookmark 4 follows the end of Deeper but is still inside Outer. Skipping therefore has to
    // count the depth and not stop at the first dash.
    EXPECT_EQ(ids, (std::vector<int>{1, 5}));
}

TEST(HotlistParserTest, MaximumCountIsComparedAfterEachAddition)
{
    const std::string text = kHead + Bookmark(1, "a") + Bookmark(2, "b") + Bookmark(3, "c");
    struct Case {
        std::uint32_t maximum;
        int count;
    };
    // Since the check comes after adding, a maximum of 0 still yields one bookmark, the same as 1.
    // With 2, the third entry is never added.
    for (const Case c : {Case{2, 2}, Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{WebFavoriteLoader::kNoLimit, 3}}) {
        auto result = ParseHotlist(text, false, c.maximum);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetCount(), c.count) << c.maximum;
    }
}

TEST(HotlistParserTest, MalformedEntryEndsTheParseAndKeepsWhatCameBefore)
{
    // The entries fail through an id that is no number, has too many digits or is 4294967296, one
    // more than 32 bits can hold, through a missing address or id, a line without a separator, a
    // creation time that is no number, and a line outside any entry.
    const std::string malformed[] = {
        "#URL\n\tID=x\n\tNAME=bad\n\tURL=https://bad/\n",
        "#URL\n\tID=123456789012345678901\n\tNAME=long\n\tURL=https://bad/\n",
        "#URL\n\tID=4294967296\n\tNAME=too big\n\tURL=https://bad/\n",
        "#URL\n\tID=7\n\tNAME=no address\n\n",
        "#URL\n\tNAME=no id\n\tURL=https://bad/\n",
        "#URL\n\tID=7\n\tno separator\n\tURL=https://bad/\n",
        "#URL\n\tID=7\n\tCREATED=yesterday\n\tURL=https://bad/\n",
        "garbage line\n",
    };
    for (const std::string &entry : malformed) {
        // The bookmark after the bad entry is well formed, so its absence shows that parsing
        // stopped there and did not just skip one entry.
        auto result = ParseHotlist(kHead + Bookmark(1, "kept") + entry + Bookmark(9, "lost"), false,
                                   WebFavoriteLoader::kNoLimit);
        ASSERT_TRUE(result) << entry;
        ASSERT_EQ(result->GetCount(), 1) << entry;
        EXPECT_EQ(result->GetItem(0)->Id, 1);
    }
}

TEST(HotlistParserTest, NamesAreUtf8AndLinesMayEndInCarriageReturns)
{
    // Carriage returns have to go from the head, the blank lines and the values alike, or the
    // address would end in one. The text also stops without a blank line, so the end of the input
    // must complete the last entry.
    const std::string text = "Opera Hotlist version 2.0\r\nOptions: encoding=utf8, version=3\r\n\r\n"
                             "#URL\r\n\tID=1\r\n\tNAME=Caf\xc3\xa9 \xe6\x97\xa5\r\n\tURL=https://cafe.example/\r\n";
    auto result = ParseHotlist(text, false, WebFavoriteLoader::kNoLimit);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetCount(), 1);
    EXPECT_EQ(result->GetItem(0)->Name.view(), u"Caf\u00e9 \u65e5");
    EXPECT_EQ(result->GetItem(0)->Url.view(), u"https://cafe.example/");
    // An index at or beyond the count, or a negative one, gives null.
    EXPECT_EQ(result->GetItem(1), nullptr);
    EXPECT_EQ(result->GetItem(-1), nullptr);
}

} // namespace
