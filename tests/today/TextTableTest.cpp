// The item's language: chosen once from the user's interface language, an exact match
// or else the first row (there is no fallback to the primary language).
#include "platform/registry/RegistryApi.h"
#include "today/TextTable.h"
#include "today/TodayItem.h"

#include <gtest/gtest.h>

namespace registry = platform::registry;
using Trelin::Today::TextTable;

namespace {

TEST(TextTableTest, TheUsersLanguagePicksItsRow)
{
    struct Case {
        uint32_t language; // 0: not set
        size_t row;
    } cases[] = {
        {0x0C0A, 26}, // Spanish (modern)
        {0x0809, 24}, // British English
        {0x0807, 0},  // Swiss German: no row of its own, and no fallback to German
        {0x0404, 2},  // Chinese (Taiwan)
        {0x0419, 19},
        {0x0409, 0},
        {0, 0},
    };
    for (const Case &c : cases) {
        if (c.language)
            registry::SetDWORD(registry::HKEY_CURRENT_USER, u"MUI", u"CurLang", c.language);
        else
            registry::SetDWORD(registry::HKEY_CURRENT_USER, u"MUI", u"CurLang", 0x12345); // not a LANGID
        auto &item = Trelin::Today::TodayItem::Instance();
        ASSERT_TRUE(item.Attach(nullptr));
        EXPECT_EQ(item.TextRowIndex(), c.row) << std::hex << c.language;
        item.Detach();
    }
}

TEST(TextTableTest, RowsHoldTheirLanguagesTexts)
{
    const auto &english = TextTable::Row(0);
    EXPECT_EQ(english.language, 0x0409);
    EXPECT_EQ(std::u16string(english.tap), u"Tap here to launch Glidex\u2122 3D");
    EXPECT_EQ(std::u16string(english.launching), u"Launching Glidex\u2122 3D...");
    EXPECT_EQ(std::u16string(english.failure), u"Unable to start Glidex\u2122 3D, tap here to try again.");
    EXPECT_EQ(std::u16string(TextTable::Row(26).launching), u"Iniciando Glidex\u2122 3D...");
    EXPECT_EQ(std::u16string(TextTable::Row(23).failure), u"\u65e0\u6cd5\u542f\u52a8 Glidex\u2122 3D\uff0c\u8f7b\u51fb\u6b64\u5904\u91cd\u8bd5\u3002");
    for (size_t row = 0; row < TextTable::kRows; ++row) {
        EXPECT_NE(std::u16string(TextTable::Row(row).tap).find(u"Glidex\u2122 3D"), std::u16string::npos) << row;
        for (size_t other = row + 1; other < TextTable::kRows; ++other)
            EXPECT_NE(TextTable::Row(row).language, TextTable::Row(other).language) << row << " " << other;
    }
}

} // namespace
