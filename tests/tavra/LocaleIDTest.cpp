/*
 * Checks the fixed language table through its two lookups. The index lookup covers 0 to 26 and
 * gives null on either side. The LCID lookup gives an entry for each number tried here, falling
 * back to a shared primary language and then to en-us, and for 1033 it returns the same object as
 * index 0.
 */
#include "tavra/include/LocaleID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tavra::LocaleID;

TEST(LocaleIDTest, TableHoldsTheTwentySevenLanguagesInOrder)
{
    ASSERT_EQ(LocaleID::GetLocaleIDCount(), 27);
    const struct {
        int index;
        const char16_t *code;
        int lcid;
    } samples[] = {{0, u"en-us", 1033}, {7, u"es-es_tradnl", 1034}, {8, u"fi-fl", 1035},
                   {15, u"nb-no", 1044}, {23, u"zh-cn", 2052},       {26, u"es-es", 3082}};
    for (const auto &s : samples) {
        const LocaleID *entry = LocaleID::GetLocaleIDByIndex(s.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->GetCode()), s.code);
        EXPECT_EQ(entry->GetLCID(), s.lcid);
    }
    // A set drops duplicates, so a size of 27 shows that no two entries share an LCID.
    std::set<int> lcids;
    for (int i = 0; i < LocaleID::GetLocaleIDCount(); ++i)
        lcids.insert(LocaleID::GetLocaleIDByIndex(i)->GetLCID());
    EXPECT_EQ(lcids.size(), 27u);
    EXPECT_EQ(LocaleID::GetLocaleIDByIndex(-1), nullptr);
    EXPECT_EQ(LocaleID::GetLocaleIDByIndex(27), nullptr);
}

TEST(LocaleIDTest, ByLcidFallsBackToThePrimaryLanguageThenEnglish)
{
    // The low ten bits of an LCID hold the primary language. 2058, 1034 and 3082 all leave 10, and
    // es-es_tradnl at index 7 stands before es-es at 26, so 2058 gets the former.
    const struct {
        int lcid;
        const char16_t *code;
    } cases[] = {
        {1033, u"en-us"},        {3082, u"es-es"}, {1034, u"es-es_tradnl"},
        {2058, u"es-es_tradnl"}, // Spanish of Mexico: the first Spanish entry
        {4105, u"en-us"},        // English of Canada
        {2055, u"de-de"},        // German of Switzerland
        {1081, u"en-us"},        // not in the table
        {0, u"en-us"},
    };
    for (const auto &c : cases) {
        const LocaleID *entry = LocaleID::GetLocaleIDByLCID(c.lcid);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->GetCode()), c.code) << c.lcid;
    }
    EXPECT_EQ(LocaleID::GetLocaleIDByLCID(1033), LocaleID::GetLocaleIDByIndex(0));
}
