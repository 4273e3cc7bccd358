/*
 * Records the server times of button 1 presses on a thread of its own and hands them out in
 * batches. The constructor opens two connections, describes the recording on one and leaves the
 * other blocked in the reader thread, where Intercept appends each time under the mutex and wakes
 * Take. A joinable reader is the sign that recording was set up, which both Open and the
 * destructor rely on.
 */
#include "tests/shell/process/PressTimes.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace shelltest {

struct PressTimes::State {
    Display *control = nullptr; // sets the recording up and ends it
    Display *data = nullptr;    // the recorded events come here, on the reader thread
    XRecordContext context = 0;
    std::thread reader;
    // Guards presses, which the reader thread fills and Take empties.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint32_t> presses;

    static void Intercept(XPointer closure, XRecordInterceptData *recorded)
    {
        auto *state = reinterpret_cast<State *>(closure);
        // data_len counts four-byte units, so a 32-byte xEvent needs at least 8; start and end
        // notices have another category and are passed over.
        if (recorded->category == XRecordFromServer && recorded->data_len * 4 >= sizeof(xEvent)) {
            const auto *event = reinterpret_cast<const xEvent *>(recorded->data);
            // The top bit of the type marks an event sent by a client, so it is masked off before
            // comparing.
            if ((event->u.u.type & 0x7F) == ButtonPress && event->u.u.detail == Button1) {
                std::lock_guard lock(state->mutex);
                state->presses.push_back(static_cast<std::uint32_t>(event->u.keyButtonPointer.time));
                state->arrived.notify_all();
            }
        }
        XRecordFreeData(recorded);
    }
};

PressTimes::PressTimes(const std::string &display) : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    state.control = XOpenDisplay(display.c_str());
    state.data = XOpenDisplay(display.c_str());
    int major = 0, minor = 0;
    // Returning early leaves the reader unstarted, so Open gives false and the destructor skips
    // the join.
    if (!state.control || !state.data || !XRecordQueryVersion(state.control, &major, &minor))
        return;
    XRecordRange *range = XRecordAllocRange();
    if (!range)
        return;
    range->device_events.first = ButtonPress;
    range->device_events.last = ButtonPress;
    XRecordClientSpec clients = XRecordAllClients;
    state.context = XRecordCreateContext(state.control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!state.context)
        return;
    // The context is made before the reader enables it: sync so that the data
    // connection's request finds it.
    XSync(state.control, False);
    // Enabling blocks until the recording is disabled, handing each event over.
    state.reader = std::thread([&state] {
        XRecordEnableContext(state.data, state.context, &State::Intercept, reinterpret_cast<XPointer>(&state));
    });
}

PressTimes::~PressTimes()
{
    State &state = *m_state;
    if (state.reader.joinable()) {
        // The data connection is busy inside the enable call, so the control connection has to end
        // it; joining before that would wait forever.
        XRecordDisableContext(state.control, state.context);
        XSync(state.control, False);
        state.reader.join();
    }
    if (state.context)
        XRecordFreeContext(state.control, state.context);
    if (state.data)
        XCloseDisplay(state.data);
    if (state.control)
        XCloseDisplay(state.control);
}

bool PressTimes::Open() const
{
    return m_state->reader.joinable();
}

std::vector<std::uint32_t> PressTimes::Take(std::size_t count, std::chrono::milliseconds within)
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    state.arrived.wait_for(lock, within, [&] { return state.presses.size() >= count; });
    std::vector<std::uint32_t> taken;
    // Empties the shared list under the lock, so the next call counts from zero; presses beyond
    // count are handed over too.
    taken.swap(state.presses);
    return taken;
}

} // namespace shelltest
