/*
 * Runs the "RSSReader_svc" script module against a ticker library copied into a private device,
 * with timers that the test moves by hand. The fixture sets the ticker's environment and puts the
 * library in place before it loads the module. A script then starts a reader, and each elapse of
 * the timers brings an entry to its handler, which the test inspects through Lua. The other tests
 * cover the stored setting, and the refusal of wrong objects and of a reader whose library is
 * absent.
 */
#include "foundation/LuaStateRecord.h"
#include "foundation/RegistryKey.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/TempDeviceRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using ::testing::HasSubstr;

using testsupport::ManualTimers;

class RSSReaderModuleTest : public ::testing::Test {
protected:
    RSSReaderModuleTest()
    {
        // The environment belongs to the whole process, so a value left from outside is cleared,
        // and the destructor takes the speed away again for later tests.
        unsetenv("TRELIN_TICKER_FAIL");
        setenv("TRELIN_TICKER_SPEED", "50", 1);
        const std::filesystem::path windows = std::filesystem::path(root.Path()) / "Windows";
        std::filesystem::create_directories(windows);
        // The library must lie in the device's Windows folder under this name before a reader's
        // Init is called.
        std::filesystem::copy_file(TRELIN_VARNOD_TICKER, windows / "libvarnodcddll.so");
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("RSSReader_svc"), "");
    }
    ~RSSReaderModuleTest() override
    {
        unsetenv("TRELIN_TICKER_SPEED");
        s.Close();
    }

    // The root comes first and so outlives the timers, the script state and the record.
    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
    ManualTimers timers;
    testsupport::CoreScriptState s;
    lodrin::LuaStateRecord record;
};

TEST_F(RSSReaderModuleTest, HandlerReadsTheNewestEntryFromTheReadersRecord)
{
    // The handler keeps the record itself as `info` and also copies its fields at once. The copies
    // show what each call saw; `info` shows what the record holds later.
    ASSERT_EQ(s.Run(R"(
        reader = RSSReader_API_YUNQ()
        ok = reader:Init()
        seen = {}
        reader.onMessageInfoChange:connect(function(info)
            seen[#seen + 1] = { info = info, title = info.strTitle, time = info.iScrollTime,
                                speed = info.nScrollSpeed, red = info.IsRed }
        end)
        reader:Start()
    )"), "");
    EXPECT_EQ(s.Eval("ok"), "true");
    // Each elapse delivers one entry, so two of them make two handler calls.
    ManualTimers::ElapseAll();
    ManualTimers::ElapseAll();
    EXPECT_EQ(s.Eval("#seen"), "2");
    // Copied during the first call, so it stays "Harbour" although the record has moved on to
    // "Weather".
    EXPECT_EQ(s.Eval("seen[1].title"), "Harbour");
    EXPECT_EQ(s.Eval("seen[1].time"), "2");
    EXPECT_EQ(s.Eval("seen[1].speed"), "50");
    EXPECT_EQ(s.Eval("seen[2].red"), "1");
    // The same record each time, holding the newest entry.
    EXPECT_EQ(s.Eval("seen[1].info.strTitle"), "Weather");
    EXPECT_EQ(ManualTimers::OnlyInterval(), 4000u);

    // Writing a field changes the reader's record; numbers keep their whole part.
    EXPECT_EQ(s.Run("seen[1].info.iScrollTime = 3.75; seen[1].info.strTitle = 'Mine'"), "");
    // Written through seen[1].info and read through seen[2].info, which proves that both are one
    // record; 3.75 is stored as 3.
    EXPECT_EQ(s.Eval("seen[2].info.iScrollTime"), "3");
    EXPECT_EQ(s.Eval("seen[2].info.strTitle"), "Mine");

    EXPECT_EQ(s.Run("reader:Stop()"), "");
    // Stopping must leave no timer behind, or a later elapse could still call the handler.
    EXPECT_EQ(ManualTimers::Count(), 0u);
}

TEST_F(RSSReaderModuleTest, EnableRSSIsTheTickerSettingAndAttributesAreImmutable)
{
    ASSERT_EQ(s.Run("reader = RSSReader_Registry(); reader.EnableRSS.Value = true"), "");
    RegistryKey key(RegistryKey::RootKey::CurrentUser, u"Software\\Qxv\\NuvexMessage");
    std::uint32_t value = 0;
    // Reads the setting past the script object: true is stored as the DWORD 1 under the current
    // user's key.
    ASSERT_TRUE(key.GetDWORD(u"EnableOnHomeScreen", value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(s.Eval("reader.EnableRSS:GetValue()"), "true");
    EXPECT_EQ(s.Eval("reader:Init()"), "true");

    for (const char *assignment : {"reader.EnableRSS = 1", "reader.onMessageInfoChange = 1"})
        EXPECT_THAT(s.Run(assignment), HasSubstr("Attempt to set immutable variable")) << assignment;
}

TEST_F(RSSReaderModuleTest, WrongObjectsAndMissingLibrariesAreRefusedWithoutCrashing)
{
    EXPECT_THAT(s.Run("RSSReader_API_YUNQ().Init(nil)"), HasSubstr("Invalid argument 1"));
    // A registry object is no reader, so a call with a live object of the wrong class is refused
    // just as nil is.
    EXPECT_THAT(s.Run("RSSReader_API_ZEV().Start(RSSReader_Registry())"), HasSubstr("Invalid argument 1"));
    // No vendor library in this device: Init answers false, and the reader stays usable.
    EXPECT_EQ(s.Eval("(function() local r = RSSReader_API_ZEV(); local ok = r:Init(); r:Start(); r:Launch(); "
                     "r:Stop(); return ok end)()"),
              "false");
}

} // namespace
