// The plug-in's entry points, as the home screen calls them by name.
#include "platform/today/TodayTypes.h"
#include "today/TodayItem.h"

// C linkage keeps the names unmangled and default visibility keeps them exported, so that a lookup
// by name finds them.
#define TODAY_EXPORT extern "C" __attribute__((visibility("default")))

TODAY_EXPORT platform::window::HWND InitializeCustomItem(platform::today::TodayListItem *item,
                                                         platform::window::HWND parent)
{
    return Trelin::Today::TodayItem::Instance().Initialize(item, parent);
}

TODAY_EXPORT int DllMain(void *module, uint32_t reason, void *)
{
    auto &item = Trelin::Today::TodayItem::Instance();
    switch (reason) {
    case platform::today::DLL_PROCESS_ATTACH:
        // A zero here makes the load fail, so the plug-in is refused when its window class cannot
        // be registered.
        return item.Attach(module) ? 1 : 0;
    case platform::today::DLL_PROCESS_DETACH:
        item.Detach();
        return 1;
    default:
        return 1;
    }
}
