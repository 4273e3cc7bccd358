// Two texts are one phone number as the contact store finds callers: the digits
// alone, the last eight of them (at least six) agreeing.
#include <gtest/gtest.h>

#include "platform/pim/ContactSchema.h"

namespace {

TEST(SameNumberTest, NumbersMatchAsTheContactStoreMatchesThemAndOtherTextsOnlyAsWritten)
{
    const struct {
        const char16_t *first;
        const char16_t *second;
        bool same;
    } cases[] = {
        {u"+351 912 345 678", u"+351912345678", true},
        {u"(09) 555-0142", u"(09) 555 0142", true},
        {u"+351 912 345 678", u"912-345-678", true},
        {u"+351 912 345 678", u"00351 912 345 678", true},
        {u"+351 912 345 678", u"+351 912 345 679", false},
        {u"+44 20 7946 0018", u"+1 206 7946 0018", true}, // the last eight digits agree
        {u"4321", u"43 21", false},                       // too short to tell apart
        {u"4321", u"4321", true},
        {u"ana@example.org", u"ana@example.org", true},
        {u"tel 912345678", u"912345678", false},
        {u"", u"", true},
        {u"", u"912345678", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::pim::SameNumber(c.first, c.second), c.same)
            << std::string(c.first, c.first + std::char_traits<char16_t>::length(c.first));
        EXPECT_EQ(platform::pim::SameNumber(c.second, c.first), c.same);
    }
}

} // namespace
