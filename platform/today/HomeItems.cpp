/*
 * Reads the home screen's registry settings in one pass; a value that cannot be read leaves the
 * default set in HomeSettings or HomeItemSetting.
 */
#include "platform/today/HomeItems.h"

#include "platform/registry/RegistryApi.h"

#include <algorithm>

namespace platform::today {

namespace registry = platform::registry;

HomeSettings ReadHomeSettings()
{
    HomeSettings settings;
    uint32_t date = 1;
    if (registry::GetDWORD(registry::HKEY_LOCAL_MACHINE, kTodayKey, u"Date", date) == registry::ERROR_SUCCESS)
        settings.showDate = date != 0;
    registry::Key items = registry::Key::Null;
    if (registry::OpenKey(registry::HKEY_LOCAL_MACHINE, kTodayItemsKey, registry::KEY_READ, items) !=
        registry::ERROR_SUCCESS)
        return settings;
    std::u16string name;
    // The limit counts items in the order the registry enumerates them, before the sort below:
    // with 33 keys the last one enumerated is left out, whatever its "Order".
    for (uint32_t index = 0; settings.items.size() < kMaxHomeItems &&
                             registry::EnumKey(items, index, name) == registry::ERROR_SUCCESS;
         ++index) {
        HomeItemSetting item;
        item.name = name;
        uint32_t value = 0;
        if (registry::GetDWORD(items, name, u"Enabled", value) == registry::ERROR_SUCCESS)
            item.enabled = value != 0;
        if (registry::GetDWORD(items, name, u"Order", value) == registry::ERROR_SUCCESS)
            item.order = value;
        char16_t library[261] = {};
        if (registry::GetString(items, name, u"DLL", library, 261) == registry::ERROR_SUCCESS)
            item.library = library;
        settings.items.push_back(std::move(item));
    }
    registry::CloseKey(items);
    // The name decides between equal orders, so the list does not depend on the enumeration: (1,
    // b), (0, c), (1, a) become c, a, b.
    std::stable_sort(settings.items.begin(), settings.items.end(), [](const auto &a, const auto &b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return settings;
}

} // namespace platform::today
