// The sort order and the accent folding the weather's cities use, through ICU
// loaded on first use.
#include "platform/text/LocaleCollator.h"
#include "platform/text/NonSpacingMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform::text;

bool Mapped(const std::string &library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// Comes first: the libraries are not mapped before the first comparison.
TEST(LocaleCollatorTest, SortsAsALanguageDoesWithTheLibraryLoadedOnFirstUse)
{
    EXPECT_FALSE(Mapped("libicui18n")) << "mapped before any comparison";
    struct Case {
        std::u16string a, b;
        int order;
    };
    const Case cases[] = {
        {u"apple", u"Banana", -1},    // case is no first difference, unlike code units
        {u"Zürich", u"Zurich", 1},    // an accent is a second difference
        {u"Zürich", u"Zurichberg", -1},
        {u"résumé", u"resume", 1},
        {u"Ärger", u"Bern", -1},
        {u"same", u"same", 0},
        {u"", u"a", -1},
        {u"a\U0001F600", u"a", 1},    // beyond the basic plane
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareForSort(c.a, c.b), c.order);
        EXPECT_EQ(CompareForSort(c.b, c.a), -c.order);
        // The keys order as the comparison does.
        const std::string ka = SortKey(c.a), kb = SortKey(c.b);
        EXPECT_EQ(ka < kb ? -1 : ka == kb ? 0 : 1, c.order);
    }
    EXPECT_TRUE(Mapped("libicui18n"));

    std::vector<std::u16string> cities = {u"Zurich", u"aarau", u"Zürich", u"Basel", u"Ölten"};
    std::sort(cities.begin(), cities.end(),
              [](const std::u16string &a, const std::u16string &b) { return CompareForSort(a, b) < 0; });
    const std::vector<std::u16string> sorted = {u"aarau", u"Basel", u"Ölten", u"Zurich", u"Zürich"};
    EXPECT_EQ(cities, sorted);
}

TEST(LocaleCollatorTest, FoldingDropsAccentsAndKeepsTheRest)
{
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"Zürich", u"Zurich"},
        {u"Zu\u0308rich", u"Zurich"},  // the accent as a combining mark
        {u"Crème Brûlée", u"Creme Brulee"},
        {u"São Paulo", u"Sao Paulo"},
        {u"Łódź", u"Łodz"},            // a stroke is part of the letter, not a mark
        {u"\uAC00", u"\uAC00"},        // a composed Hangul syllable stays composed
        {u"a\U0001F600b", u"a\U0001F600b"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        const std::optional<std::u16string> folded = WithoutNonSpacingMarks(c.in, 64);
        ASSERT_TRUE(folded.has_value());
        EXPECT_EQ(*folded, c.out);
    }
    // The result and its terminator must fit.
    EXPECT_EQ(WithoutNonSpacingMarks(u"Zürich", 7), std::optional<std::u16string>(u"Zurich"));
    EXPECT_EQ(WithoutNonSpacingMarks(u"Zürich", 6), std::nullopt);
}

} // namespace
