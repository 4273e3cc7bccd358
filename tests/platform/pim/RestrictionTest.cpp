// Restriction and sort texts: what they become in SQL, and what is refused.
#include <gtest/gtest.h>

#include "platform/pim/Restriction.h"

using platform::pim::ParseRestriction;
using platform::pim::ParseSort;
using platform::pim::SqlCondition;

namespace {

// Feeds filter and sort texts to the two parsers and compares the SQL they produce, without
// opening a database. A table of cases pairs each text with its expected condition and number of
// bound values, where a null condition means the text must be refused. The remaining tests look at
// the bound values themselves, the limits on size, and the ORDER BY text.
struct Case {
    const char16_t *text;
    const char *sql;
    size_t parameters;
};

TEST(RestrictionTest, RenderedConditionsBecomeBoundComparisons)
{
    // Field names are matched without regard to case and written in the schema's spelling, so
    // fileas becomes FileAs, while OID becomes rowid. Refusals cover unknown fields, broken
    // syntax, trailing text and a date that does not exist, such as February 30.
    const Case cases[] = {
        {u"[FileAs] = \"Smith\"", "\"FileAs\" = ?", 1},
        {u"[X] >= 5", nullptr, 0},
        {u"[QxvFavorite] = TRUE", "\"QxvFavorite\" = ?", 1},
        {u"[Birthday] < 3/7/2008", "\"Birthday\" < ?", 1},
        {u"([MobileTelephoneNumber] <> \"1\" OR [QxvFavorite] = FALSE)",
         "((\"MobileTelephoneNumber\" <> ? OR \"QxvFavorite\" = ?))", 2},
        {u"([fileas] <= \"a\" AND [OID] > -3)", "((\"FileAs\" <= ? AND rowid > ?))", 2},
        {u"[FirstName] = \"O\"Brien\"", nullptr, 0},
        {u"([FileAs] = \"a\" AND )", nullptr, 0},
        {u"[FileAs] = \"x\"; DROP TABLE contacts", nullptr, 0},
        {u"[FileAs\" = 1 OR 1=1 --] = 1", nullptr, 0},
        {u"[FileAs] LIKE \"%\"", nullptr, 0},
        {u"[Birthday] = 2/30/2008", nullptr, 0},
        {u"[FileAs] = ", nullptr, 0},
        {u"", nullptr, 0},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a refusal is seen to leave no SQL behind and to give a reason of
        // its own.
        SqlCondition out;
        std::string error;
        const bool ok = ParseRestriction(c.text, out, error);
        SCOPED_TRACE(std::string(c.sql ? c.sql : "refused"));
        if (!c.sql) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(out.sql.empty());
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(out.sql, c.sql);
        EXPECT_EQ(out.parameters.size(), c.parameters);
    }
}

TEST(RestrictionTest, ValuesAreParametersNotText)
{
    SqlCondition out;
    std::string error;
    ASSERT_TRUE(ParseRestriction(u"[FileAs] = \"x' OR '1'='1\"", out, error));
    ASSERT_EQ(out.parameters.size(), 1u);
    EXPECT_EQ(std::get<std::u16string>(out.parameters[0]), u"x' OR '1'='1");
    // The quotes in the value must not turn up in the SQL, which holds only a placeholder for it.
    EXPECT_EQ(out.sql.find('\''), std::string::npos);
}

TEST(RestrictionTest, DatesAreFileTimesOfMidnight)
{
    SqlCondition out;
    std::string error;
    ASSERT_TRUE(ParseRestriction(u"[Birthday] = 1/2/1601", out, error));
    // File times count 100-nanosecond units from January 1, 1601, so one day is 86400 × 10000000.
    // It also fixes the order as month first: February 1 would be 31 days.
    EXPECT_EQ(std::get<std::int64_t>(out.parameters[0]), 864000000000LL);
}

TEST(RestrictionTest, NestingAndLengthAreBounded)
{
    // The parentheses balance, so a missing one cannot be the reason for the refusal.
    std::u16string deep(40, u'(');
    deep += u"[FileAs] = 1";
    deep += std::u16string(40, u')');
    SqlCondition out;
    std::string error;
    EXPECT_FALSE(ParseRestriction(deep, out, error));
    std::u16string lengthy = u"[FileAs] = \"" + std::u16string(5000, u'a') + u"\"";
    EXPECT_FALSE(ParseRestriction(lengthy, out, error));
}

TEST(RestrictionTest, SortNamesComeFromTheFields)
{
    std::string order, error;
    ASSERT_TRUE(ParseSort(u"[FileAs]", false, order, error));
    // NULLIF turns an empty name into NULL so that COALESCE moves on to the next field.
    const std::string name = "COALESCE(NULLIF(\"FileAs\", ''), NULLIF(\"LastName\", ''), NULLIF(\"FirstName\", ''), "
                             "\"CompanyName\", '')";
    // The first term is 0 for names that begin with a Latin letter and 1 for others, so Smith
    // sorts before 3M. The rowid settles ties.
    EXPECT_EQ(order, "(" + name + " NOT GLOB '[A-Za-z]*') ASC, " + name + " COLLATE NOCASE ASC, rowid");
    ASSERT_TRUE(ParseSort(u"LastName", true, order, error));
    EXPECT_EQ(order, "\"LastName\" COLLATE NOCASE DESC, rowid");
    // The direction comes from the flag alone, so a DESC within the text is refused like any other
    // extra word.
    for (const char16_t *bad : {u"FileAs; DROP TABLE contacts", u"[Nope]", u"", u"FileAs DESC", u"Picture"})
        EXPECT_FALSE(ParseSort(bad, false, order, error));
}

} // namespace
