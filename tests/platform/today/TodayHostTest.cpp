// The home screen as a library, without a window on screen: it loads the shell's item
// from the plug-in library in "\Windows" (the real one), speaks the item protocol with
// it, and unloads it when the item is switched off.
#include "platform/process/Module.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"
#include "platform/today/HomeLook.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/TodayHost.h"
#include "platform/today/TodayTypes.h"
#include "platform/window/Window.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/HomeScreenDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace today = platform::today;
namespace registry = platform::registry;
namespace window = platform::window;
using std::chrono::seconds;

namespace {

constexpr char16_t kItem[] = u"Glidex 3D";
constexpr char16_t kItemKey[] = u"Software\\Microsoft\\Today\\Items\\Glidex 3D";

uint32_t Dword(registry::Key root, const char16_t *key, const char16_t *name, uint32_t fallback = 0xDEAD)
{
    uint32_t value = fallback;
    registry::GetDWORD(root, key, name, value);
    return value;
}

class TodayHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A device of its own: a test switches items off and names other libraries.
        m_device = std::make_unique<ContentDeviceRoot>();
        ASSERT_TRUE(testsupport::PrepareHomeScreenDevice({{u"\\Windows\\libTrelinToday.so", TRELIN_PLUGIN_LIBRARY},
                                                          {u"\\Windows\\libTrelinDesktop.so", TRELIN_DESKTOP_LIBRARY}}));
        // Nothing here is about starting the shell: the item does not start it by itself.
        registry::SetDWORD(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", u"AutoLaunchToday", 0);
        registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Vidora", u"ColdBootDemoPlayed", 1);
    }
    void TearDown() override { m_device.reset(); }
    std::unique_ptr<ContentDeviceRoot> m_device;
    // The device is not up: the item waits.
    today::HostOptions Waiting()
    {
        today::HostOptions options;
        options.signalReady = false;
        return options;
    }
    static bool OnlyTheItemShows(const today::TodayHost &host)
    {
        const auto rows = host.Rows();
        return rows.size() == 1 && rows[0].name == kItem && rows[0].plugin;
    }
};

TEST_F(TodayHostTest, LoadsTheItemFromWindowsAndTheItemTakesTheScreenOver)
{
    EXPECT_EQ(Dword(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today", u"Date"), 1u);
    today::TodayHost host(Waiting());
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(host.IsLoaded(kItem));
    const window::HWND item = host.ItemWindow(kItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(window::GetClassName(item), u"F5AFB1F3-736E-40AB-8B19-343EF0C0FCA6");
    EXPECT_EQ(window::GetParent(item), host.Window());
    EXPECT_FALSE(window::IsWindowVisible(item)) << "hidden until the device is up";
    EXPECT_EQ(host.ListItem(kItem)->height, 412) << "with its logo on a 640-pixel screen";
    EXPECT_EQ(Dword(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Shell\\Keys\\40C3", u"Flags"), 4u);

    // The date and the other items go; the home screen hears of it and shows the item alone.
    EXPECT_EQ(Dword(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today", u"Date"), 0u);
    EXPECT_EQ(Dword(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Calendar", u"Enabled"), 0u);
    EXPECT_EQ(Dword(registry::HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1u);
    EXPECT_TRUE(host.RunUntil([&] { return OnlyTheItemShows(host); }, seconds(10)));

    // The entry again, while the window exists: the same window, nothing new.
    auto plugin = platform::process::Module::Loaded(u"libTrelinToday.so");
    ASSERT_NE(plugin, nullptr);
    auto initialize = reinterpret_cast<today::InitializeCustomItemFunction>(plugin->Symbol("InitializeCustomItem"));
    ASSERT_NE(initialize, nullptr);
    today::TodayListItem again;
    EXPECT_EQ(initialize(&again, host.Window()), item);
    EXPECT_EQ(again.height, 0) << "changes nothing";
}

TEST_F(TodayHostTest, OnlyALibraryNamedInWindowsIsLoaded)
{
    // The plug-in itself, named by a path: found, but never loaded from there.
    const std::u16string cases[] = {u"..\\libTrelinToday.so", platform::text::FromUtf8(TRELIN_PLUGIN_LIBRARY),
                                    u"libNoSuchItem.so"};
    for (const std::u16string &library : cases) {
        registry::SetString(registry::HKEY_LOCAL_MACHINE, kItemKey, u"DLL", library);
        testsupport::DebugCapture output;
        today::TodayHost host(Waiting());
        ASSERT_TRUE(host.Start());
        EXPECT_FALSE(host.IsLoaded(kItem));
        EXPECT_TRUE(output.Contains(u"item \"Glidex 3D\": cannot load")) << platform::text::ToUtf8(output.Text());
    }
}

TEST_F(TodayHostTest, SwitchingTheItemOffUnloadsIt)
{
    today::TodayHost host(Waiting());
    ASSERT_TRUE(host.Start());
    const window::HWND item = host.ItemWindow(kItem);
    ASSERT_NE(item, nullptr);

    ASSERT_EQ(RunDeviceTool(platform::fs::DeviceRoot(), {"today", "disable"}), 0);
    EXPECT_TRUE(host.RunUntil([&] { return !host.IsLoaded(kItem); }, seconds(10)));
    EXPECT_FALSE(window::IsWindow(item));
    EXPECT_EQ(host.ItemWindow(kItem), nullptr);

    ASSERT_EQ(RunDeviceTool(platform::fs::DeviceRoot(), {"today", "enable"}), 0);
    EXPECT_TRUE(host.RunUntil([&] { return host.IsLoaded(kItem) && host.ItemWindow(kItem); }, seconds(10)))
        << "loaded again, with a window of its own";
}

TEST_F(TodayHostTest, SelectionMovesByTheUpAndDownKeysAndByTaps)
{
    today::TodayHost host(Waiting());
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(host.RunUntil([&] { return OnlyTheItemShows(host); }, seconds(10)));
    const window::HWND item = host.ItemWindow(kItem);

    std::u16string selected;
    EXPECT_FALSE(host.Selected(selected));
    EXPECT_EQ(window::SendMessage(item, today::WM_TODAYCUSTOM_RECEIVEDSELECTION, 0x25 /* left */, 0), 0)
        << "only up and down bring the selection";
    EXPECT_FALSE(host.Selected(selected));
    host.Key(today::VK_DOWN);
    ASSERT_TRUE(host.Selected(selected));
    EXPECT_EQ(selected, kItem);
    EXPECT_EQ(window::GetWindowUserData(item) & 1, 1);
    window::SendMessage(item, today::WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
    EXPECT_EQ(window::GetWindowUserData(item) & 1, 0);

    // A tap: the item tells the home screen it took the selection.
    today::TodayHost::Row row = host.Rows()[0];
    host.Key(today::VK_UP); // nothing above: stays
    ASSERT_TRUE(host.Tap(row.rect.left + 100, row.rect.top + 100));
    EXPECT_TRUE(host.RunUntil([&] { return host.Selected(selected) && selected == kItem; }, seconds(10)));
}

TEST_F(TodayHostTest, TheItemDrawsOnTheHomeScreensBackgroundOnceTheDeviceIsUp)
{
    today::TodayHost host(Waiting());
    ASSERT_TRUE(host.Start());
    const window::HWND item = host.ItemWindow(kItem);
    host.SignalReady();
    // Not launching by itself, the item asks to be tapped.
    ASSERT_TRUE(host.RunUntil([&] { return window::SendMessage(item, window::WM_USER + 1, 0, 0) == 1; }, seconds(20)));
    ASSERT_TRUE(host.RunUntil(
        [&] {
            return window::IsWindowVisible(item) && OnlyTheItemShows(host) && !today::ItemPainting::IsInvalid(item) &&
                   today::ItemPainting::Snapshot(item);
        },
        seconds(10)));

    const std::vector<uint32_t> page = host.ComposeWorkArea();
    auto at = [&](int x, int y) { return page[size_t(y) * 480 + size_t(x)]; };
    // Row 0 of the work area is desktop row 52: the watermark there, as the home screen draws it.
    EXPECT_EQ(at(2, 2), today::HomeLook::ToXrgb(platform::gdi::Dib::To565(today::HomeLook::Background(54))));
    // The logo: (460 / 2 - 92, 26 + 92) inside the item, its centre the logo's own blue.
    EXPECT_NE(at(138 + 92, 118 + 40), at(2, 118 + 40));
    EXPECT_EQ(at(138 - 2, 118 + 40), at(2, 118 + 40)) << "left of the logo: background";
    // Text in the home screen's text colour below it.
    int white = 0;
    for (int y = 329; y < 329 + 26; ++y)
        for (int x = 10; x < 470; ++x)
            white += at(x, y) == today::HomeLook::ToXrgb(platform::gdi::Dib::To565(today::HomeLook::kTextColor));
    EXPECT_GT(white, 50);
}

} // namespace
