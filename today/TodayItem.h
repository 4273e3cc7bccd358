#pragma once
// The shell's item on the home screen: one per process, made by the home screen
// through the plug-in's entry points (TodayExports.cpp). It creates the item window,
// starts the activator so that it schedules the nightly restart, takes the home
// screen over and runs the launcher thread (Launcher.h), starting it again whenever
// the watched shell ends or the item is tapped.
#include "platform/gdi/Dib.h"
#include "platform/today/TodayTypes.h"
#include "today/ItemSettings.h"
#include "today/ItemShared.h"

#include <memory>
#include <stop_token>
#include <thread>

namespace Trelin::Today {

class TodayItem {
public:
    static TodayItem &Instance();

    // The library's load (true: go on) and unload.
    bool Attach(void *module);
    void Detach();
    // The home screen's entry: the item window, or null for no item.
    platform::window::HWND Initialize(platform::today::TodayListItem *item, platform::window::HWND parent);

    ItemShared &Shared() { return m_shared; }
    int ItemHeight() const { return m_itemHeight; }
    int LineHeight() const { return m_lineHeight; }
    size_t TextRowIndex() const { return m_textRow; }
    bool HasLogo() const { return m_logo != nullptr; }

private:
    TodayItem() = default;

    static platform::window::LRESULT WindowProc(platform::window::HWND window, platform::window::UINT message,
                                                platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    platform::window::LRESULT Handle(platform::window::HWND window, platform::window::UINT message,
                                     platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    bool InitTodayItem(platform::gdi::Rect &rect);
    bool StartLauncherThread(bool manual);
    void StopLauncherThread();
    void EndOfItem();
    void Repaint(platform::window::HWND window);
    void Paint(platform::window::HWND window);

    ItemShared m_shared;
    void *m_module = nullptr;
    size_t m_textRow = 0;
    ItemLook m_look;
    int m_itemHeight = 0;
    int m_lineHeight = 0;
    std::unique_ptr<platform::gdi::Dib> m_logo;
    // Its stop request sets the stop event that every wait of the launcher includes.
    std::jthread m_launcher;
};

} // namespace Trelin::Today
