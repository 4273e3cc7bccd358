#pragma once
// The menu bars of this process and the strip that shows the active one: its
// labels, painted into the desktop, and the clicks and F1/F2 that press them.
#include "platform/shell/MenuBar.h"
#include "platform/window/Desktop.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::shell {

class MenuBarStrip {
public:
    struct Bar {
        HWND bar = nullptr;
        HWND parent = nullptr;
        MenuBarButton buttons[2];
        int count = 0;
    };

    static MenuBarStrip &Instance();
    // Paints and takes input on the desktop from now on.
    static void Attach();

    void Add(const Bar &bar);
    void Remove(HWND bar);
    bool SetText(HWND bar, uint32_t command, std::u16string_view text);
    bool Text(HWND bar, uint32_t command, std::u16string &out) const;

private:
    MenuBarStrip() = default;
    // The bar that answers now, with the strip it owns (desktop rows top..top+52).
    bool Active(Bar &out, int &top) const;
    void Paint(uint32_t *pixels, int stride, int width, int height) const;
    bool OnInput(const platform::window::DesktopInput &input);
    void Press(const Bar &bar, int index) const;

    mutable std::mutex m_mutex;
    std::vector<Bar> m_bars;
    int m_pressed = -1;
    HWND m_pressedBar = nullptr;
};

} // namespace platform::shell
