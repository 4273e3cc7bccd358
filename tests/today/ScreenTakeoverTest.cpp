// The item takes the home screen over: the date and every other item go, an item whose
// name differs from the item's own only in letter case among them, and the home
// screen is told to read its items again.
#include "platform/registry/RegistryApi.h"
#include "platform/today/TodayTypes.h"
#include "platform/window/Window.h"
#include "today/ScreenTakeover.h"

#include <gtest/gtest.h>

namespace registry = platform::registry;
namespace window = platform::window;

namespace {

constexpr char16_t kItems[] = u"Software\\Microsoft\\Today\\Items";

window::LRESULT Remember(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == window::WM_SETTINGCHANGE)
        window::SetWindowUserData(handle, intptr_t(wParam));
    return window::DefWindowProc(handle, message, wParam, lParam);
}

uint32_t Enabled(const std::u16string &item)
{
    uint32_t value = 0xDEAD;
    registry::GetDWORD(registry::HKEY_LOCAL_MACHINE, std::u16string(kItems) + u"\\" + item, u"Enabled", value);
    return value;
}

TEST(ScreenTakeoverTest, EveryOtherItemAndTheDateGo)
{
    // The registry ignores case in names: this key is the item's, stored in other letters.
    for (const char16_t *item : {u"glidex 3D", u"Calendar", u"Tasks"})
        registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, std::u16string(kItems) + u"\\" + item, u"Enabled", 1);
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, std::u16string(kItems) + u"\\Off", u"Enabled", 0);
    registry::Key bare;
    registry::CreateKey(registry::HKEY_LOCAL_MACHINE, std::u16string(kItems) + u"\\Bare", bare);
    registry::CloseKey(bare);
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today", u"Date", 1);

    window::RegisterClass(u"HomeScreen", Remember);
    const window::HWND home = window::CreateWindow(u"HomeScreen");
    ASSERT_TRUE(Trelin::Today::ScreenTakeover::Run());
    for (const char16_t *item : {u"glidex 3D", u"Calendar", u"Tasks", u"Off"})
        EXPECT_EQ(Enabled(item), 0u) << std::string(item, item + 4);
    EXPECT_EQ(Enabled(u"Bare"), 0xDEADu) << "an item without the value is left alone";
    uint32_t date = 1;
    registry::GetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today", u"Date", date);
    EXPECT_EQ(date, 0u);

    window::Message message;
    while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
        window::DispatchMessage(message);
    EXPECT_EQ(window::GetWindowUserData(home), intptr_t(platform::today::SETTINGCHANGE_TODAY_ITEMS));

    // Nothing left to switch off: the home screen is not told again.
    window::SetWindowUserData(home, 0);
    EXPECT_FALSE(Trelin::Today::ScreenTakeover::Run());
    while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
        window::DispatchMessage(message);
    EXPECT_EQ(window::GetWindowUserData(home), 0);
    window::DestroyWindow(home);
}

} // namespace
