/*
 * Checks the operator logo object of cril_svc from Lua, inside a temporary device root. The
 * fixture lays down the library, a logo file, a registry entry and a SIM identity, and only then
 * loads the module. One test follows the logo path through the completion event; the other follows
 * a script setting down to the registry.
 */
#include "foundation/LuaStateRecord.h"
#include "foundation/RegistryKey.h"
#include "platform/phone/SimIdentity.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TempDeviceRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::HasSubstr;

class CrilModuleTest : public ::testing::Test {
protected:
    CrilModuleTest()
    {
        const std::filesystem::path device(root.Path());
        std::filesystem::create_directories(device / "Windows");
        std::filesystem::copy_file(TRELIN_RIL_LIBRARY, device / "Windows/libril.so");
        std::ofstream(device / "Windows/north.png") << "logo";
        // The last key part equals the first five digits of the IMSI written below: 31026 from
        // 310260555000111.
        RegistryKey logo(RegistryKey::RootKey::LocalMachine, u"Software\\Qxv\\Trelin\\OperatorLogo\\31026");
        EXPECT_TRUE(logo.SetString(u"Logo", u"\\Windows\\north.png"));
        EXPECT_TRUE(platform::phone::WriteSimValue(platform::phone::SimValue::Imsi, u"310260555000111"));
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("cril_svc"), "");
    }
    // Members are destroyed in reverse order, so record would go before s. Closing the state here
    // ends it while its record still exists.
    ~CrilModuleTest() override { s.Close(); }

    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
    testsupport::CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(CrilModuleTest, LogoArrivesThroughTheEventOnTheScriptsThread)
{
    ASSERT_EQ(s.Run(R"(
        logo = OperatorLogoCustomization()
        answers = {}
        logo.OnLoadLogoComplete:connect(function(path) answers[#answers + 1] = path end)
        logo:Init()
    )"), "");
    ASSERT_TRUE(ui.RunUntil([&] { return s.Eval("#answers") == "1"; }));
    EXPECT_EQ(s.Eval("answers[1]"), "\\Windows\\north.png");
}

TEST_F(CrilModuleTest, OperatorNameIsTheProductSetting)
{
    ASSERT_EQ(s.Run("logo = OperatorLogoCustomization(); name = logo.OperatorName"), "");
    // With nothing stored yet, the setting reports that it does not exist but still reads as 0.
    EXPECT_EQ(s.Eval("name.Exists"), "false");
    EXPECT_EQ(s.Eval("name:GetValue()"), "0");
    ASSERT_EQ(s.Run("name.Value = 1"), "");
    RegistryKey key(RegistryKey::RootKey::LocalMachine, u"Software\\Qxv\\Trelin\\OperatorLogo");
    std::uint32_t value = 0;
    ASSERT_TRUE(key.GetDWORD(u"EnableOperatorName", value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(s.Eval("name.Exists"), "true");
    EXPECT_EQ(s.Eval("name:GetExists()"), "true");

    for (const char *assignment : {"logo.OperatorName = 1", "logo.OnLoadLogoComplete = 1", "name.Exists = false",
                                   "name.OnValueChanged = 1"})
        EXPECT_THAT(s.Run(assignment), HasSubstr("Attempt to set immutable variable")) << assignment;
    // Calling with a dot passes the argument as the object itself, hence the complaint about
    // argument 1.
    EXPECT_THAT(s.Run("logo.Init(nil)"), HasSubstr("Invalid argument 1"));
    EXPECT_THAT(s.Run("logo.Init(name)"), HasSubstr("Invalid argument 1"));
}

} // namespace
