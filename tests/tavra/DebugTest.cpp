/*
 * Checks the text that Debug sends to the handlers of OnTrace. The fixture connects CollectTrace,
 * and the tests read what it gathered in the shared list g_traces, which has to be cleared before
 * each new expectation. Formatted traces are cut at kTraceCapacity and preceded by an assertion
 * report, raw ones pass through unchanged. The idle test stays outside the fixture because it
 * needs OnTrace without a handler.
 */
#include "tavra/include/Debug.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

using tavra::Debug;


class DebugTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        ASSERT_TRUE(Debug::OnTrace.Connect(&CollectTrace));
    }
    void TearDown() override { Debug::OnTrace.Disconnect(&CollectTrace); }
};

const std::u16string kAssertPrefix = u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - ";

TEST(DebugTraceIdle, NothingIsFormattedWithoutAHandler)
{
    g_traces.clear();
    // Fatal on purpose: with a handler connected, the calls below would format strings at address
    // 1 and crash the whole run.
    ASSERT_FALSE(Debug::OnTrace.HasHandlers());
    // Formatting either text would fault; the traces must return first.
    const auto *bad = reinterpret_cast<const char16_t *>(1);
    Debug::Trace(u"%ls", bad);
    Debug::Trace("%s", reinterpret_cast<const char *>(1));
    Debug::AssertFailure(bad, bad, 1);
    Debug::RawTrace(u"unheard");
    EXPECT_TRUE(g_traces.empty());
}

// In a wide format %s and %ls both take wide text and %hs takes narrow text. The narrow overload
// reads its text as UTF-8, so the bytes c3 a9 arrive as the one character 00e9.
TEST_F(DebugTrace, FormatsWithTheWideRules)
{
    struct Case {
        std::u16string expected;
        void (*trace)();
    };
    const Case cases[] = {
        {u"7 -3 ff 0X1F", [] { Debug::Trace(u"%d %i %x %#X", 7, -3, 255, 31); }},
        {u"[  ab][cd  ]", [] { Debug::Trace(u"[%4ls][%-4s]", u"ab", u"cd"); }},
        {u"narrow wide", [] { Debug::Trace(u"%hs %s", "narrow", u"wide"); }},
        {u"\u00e9 100%", [] { Debug::Trace(u"%c %d%%", u'\u00e9', 100); }},
        {u"1.50 -2", [] { Debug::Trace(u"%.2f %ld", 1.5, -2L); }},
        {u"caf\u00e9 42", [] { Debug::Trace("caf\xc3\xa9 %d", 42); }},
    };
    for (const Case &c : cases) {
        g_traces.clear();
        c.trace();
        ASSERT_EQ(g_traces.size(), 1u);
        EXPECT_EQ(g_traces[0], c.expected);
    }
}

TEST_F(DebugTrace, LongTextIsCutAfterAnAssertionReport)
{
    // 5000 is beyond the capacity, so two traces arrive in a fixed order: first the report, then
    // the cut text.
    const std::u16string longText(5000, u'x');
    Debug::Trace(u"%ls", longText.c_str());
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_EQ(g_traces[0].rfind(kAssertPrefix + u"false in ", 0), 0u);
    EXPECT_NE(g_traces[0].find(u"Debug.cpp at line "), std::u16string::npos);
    EXPECT_EQ(g_traces[1], std::u16string(Debug::kTraceCapacity, u'x'));

    g_traces.clear();
    const std::u16string exact(Debug::kTraceCapacity, u'y');
    Debug::Trace(u"%ls", exact.c_str());
    ASSERT_EQ(g_traces.size(), 1u) << "a text of exactly the capacity fits";
    EXPECT_EQ(g_traces[0], exact);

    g_traces.clear();
    const std::string narrow(5000, 'z');
    Debug::Trace("%s", narrow.c_str());
    ASSERT_EQ(g_traces.size(), 2u);
    EXPECT_EQ(g_traces[0].rfind(kAssertPrefix, 0), 0u);
    EXPECT_EQ(g_traces[1], std::u16string(Debug::kTraceCapacity, u'z'));
}

TEST_F(DebugTrace, RawTraceIsNeitherFormattedNorCut)
{
    const std::u16string text = u"100%s " + std::u16string(5000, u'r');
    Debug::RawTrace(text.c_str());
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], text);
}

TEST_F(DebugTrace, AssertionReportNamesExpressionFileAndLine)
{
    Debug::AssertFailure(u"value >= 0 && value < m_nSize", u"\\src\\List.h", 12);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], kAssertPrefix + u"value >= 0 && value < m_nSize in \\src\\List.h at line 12");

    g_traces.clear();
    const int count = 0;
    TAVRA_ASSERT(count > 0);
    // Has to stay directly below the assertion, since it finds that line by subtracting 1 from its
    // own.
    const int line = __LINE__ - 1;
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0].rfind(kAssertPrefix + u"count > 0 in ", 0), 0u);
    EXPECT_NE(g_traces[0].find(u"DebugTest.cpp at line " + std::u16string(1, u'0' + line / 100) +
                               std::u16string(1, u'0' + line / 10 % 10) + std::u16string(1, u'0' + line % 10)),
              std::u16string::npos);
}

} // namespace
