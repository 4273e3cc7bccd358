#pragma once
// The home screen's custom-item protocol: the record of one item, the entry points a
// plug-in exports and the messages between the home screen and an item window. The
// numbers are the phone platform's; plug-ins are built against this header.
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace platform::today {

using platform::window::HWND;
using platform::window::UINT;

class DeviceContext;

// Item kinds as the home screen lists them.
inline constexpr uint32_t kTodayItemCustom = 4;

// One item of the home screen, as the plug-in sees it.
struct TodayListItem {
    char16_t name[32] = {};
    uint32_t type = kTodayItemCustom;
    uint32_t order = 0;
    int32_t height = 0; // pixels; the plug-in sets it
    int32_t enabled = 1;
    uint32_t options = 0;
    uint32_t flags = 0;
    char16_t library[260] = {};
    void *module = nullptr;
    HWND window = nullptr;
};

// Exported by a plug-in: the item's window (null: no item), and the library's load
// and unload (reasons below; 0 refuses a load).
using InitializeCustomItemFunction = HWND (*)(TodayListItem *item, HWND parent);
using LibraryMainFunction = int (*)(void *module, uint32_t reason, void *reserved);
inline constexpr char kInitializeCustomItemExport[] = "InitializeCustomItem";
inline constexpr char kLibraryMainExport[] = "DllMain";
inline constexpr uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr uint32_t DLL_PROCESS_ATTACH = 1;

// From an item to the home screen (its parent).
inline constexpr UINT TODAYM_GETCOLOR = 1124;        // wParam a colour id; answers 0x00BBGGRR
inline constexpr UINT TODAYM_DRAWWATERMARK = 1125;   // lParam a TodayDrawWatermarkInfo*; answers non-zero when drawn
inline constexpr UINT TODAYM_TOOKSELECTION = 1126;   // wParam the item window
// From the home screen to an item.
inline constexpr UINT WM_TODAYCUSTOM_QUERYREFRESHCACHE = 1267; // wParam the TodayListItem*
inline constexpr UINT WM_TODAYCUSTOM_RECEIVEDSELECTION = 1268; // wParam the key that moved it
inline constexpr UINT WM_TODAYCUSTOM_LOSTSELECTION = 1269;

inline constexpr uint32_t TODAYCOLOR_TEXT = 0x10000004;
inline constexpr uint32_t TODAYCOLOR_HIGHLIGHTEDTEXT = 0x10000023;

inline constexpr uintptr_t VK_UP = 0x26;
inline constexpr uintptr_t VK_DOWN = 0x28;

// WM_SETTINGCHANGE's wParam that tells the home screen to read its items again.
inline constexpr uintptr_t SETTINGCHANGE_TODAY_ITEMS = 0xF2;

struct TodayDrawWatermarkInfo {
    DeviceContext *context = nullptr;
    platform::gdi::Rect rect;
    HWND window = nullptr;
};

} // namespace platform::today
