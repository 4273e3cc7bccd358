#include "platform/window/ShmPresenter.h"

#include "platform/window/SdlVideo.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace platform::window {

namespace {

// Xlib reports errors to one handler for the whole process. Ours notes those of our
// own connections (a window that went away must not end the program, as the default
// handler would) and hands every other one on to the handler it replaced.
std::mutex g_errorMutex;
std::map<Display *, int *> g_errorCounts;
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;

int OnXError(Display *display, XErrorEvent *event)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(g_errorMutex);
        const auto found = g_errorCounts.find(display);
        if (found != g_errorCounts.end()) {
            ++*found->second;
            return 0;
        }
        previous = g_previousHandler;
    }
    return previous ? previous(display, event) : 0;
}

void WatchErrors(Display *display, int *count)
{
    std::lock_guard lock(g_errorMutex);
    if (!g_handlerInstalled) {
        g_previousHandler = XSetErrorHandler(&OnXError);
        g_handlerInstalled = true;
    }
    g_errorCounts[display] = count;
}

void UnwatchErrors(Display *display)
{
    std::lock_guard lock(g_errorMutex);
    g_errorCounts.erase(display);
}

struct ShmSegment {
    XShmSegmentInfo info{};
    XImage *image = nullptr;
    bool attached = false;
    bool busy = false;    // the server may still be reading it
    bool emptied = false; // its pages went back to the system (ReleasePages)
    int width = 0;
    int height = 0;
};

} // namespace

struct ShmPresenter::State {
    Display *display = nullptr;
    ::Window window = 0;
    Visual *visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionEvent = 0;
    int errors = 0; // reported by the server for our requests
    ShmSegment segments[2];
    int next = 0;
    int acquired = -1;
    int presented = -1;

    ~State()
    {
        if (!display)
            return;
        for (ShmSegment &segment : segments)
            Release(segment);
        if (gc)
            XFreeGC(display, gc);
        XSync(display, False);
        UnwatchErrors(display);
        XCloseDisplay(display);
    }

    void Release(ShmSegment &segment)
    {
        if (segment.attached) {
            XShmDetach(display, &segment.info);
            // The server lets go of the memory before we do.
            XSync(display, False);
        }
        if (segment.image) {
            segment.image->data = nullptr; // the segment's memory, not Xlib's
            XDestroyImage(segment.image);
        }
        if (segment.info.shmaddr && segment.info.shmaddr != reinterpret_cast<char *>(-1))
            shmdt(segment.info.shmaddr);
        segment = ShmSegment{};
    }

    // Sizes the segment to the picture; false (with the segment released) when the
    // memory cannot be had or the server does not take it.
    bool Allocate(ShmSegment &segment, int width, int height)
    {
        Release(segment);
        segment.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment.info,
                                        unsigned(width), unsigned(height));
        if (!segment.image)
            return false;
        if (segment.image->bits_per_pixel != 32 || segment.image->bytes_per_line != width * 4) {
            Release(segment);
            return false;
        }
        const size_t bytes = size_t(segment.image->bytes_per_line) * size_t(height);
        segment.info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment.info.shmid < 0) {
            Release(segment);
            return false;
        }
        segment.info.shmaddr = static_cast<char *>(shmat(segment.info.shmid, nullptr, 0));
        // Marked for removal at once: it goes when both sides have let go, even after a crash.
        const bool mapped = segment.info.shmaddr != reinterpret_cast<char *>(-1);
        // Its pages put in place now, all at once: page by page, as the first picture
        // is written, each costs a fault, which on a virtual machine costs more than
        // filling the page. Where the system cannot, the picture faults them in.
        if (mapped)
            madvise(segment.info.shmaddr, bytes, MADV_POPULATE_WRITE);
        bool refused = false;
        if (mapped) {
            segment.image->data = segment.info.shmaddr;
            segment.info.readOnly = False;
            XSync(display, False); // errors of earlier requests are not the attach's
            const int before = errors;
            segment.attached = XShmAttach(display, &segment.info) != 0;
            XSync(display, False); // an attach the server refuses is known only now
            refused = errors != before;
        }
        shmctl(segment.info.shmid, IPC_RMID, nullptr);
        if (!mapped || !segment.attached || refused) {
            segment.attached = segment.attached && !refused;
            Release(segment);
            return false;
        }
        segment.width = width;
        segment.height = height;
        return true;
    }

    // Takes the server's notices that it has finished with segments, without waiting.
    void TakeCompletions()
    {
        XEvent event;
        while (XCheckTypedEvent(display, completionEvent, &event)) {
            const auto &done = reinterpret_cast<const XShmCompletionEvent &>(event);
            for (ShmSegment &segment : segments)
                if (segment.attached && segment.info.shmseg == done.shmseg)
                    segment.busy = false;
        }
    }

    void WaitUntilFree(ShmSegment &segment)
    {
        if (!segment.busy)
            return;
        TakeCompletions();
        if (!segment.busy)
            return;
        // Once the server has answered a later request it has done with the earlier
        // put, whether it sent its notice or an error instead.
        XSync(display, False);
        TakeCompletions();
        segment.busy = false;
    }
};

ShmPresenter::ShmPresenter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

ShmPresenter::~ShmPresenter() = default;

std::unique_ptr<ShmPresenter> ShmPresenter::Create(unsigned long x11Window, std::string &whyNot,
                                                   const char *displayName)
{
    if (!x11Window) {
        whyNot = "no native window";
        return nullptr;
    }
    // The same server as the windows': the video's display, else $DISPLAY.
    std::string name = displayName ? displayName : "";
    if (name.empty())
        if (auto *video = static_cast<Display *>(SdlVideo::Instance().NativeDisplay()))
            name = DisplayString(video);
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!state->display) {
        whyNot = "the X display does not open";
        return nullptr;
    }
    WatchErrors(state->display, &state->errors);
    if (!XShmQueryExtension(state->display)) {
        whyNot = "the X server offers no shared memory";
        return nullptr;
    }
    state->window = x11Window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(state->display, state->window, &attributes) || state->errors != 0) {
        whyNot = "the window is not there";
        return nullptr;
    }
    state->visual = attributes.visual;
    state->depth = attributes.depth;
    // Pictures come as 8-bit blue, green, red: the visual must take exactly that.
    if (state->depth != 24 || !state->visual || state->visual->red_mask != 0xFF0000 ||
        state->visual->green_mask != 0xFF00 || state->visual->blue_mask != 0xFF) {
        whyNot = "the window's visual is not 24-bit true colour";
        return nullptr;
    }
    state->gc = XCreateGC(state->display, state->window, 0, nullptr);
    if (!state->gc) {
        whyNot = "no graphics context";
        return nullptr;
    }
    XSetGraphicsExposures(state->display, state->gc, False);
    state->completionEvent = XShmGetEventBase(state->display) + ShmCompletion;
    // A first segment the window's size: a server that cannot map our memory (another
    // machine's) refuses it here, before anything is drawn.
    if (!state->Allocate(state->segments[0], std::max(attributes.width, 1), std::max(attributes.height, 1))) {
        whyNot = "the X server refused the shared memory";
        return nullptr;
    }
    return std::unique_ptr<ShmPresenter>(new ShmPresenter(std::move(state)));
}

std::uint8_t *ShmPresenter::Acquire(int width, int height)
{
    State &state = *m_state;
    state.acquired = -1;
    if (!Prepare(width, height))
        return nullptr;
    state.acquired = state.next;
    return reinterpret_cast<std::uint8_t *>(state.segments[state.next].image->data);
}

bool ShmPresenter::Prepare(int width, int height)
{
    State &state = *m_state;
    if (width < 1 || height < 1)
        return false;
    // The picture last presented, once the server has finished with it, takes the
    // next one too: the other segment is wanted only while frames come faster than
    // the server copies them, and its pages stay given back until then.
    if (state.presented >= 0 && state.next != state.presented) {
        state.TakeCompletions();
        const ShmSegment &last = state.segments[state.presented];
        if (!last.busy && last.attached && last.width == width && last.height == height)
            state.next = state.presented;
    }
    ShmSegment &segment = state.segments[state.next];
    state.WaitUntilFree(segment);
    if (segment.width == width && segment.height == height && segment.attached) {
        if (std::exchange(segment.emptied, false))
            madvise(segment.info.shmaddr, size_t(segment.image->bytes_per_line) * size_t(height), MADV_POPULATE_WRITE);
        return true;
    }
    return state.Allocate(segment, width, height);
}

bool ShmPresenter::Present()
{
    State &state = *m_state;
    if (state.acquired < 0)
        return false;
    ShmSegment &segment = state.segments[state.acquired];
    state.presented = state.acquired;
    state.acquired = -1;
    XShmPutImage(state.display, state.window, state.gc, segment.image, 0, 0, 0, 0, unsigned(segment.width),
                 unsigned(segment.height), True);
    segment.busy = true;
    XFlush(state.display);
    state.next ^= 1;
    return true;
}

bool ShmPresenter::KeepAsBackground()
{
    State &state = *m_state;
    if (state.presented < 0)
        return false;
    ShmSegment &segment = state.segments[state.presented];
    if (!segment.attached)
        return false;
    const Pixmap pixmap = XCreatePixmap(state.display, state.window, unsigned(segment.width), unsigned(segment.height),
                                        unsigned(state.depth));
    XShmPutImage(state.display, pixmap, state.gc, segment.image, 0, 0, 0, 0, unsigned(segment.width),
                 unsigned(segment.height), False);
    XSetWindowBackgroundPixmap(state.display, state.window, pixmap);
    // The window holds on to it as long as it is its background.
    XFreePixmap(state.display, pixmap);
    const int before = state.errors;
    // The map comes on another connection: the background must be in place first.
    XSync(state.display, False);
    return state.errors == before;
}

void ShmPresenter::ReleasePages()
{
    State &state = *m_state;
    state.acquired = -1;
    for (int i = 0; i < 2; ++i) {
        ShmSegment &segment = state.segments[i];
        // The last picture's segment is kept: the next picture is most often put
        // through it again, and a page at rest stays drawn with one picture's memory.
        if (i == state.presented || !segment.attached || segment.emptied)
            continue;
        state.WaitUntilFree(segment);
        // Shared memory keeps its pages while anyone maps it: removing them is what
        // frees them, for the server's mapping too.
        segment.emptied = madvise(segment.info.shmaddr, size_t(segment.image->bytes_per_line) * size_t(segment.height),
                                  MADV_REMOVE) == 0;
    }
}

bool ShmPresenter::Failed() const { return m_state->errors != 0; }

} // namespace platform::window
