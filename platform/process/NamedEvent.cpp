#include "platform/process/NamedEvent.h"

#include "platform/fs/FileLock.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace platform::process {
namespace {

using platform::fs::Flock;
using platform::io::UniqueFd;

// The state file holds two bytes: '1' or '0' (set or not), 'm' or 'a' (reset kind).
struct State {
    bool set = false;
    bool manual = false;
};

bool ReadState(int fd, State &out)
{
    char bytes[2] = {'0', 'a'};
    const long got = UniqueFd::ReadUpToAt(fd, bytes, 2, 0);
    if (got < 0)
        return false;
    out.set = got >= 1 && bytes[0] == '1';
    out.manual = got >= 2 && bytes[1] == 'm';
    return true;
}

bool WriteState(int fd, const State &state)
{
    const char bytes[2] = {state.set ? '1' : '0', state.manual ? 'm' : 'a'};
    return UniqueFd::WriteAllAt(fd, bytes, 2, 0);
}

} // namespace

struct NamedEvent::Local {
    std::mutex mutex;
    bool set = false;
    UniqueFd fd; // eventfd: readable while the event is set (or was, until a taker looks)

    void Signal()
    {
        // The counter is far from full; a failed write still leaves it readable.
        const uint64_t one = 1;
        fd.WriteAll(&one, sizeof one);
    }
    void Drain()
    {
        uint64_t value;
        while (fd.ReadUpTo(&value, sizeof value) > 0) {
        }
    }
};

struct NamedEvent::Shared {
    std::string statePath;
    // Closed in the reverse order: the watch, the state, and last the hold.
    UniqueFd holderFd; // held with a shared lock while this handle lives
    UniqueFd stateFd;  // the state; locked exclusively while it is read and changed
    UniqueFd watchFd;  // inotify on the state file, made on the first wait

    // Runs the change with the state locked; false when the state cannot be read or written.
    template <typename Change> bool Locked(Change &&change)
    {
        if (Flock(stateFd.Get(), LOCK_EX) != 0)
            return false;
        State state;
        bool ok = ReadState(stateFd.Get(), state);
        if (ok)
            ok = change(state);
        Flock(stateFd.Get(), LOCK_UN);
        return ok;
    }
    void Drain()
    {
        if (!watchFd)
            return;
        char buffer[4096];
        while (read(watchFd.Get(), buffer, sizeof buffer) > 0) {
        }
    }
};

std::shared_ptr<NamedEvent> NamedEvent::Create(std::u16string_view name, bool manualReset, bool initiallySet,
                                               bool *alreadyExisted)
{
    if (alreadyExisted)
        *alreadyExisted = false;
    if (name.empty()) {
        std::shared_ptr<NamedEvent> event(new NamedEvent(manualReset));
        event->m_local = std::make_unique<Local>();
        event->m_local->fd.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!event->m_local->fd)
            return nullptr;
        if (initiallySet)
            event->Set();
        return event;
    }
    auto shared = std::make_unique<Shared>();
    const std::string file = "events/" + fs::SafeFileName(name);
    std::string folder;
    try {
        shared->statePath = fs::RuntimePath(file) + ".state";
        folder = fs::RuntimeFolder();
    } catch (...) {
        return nullptr;
    }
    // Never through a link or into anything but a regular file: the state's bytes
    // would be written wherever it leads.
    const platform::fs::OpenOptions options{platform::fs::OpenAccess::ReadWrite, true, false, false, 0600};
    shared->stateFd.Reset(platform::fs::OpenBelow(folder, file + ".state", options));
    shared->holderFd.Reset(platform::fs::OpenBelow(folder, file + ".holders", options));
    if (!shared->stateFd || !shared->holderFd)
        return nullptr;
    // Nobody holds the name: this is a new event, whatever an ended holder left.
    const bool fresh = Flock(shared->holderFd.Get(), LOCK_EX | LOCK_NB) == 0;
    if (!fresh && errno != EWOULDBLOCK)
        return nullptr;
    State state{initiallySet, manualReset};
    if (fresh) {
        if (Flock(shared->stateFd.Get(), LOCK_EX) != 0)
            return nullptr;
        const bool written = WriteState(shared->stateFd.Get(), state);
        Flock(shared->stateFd.Get(), LOCK_UN);
        if (!written)
            return nullptr;
    }
    if (Flock(shared->holderFd.Get(), LOCK_SH) != 0)
        return nullptr;
    if (!fresh) {
        if (!shared->Locked([&](State &existing) {
                state = existing;
                return true;
            }))
            return nullptr;
        if (alreadyExisted)
            *alreadyExisted = true;
    }
    std::shared_ptr<NamedEvent> event(new NamedEvent(state.manual));
    event->m_shared = std::move(shared);
    return event;
}

std::shared_ptr<NamedEvent> NamedEvent::Open(std::u16string_view name)
{
    if (name.empty())
        return nullptr;
    std::string folder;
    try {
        folder = fs::RuntimeFolder();
    } catch (...) {
        return nullptr;
    }
    const platform::fs::OpenOptions existing{platform::fs::OpenAccess::ReadWrite, false, false, false, 0600};
    UniqueFd probe(platform::fs::OpenBelow(folder, "events/" + fs::SafeFileName(name) + ".holders", existing));
    if (!probe)
        return nullptr;
    // An exclusive lock that succeeds means nobody holds the event.
    const bool held = Flock(probe.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    probe.Reset();
    if (!held)
        return nullptr;
    bool existed = false;
    auto event = Create(name, false, false, &existed);
    // It may have lost its last holder meanwhile: then this made a new one, which
    // an open must not do.
    if (event && !existed)
        return nullptr;
    return event;
}

NamedEvent::NamedEvent(bool manual) : m_manual(manual) {}

NamedEvent::~NamedEvent() = default;

bool NamedEvent::Set()
{
    if (m_local) {
        std::lock_guard lock(m_local->mutex);
        m_local->set = true;
        m_local->Signal();
        return true;
    }
    return m_shared->Locked([&](State &state) {
        state.set = true;
        return WriteState(m_shared->stateFd.Get(), state);
    });
}

bool NamedEvent::Reset()
{
    if (m_local) {
        std::lock_guard lock(m_local->mutex);
        m_local->set = false;
        m_local->Drain();
        return true;
    }
    return m_shared->Locked([&](State &state) {
        if (!state.set)
            return true;
        state.set = false;
        return WriteState(m_shared->stateFd.Get(), state);
    });
}

bool NamedEvent::IsSet()
{
    if (m_local) {
        std::lock_guard lock(m_local->mutex);
        return m_local->set;
    }
    bool set = false;
    m_shared->Locked([&](State &state) {
        set = state.set;
        return true;
    });
    return set;
}

int NamedEvent::WaitDescriptor()
{
    if (m_local)
        return m_local->fd.Get();
    if (!m_shared->watchFd) {
        UniqueFd fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!fd || inotify_add_watch(fd.Get(), m_shared->statePath.c_str(), IN_MODIFY | IN_DONT_FOLLOW) < 0)
            return -1;
        m_shared->watchFd = std::move(fd);
    }
    return m_shared->watchFd.Get();
}

bool NamedEvent::TryTake()
{
    if (m_local) {
        std::lock_guard lock(m_local->mutex);
        if (m_local->set) {
            // A manual event stays set, and its descriptor readable for the others.
            if (!m_manual) {
                m_local->set = false;
                m_local->Drain();
            }
            return true;
        }
        m_local->Drain();
        return false;
    }
    // Changes after the drain show on the descriptor again, so none is missed.
    m_shared->Drain();
    bool taken = false;
    m_shared->Locked([&](State &state) {
        if (!state.set)
            return true;
        taken = true;
        if (state.manual)
            return true;
        state.set = false;
        return WriteState(m_shared->stateFd.Get(), state);
    });
    return taken;
}

} // namespace platform::process
