#include "tavra/include/NameHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

static_assert(NameHash(u"a") == 177670, "usable on constant names at compile time");

TEST(NameHashTest, KnownValues)
{
    struct Case {
        const char16_t *text;
        uint32_t hash;
    };
    const Case cases[] = {
        {nullptr, 0},
        {u"", 0},
        {u"a", 177670},
        {u"abc", 193485963},
        {u"Movie", 229589221},
        // Long names wrap in 32 bits before the top bit is dropped.
        {u"LibraryManager", 1978894005},
        {u"\u4e2d\u6587", 6546329},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameHash(c.text), c.hash);
}

TEST(NameHashTest, CountedFormMatchesAndUsesWholeUnits)
{
    const std::u16string texts[] = {u"Scene", u"LibraryManager", u"\u4e2d\u6587", u"Texture Path", u"\uffff\uffff\uffff\uffff"};
    for (const std::u16string &text : texts) {
        EXPECT_EQ(NameHash(text.data(), text.size()), NameHash(text.c_str()));
        EXPECT_LT(NameHash(text.c_str()), 0x80000000u);
    }
    // Units above 0xff count fully, not by their low byte.
    EXPECT_NE(NameHash(u"\u0141"), NameHash(u"A"));
    // The counted form stops at its count, the other at the first NUL.
    EXPECT_EQ(NameHash(u"abcdef", 3), NameHash(u"abc"));
    EXPECT_EQ(NameHash(u"x", 0), 0u);
}

} // namespace
