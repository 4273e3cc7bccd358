// The small helpers that come with the registry key: debug print.
#include "foundation/DebugPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug/DebugOutput.h"

namespace {

class DebugPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Each captured text becomes one entry, which lets the tests count output calls
        // as well as compare text.
        platform::debug::SetCapture([this](std::u16string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override { platform::debug::SetCapture({}); }

    std::vector<std::u16string> lines;
};

TEST_F(DebugPrintTest, FormatsOneLineWithCarriageReturnAndLineFeed)
{
    DebugPrint(u"%s has %d items", u"list", 5);
    DebugPrintKernel(u"kernel %x", 255u);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"list has 5 items\r\n", u"kernel ff\r\n"}));
}

TEST_F(DebugPrintTest, TextIsCutToFitTheBuffer)
{
    // 253 characters and the two of the line end make 255. The text of 600 is cut to the same 253,
    // so the cut takes from the text and leaves the line end whole.
    const std::u16string fits(253, u'a');
    DebugPrint(u"%s", fits.c_str());
    const std::u16string tooLong(600, u'b');
    DebugPrint(u"%s", tooLong.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], fits + u"\r\n");
    EXPECT_EQ(lines[1], std::u16string(253, u'b') + u"\r\n");
}

TEST_F(DebugPrintTest, TextsWithTheirOwnLineEndStillMakeOneLine)
{
    const struct {
        const char16_t *format;
        const char16_t *value;
        const char16_t *printed;
    } cases[] = {
        {u"own newline %s\n", u"text", u"own newline text\r\n"},
        {u"own line end %s\r\n", u"text", u"own line end text\r\n"},
        {u"%s", u"a value that ends a line\n", u"a value that ends a line\r\n"},
        {u"\n", u"", u"\r\n"},
        {u"inner\nbreak %s", u"kept", u"inner\nbreak kept\r\n"},
    };
    // A line feed that ends the text, whether it comes from the format or from the value, becomes
    // part of the one line end, while a line feed inside the text stays as it is.
    for (const auto &c : cases) {
        lines.clear();
        DebugPrint(c.format, c.value);
        DebugPrintKernel(c.format, c.value);
        EXPECT_EQ(lines, (std::vector<std::u16string>{c.printed, c.printed}));
    }
}

} // namespace
