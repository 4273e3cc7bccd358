#pragma once
// What the shell library puts on a new desktop: the task bar, the menu bar's strip
// and softkeys, the navigation hardware and the keyboard device's Home key. Called
// once by the window layer on the desktop's thread when the desktop is made.
namespace platform::shell {

void AttachToDesktop();

} // namespace platform::shell
