#include "platform/text/CaseMapping.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <cstdint>
#include <string_view>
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

// Caseless equality folds as Unicode's simple case folding does: the long s and the
// Kelvin sign, which upper-casing or lower-casing alone each get wrong one of,
// match their ASCII letters; the Turkic i's do not match plain i; digits and
// punctuation match only themselves.
TEST(CaseMappingTest, EqualNoCaseFoldsAsSimpleCaseFolding)
{
    struct Case {
        std::u16string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"", u"", true},
        {u"Program.EXE", u"program.exe", true},
        {u"abc", u"abd", false},
        {u"abc", u"ab", false},
        {u"\u017F", u"s", true}, // long s
        {u"\u017F", u"S", true},
        {u"mi\u017Fs", u"MISS", true},
        {u"\u212A", u"k", true}, // Kelvin sign
        {u"\u212A", u"K", true},
        {u"\u212Aelvin", u"kELVIN", true},
        {u"\u00C5", u"\u212B", true}, // A with ring and the Angstrom sign
        {u"\u03C2", u"\u03A3", true}, // final sigma
        {u"\u00B5", u"\u03BC", true}, // micro sign and mu
        {u"\u1E9E", u"\u00DF", true}, // capital and small sharp s
        {u"\u0130", u"i", false},     // dotted capital I
        {u"\u0131", u"i", false},     // dotless small i
        {u"\u0131", u"I", false},
        {u"\u0130", u"\u0130", true},
        {u"1", u"1", true},
        {u"@", u"`", false}, // differ by 0x20 as A and a do
        {u"[", u"{", false},
        {u"\\windows\\", u"\\WINDOWS\\", true},
        {u"\\", u"/", false},
        {u"\U0001F600", u"\U0001F600", true},
        {u"\U0001F600", u"\U0001F601", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << "case " << (&c - cases);
        EXPECT_EQ(EqualNoCase(c.b, c.a), c.equal) << "symmetric";
    }
}

// Folding is a fixed point and agrees with itself over every unit: two units that
// fold alike compare equal, and the fold of a fold is the fold.
TEST(CaseMappingTest, FoldCaseIsStableOverEveryUnit)
{
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = char16_t(u), folded = FoldCase(unit);
        ASSERT_EQ(FoldCase(folded), folded) << std::hex << u;
        const char16_t a[] = {unit}, b[] = {folded};
        ASSERT_TRUE(EqualNoCase({a, 1}, {b, 1})) << std::hex << u;
    }
}

} // namespace
