#pragma once
// The menu bar: the strip of 52 pixels at the bottom of the desktop (below the 480 x
// 536 page area) that shows the two softkey labels of its window. A click on the left
// half presses the first button, on the right half the second; the desktop keys F1
// and F2 press them too. A press posts WM_COMMAND (wParam the button's command, lParam
// the menu bar) to the menu bar's parent. When the process has several menu bars, the
// one whose parent is the active window answers.
#include "platform/window/WindowTypes.h"

#include <string>
#include <vector>

namespace platform::shell {

using platform::window::HWND;
using platform::window::UINT;

// The toolbar message that sets a button's label: wParam the command, lParam a
// TBBUTTONINFO with cbSize 32 and TBIF_TEXT in dwMask. Answers non-zero on success.
inline constexpr UINT TB_SETBUTTONINFO = 1088;
inline constexpr uint32_t TBIF_TEXT = 0x00000002;

struct TBBUTTONINFO {
    uint32_t cbSize = 32;
    uint32_t dwMask = 0;
    int32_t idCommand = 0;
    int32_t iImage = 0;
    uint8_t fsState = 0;
    uint8_t fsStyle = 0;
    uint16_t cx = 0;
    uintptr_t lParam = 0;
    const char16_t *pszText = nullptr;
    int32_t cchText = 0;
};

struct MenuBarButton {
    uint32_t command;
    std::u16string text;
};

inline constexpr int kStripHeight = 52;

// Makes the menu bar of a window on the desktop (the calling thread must own the
// parent). Buttons beyond the second are ignored. Null when the parent is not a
// window of this thread. The menu bar is a window: DestroyWindow removes it, and it
// goes with its parent.
HWND CreateMenuBar(HWND parent, const std::vector<MenuBarButton> &buttons);

// The label a button shows now; empty for an unknown menu bar or command.
std::u16string MenuBarButtonText(HWND menuBar, uint32_t command);

} // namespace platform::shell
