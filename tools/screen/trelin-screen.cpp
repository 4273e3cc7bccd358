// The phone's screen as the X display shows it, for the run script and the tests
// that start the shell as a process: a picture of it, and taps and keys sent to it.
//
//   trelin-screen shot FILE.png     writes the 480 x 640 desktop window as a PNG
//   trelin-screen wait              waits (up to 20 s) until the desktop window is shown
//   trelin-screen click X Y         presses and releases the left button at (X, Y)
//   trelin-screen key NAME          presses and releases a key (an X keysym name: F1, Return)
//
// Coordinates are those of the desktop (0, 0 its top-left corner). The display is
// $DISPLAY. Exit status 0 on success, 1 on a failure (said on standard error).
#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

int Fail(const std::string &text)
{
    std::fprintf(stderr, "trelin-screen: %s\n", text.c_str());
    return 1;
}

// The viewable top-level window of the desktop's size, searched depth-first.
Window FindDesktop(Display *display, Window at, int depth = 0)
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
        found = FindDesktop(display, children[i], depth + 1);
    if (children)
        XFree(children);
    return found;
}

int Shot(Display *display, Window desktop, const char *file)
{
    XImage *image = XGetImage(display, desktop, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return Fail("the desktop window could not be read");
    FIBITMAP *bitmap = FreeImage_Allocate(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x * 3 + FI_RGBA_RED] = BYTE((pixel & image->red_mask) >> 16);
            row[x * 3 + FI_RGBA_GREEN] = BYTE((pixel & image->green_mask) >> 8);
            row[x * 3 + FI_RGBA_BLUE] = BYTE(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, file, 0);
    FreeImage_Unload(bitmap);
    return saved ? 0 : Fail(std::string("could not write ") + file);
}

void SendButton(Display *display, Window desktop, int type, int x, int y)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = desktop;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = 0;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, desktop, event.xbutton.root, x, y, &rootX, &rootY, &child);
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(display, desktop, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

void SendMotion(Display *display, Window desktop, int x, int y)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.display = display;
    event.xmotion.window = desktop;
    event.xmotion.root = DefaultRootWindow(display);
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.same_screen = True;
    XSendEvent(display, desktop, True, PointerMotionMask, &event);
    XFlush(display);
}

void SendKey(Display *display, Window desktop, int type, unsigned keycode)
{
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = desktop;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;
    XSendEvent(display, desktop, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display);
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Fail("usage: trelin-screen shot FILE | wait | click X Y | key NAME");
    const std::string command = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("no display (DISPLAY is not set or cannot be opened)");

    Window desktop = FindDesktop(display, DefaultRootWindow(display));
    if (command == "wait") {
        // A start takes its time: poll the window tree until the desktop appears.
        for (int i = 0; i < 400 && !desktop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            desktop = FindDesktop(display, DefaultRootWindow(display));
        }
        XCloseDisplay(display);
        return desktop ? 0 : Fail("the desktop window did not appear");
    }
    if (!desktop) {
        XCloseDisplay(display);
        return Fail("no desktop window on the display");
    }

    int status = 0;
    if (command == "shot" && argc == 3) {
        FreeImage_Initialise(FALSE);
        status = Shot(display, desktop, argv[2]);
        FreeImage_DeInitialise();
    } else if (command == "click" && argc == 4) {
        const int x = std::atoi(argv[2]);
        const int y = std::atoi(argv[3]);
        SendMotion(display, desktop, x, y);
        Pause();
        SendButton(display, desktop, ButtonPress, x, y);
        Pause();
        SendButton(display, desktop, ButtonRelease, x, y);
    } else if (command == "key" && argc == 3) {
        const KeySym sym = XStringToKeysym(argv[2]);
        const unsigned keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!keycode) {
            status = Fail(std::string("unknown key ") + argv[2]);
        } else {
            XSetInputFocus(display, desktop, RevertToParent, CurrentTime);
            XSync(display, False);
            Pause();
            SendKey(display, desktop, KeyPress, keycode);
            Pause();
            SendKey(display, desktop, KeyRelease, keycode);
        }
    } else {
        status = Fail("usage: trelin-screen shot FILE | wait | click X Y | key NAME");
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
