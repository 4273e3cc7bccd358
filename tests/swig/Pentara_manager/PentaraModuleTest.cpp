/*
 * Drives the "Pentara_manager_svc" script module from Lua and compares the answers as text. The
 * fixture fills a private device with five named places, attaches a record to the script state,
 * loads the module and leaves a global `panel` for the tests. They then evaluate expressions on
 * it, change stored values to see events arrive, and check the errors for wrong arguments. The
 * state is closed in the destructor's body, while the record and the device root still exist.
 */
#include "foundation/LuaStateRecord.h"
#include "operators/pentara/QxvPentara.h"
#include "operators/pentara/ZeltRegistry.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TempDeviceRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

using namespace Trelin::Operator::Krel::Pentara;

class PentaraModuleTest : public ::testing::Test {
protected:
    PentaraModuleTest()
    {
        // Stores "Place 0" to "Place 4" under subkeys 0 to 4, before the panel is made. Only names
        // are written, so a phone number reads as empty.
        for (int place = 0; place < 5; ++place)
            WriteZeltString(std::u16string(QxvPentara::kPanelKey) + u"\\" + static_cast<char16_t>(u'0' + place),
                            u"Name", std::u16string(u"Place ") + static_cast<char16_t>(u'0' + place));
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("Pentara_manager_svc"), "");
        EXPECT_EQ(s.Run("panel = QxvPentara()"), "");
    }
    ~PentaraModuleTest() override { s.Close(); }

    // Declared first so that it is destroyed last: the members below live and die within this
    // device root.
    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
    testsupport::CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(PentaraModuleTest, PanelAnswersScriptsByPosition)
{
    struct Case {
        const char *expression;
        const char *value;
    };
    // Positions count back from the end and lose their fraction: 1 gives place 5 - 1 = 4, and 5.9
    // becomes 5 and gives place 0. ToInteger cuts toward zero, so -3.75 gives -3 and not -4.
    const Case cases[] = {
        {"panel:GetContactName(1)", "Place 4"},
        {"panel:GetContactName(5.9)", "Place 0"},
        {"panel:GetContactPhone(2)", ""},
        {"panel:GetMissedCallCount(1)", "0"},
        {"panel:GetCarouselThreshold()", "110"},
        {"panel:GetMinimizedEnabled()", "false"},
        {"panel:IsTrelinEnabled()", "false"},
        {"panel:GetWheelFilterCount()", "10"},
        {"panel:ToInteger(3.75)", "3"},
        {"panel:ToInteger(-3.75)", "-3"},
        // One reading: two would differ whenever a millisecond passes between them.
        {"(function(t) return math.floor(t) == t end)(panel:GetTickCount())", "true"},
        {"Zelt_MOP_CALL", "2"},
        {"Zelt_MOP_SETTINGS", "10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.Eval(c.expression), c.value) << c.expression;
}

TEST_F(PentaraModuleTest, EventsReachHandlersWithOne)
{
    ASSERT_EQ(s.Run("seen = {}; panel.OnSendKeyUpdate:connect(function(v) seen[#seen + 1] = v end)"), "");
    WriteZeltDword(QxvPentara::kCustomizedKey, u"SendKey", 7);
    // The handler need not have run when the write returns, so the test waits for it. It receives
    // 1, not the stored 7.
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#seen") == "1"; }));
    EXPECT_EQ(s.Eval("seen[1]"), "1");

    for (const char *assignment : {"panel.OnZeltUpdate = 1", "panel.OnSendKeyUpdate = nil", "panel.OnMinimizeModeUpdate = 2"})
        EXPECT_THAT(s.Run(assignment), HasSubstr("Attempt to set immutable variable")) << assignment;
    // Called with a dot, the first value passed is the object itself, so nil and an Ellipse are
    // both refused as argument 1.
    EXPECT_THAT(s.Run("panel.GetContactName(nil, 1)"), HasSubstr("Invalid argument 1"));
    EXPECT_THAT(s.Run("panel.GetContactName(Ellipse(1, 1), 1)"), HasSubstr("Invalid argument 1"));
}

TEST_F(PentaraModuleTest, EllipsePlacesItemsWithFractions)
{
    ASSERT_EQ(s.Run("e = Ellipse(10, 10); e:SetCenter(100, 50)"), "");
    // Angle 0 lies to the left of the centre: x is 100 - 10 = 90 there and 110 at 180, while 90
    // degrees gives y = 50 - 10 = 40. At 45 degrees x is about 92.93, which a whole-number answer
    // would lose.
    EXPECT_EQ(s.Eval("math.abs(e:GetPosX(180) - 110) < 0.05"), "true");
    EXPECT_EQ(s.Eval("math.abs(e:GetPosX(0) - 90) < 0.05"), "true");
    EXPECT_EQ(s.Eval("math.abs(e:GetPosY(90) - 40) < 0.05"), "true");
    // Answers keep their fractional parts.
    EXPECT_EQ(s.Eval("e:GetPosX(45) ~= math.floor(e:GetPosX(45))"), "true");
}

} // namespace
