#include "platform/text/CaseMapping.h"

#include <gtest/gtest.h>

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

} // namespace
