// The phone's screen as the X display shows it, for the run script and the tests
// that start the shell as a process: a picture of it, and taps and keys sent to it.
//
//   trelin-screen shot FILE.png     writes the 480 x 640 desktop window as a PNG
//   trelin-screen wait              waits (up to 20 s) until the desktop window is shown
//   trelin-screen jump X Y          moves the pointer to (X, Y) in one jump, as a finger lands
//   trelin-screen click X Y         jumps there, presses and releases the left button
//   trelin-screen press | release   the left button down or up where the pointer is
//   trelin-screen drag X0 Y0 X1 Y1 [STEPS [MS]]
//                                   presses at (X0, Y0), moves in STEPS (10) even steps MS (16)
//                                   apart to (X1, Y1) and releases there
//   trelin-screen wheel X Y N       jumps to (X, Y) and turns the wheel N notches (negative: up)
//   trelin-screen key NAME [TIMES]  presses and releases a key (an X keysym name: F1, Return),
//                                   TIMES times (1) as a person types a run of one letter;
//                                   "Shift_L+k" holds the keys before each + meanwhile; a
//                                   keysym no key has (U1F600, a character) is put on a
//                                   spare key for the press, as a keyboard layout would
//   trelin-screen keydown | keyup NAME
//                                   only presses, or only releases, a key: held in between
//
// Input goes through XTEST, so it reaches the shell as a real pointer's and keyboard's would.
//
// Coordinates are those of the desktop (0, 0 its top-left corner). The display is
// $DISPLAY. Exit status 0 on success, 1 on a failure (said on standard error).
#include "tools/screen/DesktopWindow.h"

#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using desktopwindow::KeepGoing;
using desktopwindow::kHeight;
using desktopwindow::kWidth;

constexpr const char *kUsage = "usage: trelin-screen shot FILE | wait | jump X Y | click X Y | press | release | "
                               "drag X0 Y0 X1 Y1 [STEPS [MS]] | pull X0 Y0 X1 Y1 [STEPS [MS]] | wheel X Y NOTCHES | "
                               "key [HELD+...]NAME [TIMES] | keydown NAME | keyup NAME";

int Fail(const std::string &text)
{
    std::fprintf(stderr, "trelin-screen: %s\n", text.c_str());
    return 1;
}

int Shot(Display *display, Window desktop, const char *file)
{
    // The window found can stop being viewable before it is read (the shell maps
    // its window again as a page or a dialog comes): the server then refuses the
    // read, and the window is looked for and read again, for up to two seconds.
    XErrorHandler earlier = XSetErrorHandler(KeepGoing);
    XImage *image = nullptr;
    for (int attempt = 0; attempt < 40 && !image; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            desktop = desktopwindow::Find(display, DefaultRootWindow(display));
        }
        if (desktop)
            image = XGetImage(display, desktop, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    }
    XSetErrorHandler(earlier);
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

// Input goes through the XTEST extension, as a real pointer and keyboard would: the X
// server routes it to whatever window is under the pointer (or has the focus), so what
// the shell's windows, SDL and the platform layer do to real events is part of the test.
bool ToRoot(Display *display, Window desktop, int x, int y, int &rootX, int &rootY)
{
    Window child = 0;
    return XTranslateCoordinates(display, desktop, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
}

// One jump of the pointer, with no motion in between: what a finger touching down does.
void Jump(Display *display, Window desktop, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    ToRoot(display, desktop, x, y, rootX, rootY);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XFlush(display);
}

void Button(Display *display, unsigned button, bool down)
{
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XFlush(display);
}

void Key(Display *display, unsigned keycode, bool down)
{
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XFlush(display);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A key with no symbols in the keyboard's map, given the keysym for a while; 0
// when every key has some.
unsigned SpareKey(Display *display, KeySym sym)
{
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perKey = 0;
    KeySym *map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perKey);
    if (!map)
        return 0;
    unsigned spare = 0;
    for (int code = high; code >= low && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perKey; ++i)
            empty = empty && map[(code - low) * perKey + i] == NoSymbol;
        if (empty)
            spare = unsigned(code);
    }
    XFree(map);
    if (spare) {
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(display, int(spare), 2, both, 1);
        XSync(display, False);
    }
    return spare;
}

void Pause() { Sleep(50); }

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Fail(kUsage);
    const std::string command = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("no display (DISPLAY is not set or cannot be opened)");

    Window desktop = desktopwindow::Find(display, DefaultRootWindow(display));
    // A start takes its time: poll the window tree until the desktop appears (the
    // shell maps it only once its first page is drawn, a moment after the page has
    // come in).
    const int polls = command == "wait" ? 400 : 100;
    for (int i = 0; i < polls && !desktop; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        desktop = desktopwindow::Find(display, DefaultRootWindow(display));
    }
    if (command == "wait") {
        XCloseDisplay(display);
        return desktop ? 0 : Fail("the desktop window did not appear");
    }
    if (!desktop) {
        XCloseDisplay(display);
        return Fail("no desktop window on the display");
    }

    int status = 0;
    int xtestEvent = 0;
    int xtestError = 0;
    int xtestMajor = 0;
    int xtestMinor = 0;
    const bool needsXTest = command != "shot";
    if (needsXTest && !XTestQueryExtension(display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor)) {
        XCloseDisplay(display);
        return Fail("the X server has no XTEST extension");
    }
    auto number = [&](int i) { return std::atoi(argv[i]); };
    if (command == "shot" && argc == 3) {
        FreeImage_Initialise(FALSE);
        status = Shot(display, desktop, argv[2]);
        FreeImage_DeInitialise();
    } else if (command == "jump" && argc == 4) {
        Jump(display, desktop, number(2), number(3));
    } else if (command == "click" && argc == 4) {
        // A tap: the pointer jumps there and the button goes down and up, no motion between.
        Jump(display, desktop, number(2), number(3));
        Pause();
        Button(display, Button1, true);
        Pause();
        Button(display, Button1, false);
    } else if ((command == "press" || command == "release") && argc == 2) {
        Button(display, Button1, command == "press");
    } else if ((command == "drag" || command == "pull") && (argc == 6 || argc == 7 || argc == 8)) {
        // Down at the first point, moved in even steps to the second, up there; a
        // pull keeps the finger down (`release` lifts it), its moves following the
        // press within one run as a finger's do: a page that counts a finger held
        // still as a long press sees none.
        const int x0 = number(2);
        const int y0 = number(3);
        const int x1 = number(4);
        const int y1 = number(5);
        const int steps = argc >= 7 ? std::max(1, number(6)) : 10;
        const int stepMs = argc >= 8 ? std::max(0, number(7)) : 16;
        Jump(display, desktop, x0, y0);
        Pause();
        Button(display, Button1, true);
        for (int i = 1; i <= steps; ++i) {
            Sleep(stepMs);
            Jump(display, desktop, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        }
        if (command == "drag") {
            Sleep(stepMs);
            Button(display, Button1, false);
        }
    } else if (command == "wheel" && argc == 5) {
        // Positive notches scroll down (button 5), negative up (button 4).
        Jump(display, desktop, number(2), number(3));
        Pause();
        const int notches = number(4);
        const unsigned button = notches < 0 ? 4 : 5;
        for (int i = 0; i < std::abs(notches); ++i) {
            Button(display, button, true);
            Button(display, button, false);
            Sleep(20);
        }
    } else if ((command == "key" || command == "keydown" || command == "keyup") &&
               (argc == 3 || (argc == 4 && command == "key"))) {
        const bool presses = command != "keyup";
        const bool releases = command != "keydown";
        const int times = argc == 4 ? number(3) : 1;
        if (times < 1 || times > 10000)
            status = Fail("a key is pressed 1 to 10000 times");
        // Keysym names hold no '+': it separates the held keys from the pressed one.
        std::vector<unsigned> keycodes;
        std::vector<unsigned> spares;
        const std::string names = argv[2];
        for (std::size_t start = 0; status == 0 && start <= names.size();) {
            std::size_t end = names.find('+', start);
            if (end == std::string::npos)
                end = names.size();
            const std::string name = names.substr(start, end - start);
            const KeySym sym = name.empty() ? NoSymbol : XStringToKeysym(name.c_str());
            unsigned keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (!keycode && sym != NoSymbol && (keycode = SpareKey(display, sym)))
                spares.push_back(keycode);
            if (!keycode)
                status = Fail("unknown key " + name);
            keycodes.push_back(keycode);
            start = end + 1;
        }
        if (status == 0) {
            XSetInputFocus(display, desktop, RevertToParent, CurrentTime);
            XSync(display, False);
            Pause();
        }
        for (int time = 0; status == 0 && time < times; ++time) {
            if (time > 0)
                Sleep(20);
            for (const unsigned keycode : keycodes) {
                if (!presses)
                    break;
                Key(display, keycode, true);
                if (times == 1 || keycodes.size() > 1)
                    Pause();
            }
            for (auto it = keycodes.rbegin(); releases && it != keycodes.rend(); ++it) {
                Key(display, *it, false);
                if (it + 1 != keycodes.rend())
                    Pause();
            }
        }
        // The spare keys go back to having nothing once the client has read the press.
        if (!spares.empty())
            Pause();
        for (const unsigned spare : spares) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, int(spare), 1, &none, 1);
        }
    } else {
        status = Fail(kUsage);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
