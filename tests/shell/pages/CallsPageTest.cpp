// The bundled calls page: the thirty latest calls that pass its filter (the
// filter applies before the cut), rows with time, number and duration, a call
// that ends shown at once, and a call back offered to callers who are not
// contacts. (What needs the application's navigation, a row that opens a
// contact and the filter kept for Back, is tested with the running shell.)
#include "platform/phone/Calls.h"
#include "platform/phone/MakeCall.h"
#include "tests/shell/pages/BundledShell.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace phone = platform::phone;

class CallsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        phone::ClearMadeCalls();
        page = std::make_unique<pagetest::BundledShell>();
    }

    // Waits for a line the page traces.
    ::testing::AssertionResult Shows(const std::string &line)
    {
        if (ui.RunUntil([&] { return page->traces.Count(line) > 0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << line << "\" in\n" << page->traces.Text();
    }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    std::unique_ptr<pagetest::BundledShell> page;
};

TEST_F(CallsPageTest, EachFilterShowsEveryCallOfItsKind)
{
    // Forty answered calls on top of the sample history (30 calls: 10 missed, 9
    // answered, 11 made): every call of each kind is listed, the oldest too.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(phone::ReceiveCall(u"+49 30 1234 " + std::u16string(1, char16_t(u'0' + i % 10)), u"",
                                       phone::IncomingCall::Answered, 30));
    struct Case {
        const char16_t *url;
        const char *history;
        const char *rows;
    } const cases[] = {
        {u"Trelin://calls.page?filter=missed", "calls: history missed 10, latest +351912345678 (contact)", "10"},
        {u"Trelin://calls.page?filter=incoming", "calls: history incoming 49, latest +49 30 1234 9,", "49"},
        {u"Trelin://calls.page?filter=outgoing", "calls: history outgoing 11,", "11"},
        {u"Trelin://calls.page?filter=all", "calls: history all 70, latest +49 30 1234 9,", "70"},
    };
    for (const Case &c : cases) {
        page->traces.Clear();
        ASSERT_TRUE(page->Show(c.url));
        EXPECT_EQ(page->traces.Count(c.history), 1) << page->traces.Text();
        EXPECT_EQ(page->Eval("CallsList:GetGenerator():GetCount()"), c.rows);
        EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
    }
}

TEST_F(CallsPageTest, RowsShowTimeNumberAndDurationAndOfferACallBack)
{
    ASSERT_TRUE(page->Show(u"Trelin://calls.page?filter=all"));
    // A contact's row names the contact and shows the number; an answered call lasted.
    EXPECT_EQ(page->traces.Count("calls: row incoming Ana Moreira | +351 912 345 678 | "), 1);
    EXPECT_EQ(page->traces.Count(" | 5:12"), 1);
    EXPECT_EQ(page->traces.Count("calls: row missed Unknown caller | No number | "), 1);
    EXPECT_GT(page->traces.Count(" | Missed"), 0);
    // Every row has a time.
    EXPECT_EQ(page->traces.Count(" |  | "), 0);

    // The rows of callers that are not contacts offer a call back, the others not.
    const std::string visible = page->Eval(
        "(function()"
        " local function find(node, name)"
        "  for i = 0, node.Nodes:size() - 1 do local child = node.Nodes[i]"
        "   if child.InstanceName == name then return child end"
        "   local found = find(child, name) if found then return found end end end"
        " local out = {}"
        " for i = 0, CallsList.Nodes:size() - 1 do local item = CallsList.Nodes[i]"
        "  item = item:GetComponentClip() or item"
        "  out[#out + 1] = find(item, 'CallRowName'):GetString() .. '=' .. tostring(find(item, 'CallRowBack'):GetVisible())"
        " end return table.concat(out, ', ') end)()");
    EXPECT_NE(visible.find("Ana Moreira=false"), std::string::npos) << visible;
    EXPECT_NE(visible.find("Unknown caller=false"), std::string::npos) << visible;
    EXPECT_NE(visible.find("Grace Hopper-Smith=false"), std::string::npos) << visible;
    EXPECT_NE(visible.find("0951550142=true"), std::string::npos) << visible;
}

TEST_F(CallsPageTest, ACallShowsAtOnceAndACallBackCalls)
{
    ASSERT_TRUE(page->Show(u"Trelin://calls.page?filter=all"));
    ASSERT_EQ(page->traces.Count("calls: history all 30, latest +351912345678 (contact)"), 1);

    ASSERT_TRUE(phone::ReceiveCall(u"+34 600 100 200", u"", phone::IncomingCall::Answered, 61));
    EXPECT_TRUE(Shows("calls: history all 31, latest +34 600 100 200,"));
    page->shell.Settle();
    EXPECT_TRUE(Shows("calls: row incoming +34 600 100 200 | Not in contacts | "));
    EXPECT_EQ(page->traces.Count(" | 1:01"), 1);

    ASSERT_TRUE(phone::PlaceCall(u"+34 600 100 201", u"", 2));
    EXPECT_TRUE(Shows("calls: history all 32, latest +34 600 100 201,"));
    page->shell.Settle();

    // Whether some row offers a call back.
    const char *offered = "(function()"
                          " local function any(node)"
                          "  for i = 0, node.Nodes:size() - 1 do local child = node.Nodes[i]"
                          "   if child.InstanceName == 'CallRowBack' then return child:GetVisible() end"
                          "   if any(child) then return true end end"
                          "  return false end"
                          " for i = 0, CallsList.Nodes:size() - 1 do local item = CallsList.Nodes[i]"
                          "  if any(item:GetComponentClip() or item) then return 'offered' end"
                          " end return 'none' end)()";
    // The newest row is a caller who is not a contact: its Call back button, on
    // the row's second line.
    ASSERT_EQ(page->Eval("CallsList:GetIndexAtPoint(100, -30)"), "0");
    EXPECT_EQ(page->Eval(offered), "offered");
    page->Tap(24 + 190 + 80, 80 + 31 + 14);
    EXPECT_EQ(page->traces.Count("calls: call back +34 600 100 201"), 1);
    EXPECT_EQ(page->Eval("CallsStatus:GetString()"), "Calling +34 600 100 201\xE2\x80\xA6");
    const auto made = phone::MadeCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].destination, u"+34 600 100 201");
    // While the call is on no row offers a call back, and a second tap places no other.
    page->shell.Settle();
    EXPECT_EQ(page->Eval(offered), "none");
    page->Tap(24 + 190 + 80, 80 + 31 + 14);
    EXPECT_EQ(page->traces.Count("calls: call back +34 600 100 201"), 1);
    EXPECT_EQ(phone::MadeCalls().size(), 1u);
    // The far end hangs up: the page says so, and the call is the history's newest.
    ASSERT_TRUE(phone::EndCall());
    EXPECT_TRUE(Shows("calls: call ended +34 600 100 201"));
    EXPECT_EQ(page->Eval("CallsStatus:GetString()"), "Call ended: +34 600 100 201");
    EXPECT_TRUE(ui.RunUntil([&] { return page->traces.Count("calls: history all 33, latest +34 600 100 201,") > 0; }));
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

} // namespace
