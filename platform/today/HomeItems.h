#pragma once
// The home screen's item settings in the registry, under HKLM
// "Software\Microsoft\Today": the date row ("Date", non-zero shows it) and one key per
// item under "Items" with "Enabled" (default 1), "Order" (default 0), "Type" and, for
// an item a plug-in draws, "DLL": the library's file name in "\Windows".
#include <cstdint>
#include <string>
#include <vector>

namespace platform::today {

inline constexpr char16_t kTodayKey[] = u"Software\\Microsoft\\Today";
inline constexpr char16_t kTodayItemsKey[] = u"Software\\Microsoft\\Today\\Items";

struct HomeItemSetting {
    std::u16string name;
    bool enabled = true;
    uint32_t order = 0;
    std::u16string library; // empty: an item the home screen draws itself
};

struct HomeSettings {
    bool showDate = true;
    // Ordered by "Order", then by name.
    std::vector<HomeItemSetting> items;
};

// At most kMaxHomeItems items are read.
inline constexpr size_t kMaxHomeItems = 32;
HomeSettings ReadHomeSettings();

} // namespace platform::today
