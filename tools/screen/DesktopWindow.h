#pragma once
// The shell's desktop window on an X server, found as the screen tool and the
// process tests find it.
#include <X11/Xlib.h>

namespace desktopwindow {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The viewable window of the desktop's size nearest the top of the stack,
// searched depth-first below `at`.
inline Window Find(Display *display, Window at, int depth = 0)
{
    XWindowAttributes attributes;
    if (depth > 0 && XGetWindowAttributes(display, at, &attributes) && attributes.map_state == IsViewable &&
        attributes.width == kWidth && attributes.height == kHeight)
        return at;
    if (depth > 3)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, at, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;)
        found = Find(display, children[i], depth + 1);
    if (children)
        XFree(children);
    return found;
}

// Windows come and go while they are looked for and read (the shell maps its
// window again as a page or a dialog comes): a request about one that has gone
// is answered with nothing, not the end of the program.
inline int KeepGoing(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace desktopwindow
