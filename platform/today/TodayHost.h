#pragma once
// The phone's home screen, standing in for the platform's: a column of items in the
// work area of the desktop (the date, items it draws itself, and items that plug-ins
// draw), as the registry lists them (HomeItems.h). A plug-in item's library is loaded
// from the device root's "\Windows" folder only (Module.h) and asked for its window
// through the custom-item protocol (TodayTypes.h): the host answers the item's colour,
// watermark and selection messages, tells it of selection moved by the up and down
// keys, passes it taps, shows what it paints (ItemPainting.h), and asks it for its
// height again after each paint. It reads its items again when told to
// (WM_SETTINGCHANGE 0xF2) or when an item's "Enabled" or the "Date" value changes: an
// item switched off loses its window and its library is unloaded.
//
// The host also brings the emulated device up (DeviceReadiness.h) and, optionally,
// runs the scheduler's timer (SchedulerWatch.h). The program trelin-today-host runs it
// on the display; tests run the same code without any window on screen.
#include "platform/gdi/Gdi.h"
#include "platform/process/Module.h"
#include "platform/power/SchedulerWatch.h"
#include "platform/registry/RegistryTypes.h"
#include "platform/today/DeviceReadiness.h"
#include "platform/today/HomeItems.h"
#include "platform/today/Screen.h"
#include "platform/today/TodayTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::today {

struct HostOptions {
    // A desktop window on the display; without, nothing is on screen.
    bool onScreen = false;
    // The device is up at the start; else it comes up at SignalReady.
    bool signalReady = true;
    // Run the scheduler's timer (the program does; tests of other things need not).
    bool runScheduler = false;
    ScreenSettings screen;
    // A plug-in linked into the program (tests): its entries stand for every plug-in
    // item's library, which is then not loaded.
    LibraryMainFunction linkedLibraryMain = nullptr;
    InitializeCustomItemFunction linkedInitialize = nullptr;
};

class TodayHost {
public:
    // The home screen's own window class (the parent of every item window).
    static constexpr char16_t kWindowClass[] = u"DesktopExplorerWindow";
    static constexpr int kRowHeight = 40;

    struct Row {
        std::u16string name; // "" for the date
        bool plugin = false;
        HWND window = nullptr;
        platform::gdi::Rect rect; // desktop coordinates
    };

    explicit TodayHost(HostOptions options = {});
    // Destroys the item windows, unloads the plug-ins and takes the device down.
    ~TodayHost();
    TodayHost(const TodayHost &) = delete;
    TodayHost &operator=(const TodayHost &) = delete;

    // On the calling thread, which then runs the home screen's messages. False (with
    // the reason) when the window or the desktop cannot be made.
    bool Start(std::string *error = nullptr);
    // The device comes up now (DeviceReadiness.h).
    void SignalReady();
    const DeviceReadiness *Readiness() const { return m_readiness.get(); }

    // Runs the home screen's messages until done() holds; false when it still does
    // not after the timeout.
    bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);
    // Runs them until the thread is told to quit; its code.
    int Run();

    HWND Window() const { return m_window; }
    std::vector<Row> Rows() const;
    // The item's window and record; null when it has none.
    HWND ItemWindow(std::u16string_view name) const;
    const TodayListItem *ListItem(std::u16string_view name) const;
    bool IsLoaded(std::u16string_view name) const;
    // The selected row's name ("" for the date); false when none is selected.
    bool Selected(std::u16string &name) const;

    // What a finger does: a press and a release at a desktop point.
    bool Tap(int x, int y);
    // The up and down keys (VK_UP, VK_DOWN) move the selection.
    bool Key(uintptr_t virtualKey);

    // The work area as shown now, 32-bit XRGB, row by row (desktop rows 52 to 588).
    std::vector<uint32_t> ComposeWorkArea() const;

private:
    struct Item;

    static platform::window::LRESULT WindowProc(HWND window, platform::window::UINT message,
                                                platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    platform::window::LRESULT Handle(platform::window::UINT message, platform::window::WPARAM wParam,
                                     platform::window::LPARAM lParam);

    void Reload();
    bool Load(Item &item);
    void Unload(Item &item);
    void Layout();
    void ItemPainted(HWND window);
    void Changed();
    int RowAt(int x, int y) const;
    void Select(int row, uintptr_t key);
    bool Press(int x, int y);
    bool Release(int x, int y);
    void Compose(uint32_t *pixels, int stride) const;
    Item *ItemOf(HWND window);
    const Item *Find(std::u16string_view name) const;
    void Watch();

    HostOptions m_options;
    HWND m_window = nullptr;
    bool m_showDate = true;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<Row> m_rows;
    int m_selected = -1;
    int m_pressed = -1;
    std::unique_ptr<DeviceReadiness> m_readiness;
    std::unique_ptr<platform::power::SchedulerWatch> m_scheduler;
    std::vector<platform::registry::Notification> m_watches;
    int m_painter = 0;
    int m_filter = 0;
};

} // namespace platform::today
