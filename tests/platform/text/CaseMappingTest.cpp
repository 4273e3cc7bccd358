#include "platform/text/CaseMapping.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace platform::text;

TEST(CaseMappingTest, UnicodeAwarePerUnit)
{
    struct Case
    {
        char16_t upper, lower;
    };
    const Case pairs[] = {
        {u'A', u'a'},           {u'Z', u'z'},
        {u'\u00C4', u'\u00E4'}, // A with diaeresis
        {u'\u00DE', u'\u00FE'}, // thorn
        {u'\u0174', u'\u0175'}, // Latin Extended-A
        {u'\u03A3', u'\u03C3'}, // Greek sigma
        {u'\u0414', u'\u0434'}, // Cyrillic de
        {u'\u0531', u'\u0561'}, // Armenian
        {u'\uFF21', u'\uFF41'}, // full-width A
        {u'\u24B6', u'\u24D0'}, // circled A
    };
    for (const Case &c : pairs) {
        EXPECT_EQ(ToLower(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(ToUpper(c.lower), c.upper) << int(c.lower);
        EXPECT_EQ(ToLower(c.lower), c.lower);
        EXPECT_EQ(ToUpper(c.upper), c.upper);
    }
}

TEST(CaseMappingTest, UnitsWithoutASingleUnitMappingStay)
{
    for (char16_t u : {u'1', u'-', u'\u00DF' /* sharp s */, u'\u4E2D', char16_t(0xD83D), char16_t(0xDE00), u'\0', u'\uFFFF'}) {
        EXPECT_EQ(ToLower(u), u) << int(u);
        EXPECT_EQ(ToUpper(u), u) << int(u);
    }
    EXPECT_EQ(ToUpper(u'\u00FF'), u'\u0178') << "y with diaeresis leaves Latin-1";
}

TEST(CaseMappingTest, BufferFormsAndWhiteSpace)
{
    char16_t text[] = u"Stra\u00DFe \u00C9t\u00C9";
    ToUpper(text, 10);
    EXPECT_EQ(std::u16string(text), u"STRA\u00DFE \u00C9T\u00C9");
    ToLower(text, 4);
    EXPECT_EQ(std::u16string(text), u"stra\u00DFE \u00C9T\u00C9");
    for (char16_t u : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u3000', u'\u2003'})
        EXPECT_TRUE(IsSpace(u)) << int(u);
    for (char16_t u : {u'a', u'0', u'\0', u'\u00A0'})
        EXPECT_FALSE(IsSpace(u)) << int(u);
}

// The tables are filled a block at a time at the first lookup in it: from several
// threads at once, each starting in another block, every unit still maps as the C
// library maps it (blocks' edges included).
TEST(CaseMappingTest, EveryUnitAsTheCLibraryWhicheverBlockIsFilledFirst)
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    ASSERT_NE(locale, locale_t(0));
    std::vector<char16_t> lower(0x10000), upper(0x10000);
    std::vector<bool> space(0x10000);
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
        const wint_t l = surrogate ? u : towlower_l(wint_t(u), locale);
        const wint_t h = surrogate ? u : towupper_l(wint_t(u), locale);
        lower[u] = l <= 0xFFFF ? char16_t(l) : char16_t(u);
        upper[u] = h <= 0xFFFF ? char16_t(h) : char16_t(u);
        space[u] = !surrogate && iswspace_l(wint_t(u), locale);
    }
    freelocale(locale);

    constexpr int kThreads = 4;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks all units from a different quarter on.
            for (uint32_t i = 0; i < 0x10000; ++i) {
                const auto u = char16_t((i + uint32_t(t) * 0x4000 + 0x80) & 0xFFFF);
                if (ToLower(u) != lower[u] || ToUpper(u) != upper[u] || IsSpace(u) != space[u])
                    ++wrong;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
