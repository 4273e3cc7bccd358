/*
 * Walks the subkeys of the home screen's items key and writes 0 to the Enabled value of those that
 * are on, sparing the item's own key. The date value is written first and on its own, so that
 * write is tried even when the items key cannot be opened. The top-level windows are told once,
 * after the walk, and only if an item was switched off.
 */
#include "today/ScreenTakeover.h"

#include "platform/registry/RegistryApi.h"
#include "platform/today/Broadcast.h"
#include "platform/today/TodayTypes.h"
#include "platform/window/WindowTypes.h"
#include "today/HomeScreenKeys.h"

#include <string>

namespace Trelin::Today {

namespace registry = platform::registry;

bool ScreenTakeover::Run()
{
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, kTodayKey, u"Date", 0);
    registry::Key items = registry::Key::Null;
    if (registry::OpenKey(registry::HKEY_LOCAL_MACHINE, kTodayItemsKey, registry::KEY_READ, items) !=
        registry::ERROR_SUCCESS)
        return false;
    bool switchedOff = false;
    std::u16string name;
    for (uint32_t index = 0; registry::EnumKey(items, index, name) == registry::ERROR_SUCCESS; ++index) {
        if (name.size() > 260)
            continue;
        // Only the item's own exact name is spared; a name that differs in letter case
        // is another item.
        if (name == kItemName)
            continue;
        // An item without a readable Enabled value counts as off, so it is neither written nor
        // reported.
        uint32_t enabled = 0;
        if (registry::GetDWORD(items, name, u"Enabled", enabled) != registry::ERROR_SUCCESS || enabled == 0)
            continue;
        if (registry::SetDWORD(items, name, u"Enabled", 0) == registry::ERROR_SUCCESS)
            switchedOff = true;
    }
    registry::CloseKey(items);
    if (switchedOff)
        platform::today::PostToTopLevelWindows(platform::window::WM_SETTINGCHANGE,
                                               platform::today::SETTINGCHANGE_TODAY_ITEMS, 0);
    return switchedOff;
}

} // namespace Trelin::Today
