#include "platform/window/WindowServer.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/fs/RuntimeSocket.h"
#include "platform/io/UniqueFd.h"
#include "platform/process/StopWake.h"
#include "platform/window/Desktop.h"
#include "platform/window/Foreground.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>

namespace platform::window {
namespace {

// A connection that sends nothing for this long is dropped, so idle peers cannot hold
// the threads.
constexpr uint32_t kIdleTimeout = 30000;

// Messages whose parameters carry pointers into the sender's memory mean nothing
// here, and a procedure that followed one would read at random: refused.
bool RefusedAcross(UINT message)
{
    return message == WM_CREATE || message == 1088 /* toolbar button info */;
}

// No real pointer or wheel reports more than X's 16-bit coordinates hold; beyond
// that a peer's value only overflows the arithmetic of whoever handles it.
bool InjectedValueFits(uint32_t value)
{
    const auto signedValue = static_cast<int32_t>(value);
    return signedValue >= -32768 && signedValue <= 32767;
}

std::string SocketPath(int pid)
{
    return platform::fs::RuntimePath("windows/" + std::to_string(pid) + ".sock");
}

bool SameUser(int fd, int expectedPid)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    if (cred.uid != getuid())
        return false;
    return expectedPid == 0 || cred.pid == expectedPid;
}

HWND Local(uint64_t handle)
{
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    int pid;
    uint64_t remote;
    if (!WindowTable::Instance().Exists(window) || WindowTable::Instance().RemoteOf(window, pid, remote))
        return nullptr;
    return window;
}

} // namespace

// One peer's connection. Its socket is closed only once its thread is joined (the
// members go in reverse order), so the number is never reused while a hang-up may
// still be aimed at it.
struct WindowServer::Connection {
    platform::io::UniqueFd fd;
    std::atomic<bool> done{false};
    std::jthread thread;
};

WindowServer &WindowServer::Instance()
{
    // Never destroyed, so a late Ensure finds it; its threads end at exit.
    static WindowServer *server = [] {
        auto *made = new WindowServer;
        std::atexit([] {
            WindowServer &server = Instance();
            {
                std::lock_guard lock(server.m_mutex);
                server.m_exiting = true;
            }
            server.Stop();
        });
        return made;
    }();
    return *server;
}

void WindowServer::Ensure()
{
    const unsigned generation = platform::fs::RuntimeFolderGeneration();
    std::lock_guard lock(m_mutex);
    if (m_generation == generation || m_exiting)
        return;
    m_generation = generation;
    if (m_acceptThread.joinable()) {
        // Not joined here: a connection of the old loop may be waiting for this thread.
        m_acceptThread.request_stop();
        m_retired.push_back(std::move(m_acceptThread));
        platform::fs::DeleteFile(m_path);
    }
    std::string path;
    try {
        path = SocketPath(getpid());
    } catch (...) {
        return;
    }
    sockaddr_un address;
    if (!platform::fs::FillSocketAddress(path, address))
        return;
    platform::fs::SweepEndedRuntimeSockets();
    // Not blocking: a peer that gives up between the poll and the accept must not
    // hold the loop in accept.
    platform::io::UniqueFd listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening)
        return;
    // A socket left by an ended process of the same id; nothing else of that name.
    platform::fs::RemoveEndedSocket("windows", std::to_string(getpid()) + ".sock");
    if (bind(listening.Get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listening.Get(), 16) != 0)
        return;
    m_path = path;
    m_acceptThread = std::jthread([this, listening = std::move(listening)](std::stop_token stop) mutable {
        AcceptLoop(std::move(stop), std::move(listening));
    });
}

void WindowServer::Stop()
{
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_generation = 0;
        if (m_acceptThread.joinable()) {
            platform::fs::DeleteFile(m_path);
            threads.push_back(std::move(m_acceptThread));
        }
        for (std::jthread &retired : m_retired)
            threads.push_back(std::move(retired));
        m_retired.clear();
    }
    for (std::jthread &thread : threads) {
        thread.request_stop();
        thread.join();
    }
}

void WindowServer::AcceptLoop(std::stop_token stop, platform::io::UniqueFd listening)
{
    platform::process::StopWake wake;
    wake.Follow(stop);
    std::list<Connection> connections;
    auto reapEnded = [&connections] {
        for (auto it = connections.begin(); it != connections.end();) {
            if (!it->done.load()) {
                ++it;
                continue;
            }
            it->thread.join();
            it = connections.erase(it); // closes its socket
        }
    };
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{listening.Get(), POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
        // Without the eventfd the stop is looked for now and then.
        if (poll(fds, wake.Valid() ? 2 : 1, wake.Valid() ? -1 : 100) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN)
            break;
        reapEnded();
        if (!(fds[0].revents & POLLIN))
            continue;
        platform::io::UniqueFd accepted(accept4(listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!accepted) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            break;
        }
        const int fd = accepted.Get();
        std::uint64_t slot = 0;
        if (!SameUser(fd, 0) || !m_slots.Take(fd, slot))
            continue;
        Connection &connection = connections.emplace_back();
        connection.fd = std::move(accepted);
        connection.thread = std::jthread([this, fd, slot, &done = connection.done](std::stop_token stop) {
            // The stop hangs up, which ends a read waiting for the next request.
            const std::stop_callback hangUp(stop, [fd] { shutdown(fd, SHUT_RDWR); });
            Serve(stop, fd, slot);
            m_slots.Release(slot);
            shutdown(fd, SHUT_RDWR); // the peer sees the end now, not when the socket is closed
            done = true;
        });
    }
    // Every peer is hung up on at once; then each thread is joined before its
    // socket is closed, and the listening socket is closed last.
    for (Connection &connection : connections)
        connection.thread.request_stop();
    for (Connection &connection : connections)
        connection.thread.join();
    connections.clear();
    listening.Reset();
}

void WindowServer::Serve(std::stop_token stop, int fd, std::uint64_t slot)
{
    WireMessage request;
    while (!stop.stop_requested()) {
        m_slots.SetIdle(slot);
        if (!request.Read(fd, kIdleTimeout))
            return;
        m_slots.SetBusy(slot);
        WireMessage reply(WireMessage::Reply);
        Handle(request, reply);
        if (!reply.Write(fd))
            return;
    }
}

void WindowServer::Handle(WireMessage &request, WireMessage &reply)
{
    WindowTable &table = WindowTable::Instance();
    switch (request.GetKind()) {
    case WireMessage::Find: {
        std::u16string className, title;
        uint8_t hasTitle = 0;
        if (!request.GetText(className) || !request.GetU8(hasTitle) || !request.GetText(title))
            break;
        const HWND found = table.FindByClass(className, hasTitle ? title.c_str() : nullptr);
        reply.PutU64(reinterpret_cast<uintptr_t>(found));
        return;
    }
    case WireMessage::Send: {
        uint64_t handle, wParam, lParam, dwData;
        uint32_t message;
        uint8_t hasData;
        std::vector<uint8_t> data;
        if (!request.GetU64(handle) || !request.GetU32(message) || !request.GetU64(wParam) || !request.GetU64(lParam) ||
            !request.GetU8(hasData) || !request.GetU64(dwData) || !request.GetBytes(data))
            break;
        const HWND window = Local(handle);
        auto queue = window ? table.QueueOf(window) : nullptr;
        if (!queue || RefusedAcross(message) || (message == WM_COPYDATA) != (hasData != 0)) {
            reply.PutU8(0);
            reply.PutU64(0);
            return;
        }
        COPYDATASTRUCT copy;
        if (hasData) {
            copy.dwData = static_cast<uintptr_t>(dwData);
            copy.cbData = static_cast<uint32_t>(data.size());
            copy.lpData = data.empty() ? nullptr : data.data();
            lParam = reinterpret_cast<uintptr_t>(&copy);
        }
        LRESULT result = 0;
        // The data lives on this thread's stack, so this waits for the procedure
        // however long it takes; the sender's own timeout ends its wait.
        const bool done = queue->Send(Message{window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam), 0},
                                      UINT32_MAX, result);
        reply.PutU8(done ? 1 : 0);
        reply.PutU64(static_cast<uint64_t>(result));
        return;
    }
    case WireMessage::Post: {
        uint64_t handle, wParam, lParam;
        uint32_t message;
        if (!request.GetU64(handle) || !request.GetU32(message) || !request.GetU64(wParam) || !request.GetU64(lParam))
            break;
        const HWND window = Local(handle);
        const bool ok = window && !RefusedAcross(message) && message != WM_COPYDATA &&
                        PostMessage(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
        reply.PutU8(ok ? 1 : 0);
        return;
    }
    case WireMessage::Info: {
        uint64_t handle;
        if (!request.GetU64(handle))
            break;
        WindowTable::Window record;
        const HWND window = Local(handle);
        const bool exists = window && table.Get(window, record) && !record.destroying;
        reply.PutU8(exists ? 1 : 0);
        reply.PutU8(exists && record.visible ? 1 : 0);
        reply.PutText(exists ? record.className : std::u16string());
        return;
    }
    case WireMessage::Show: {
        uint64_t handle;
        uint32_t command;
        if (!request.GetU64(handle) || !request.GetU32(command))
            break;
        const HWND window = Local(handle);
        reply.PutU8(window && ShowWindow(window, static_cast<int>(command)) ? 1 : 0);
        return;
    }
    case WireMessage::Activate: {
        uint64_t handle;
        uint8_t active;
        if (!request.GetU64(handle) || !request.GetU8(active))
            break;
        const HWND window = Local(handle);
        if (window) {
            if (active)
                Foreground::ActivateLocal(window);
            else
                Foreground::DeactivateLocal(window);
        }
        reply.PutU8(window ? 1 : 0);
        return;
    }
    case WireMessage::Inject: {
        uint32_t kind;
        uint32_t x, y, wheel, repeat;
        uint64_t key;
        std::u16string text;
        if (!request.GetU32(kind) || !request.GetU32(x) || !request.GetU32(y) || !request.GetU32(wheel) ||
            !request.GetU64(key) || !request.GetU32(repeat) || !request.GetText(text) ||
            kind > static_cast<uint32_t>(DesktopInput::Kind::Text))
            break;
        if (!InjectedValueFits(x) || !InjectedValueFits(y) || !InjectedValueFits(wheel)) {
            platform::debug::Write(u"WindowServer: injected input refused, a coordinate or wheel turn out of range\n");
            reply.PutU8(0);
            return;
        }
        DesktopInput input;
        input.kind = static_cast<DesktopInput::Kind>(kind);
        input.x = static_cast<int32_t>(x);
        input.y = static_cast<int32_t>(y);
        input.wheel = static_cast<int32_t>(wheel);
        input.key = static_cast<WPARAM>(key);
        input.repeat = repeat != 0;
        input.text = std::move(text);
        reply.PutU8(Desktop::Instance().Inject(input) ? 1 : 0);
        return;
    }
    default:
        break;
    }
    reply = WireMessage(0); // a malformed request gets an empty refusal
}

std::vector<int> WindowServer::Peers()
{
    std::vector<int> pids;
    std::string folder;
    try {
        folder = platform::fs::RuntimePath("windows/x");
    } catch (...) {
        return pids;
    }
    folder.resize(folder.size() - 2);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return pids;
    const int self = getpid();
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && pid != self && end && std::strcmp(end, ".sock") == 0)
            pids.push_back(static_cast<int>(pid));
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

namespace {

// Connections to peers are kept for the next request (a connection serves one request
// at a time), so that a send costs a round trip and not a connection.
constexpr size_t kPooledPerPeer = 4;

struct Pool {
    std::mutex mutex;
    std::multimap<int, platform::io::UniqueFd> idle; // pid to connected socket
};

Pool &ThePool()
{
    static Pool *pool = new Pool;
    return *pool;
}

// A kept connection whose peer has hung up (ended, or dropped it as idle) is useless.
bool StillOpen(int fd)
{
    char byte;
    const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// A kept connection to the peer that still works; none when there is no such.
platform::io::UniqueFd TakePooled(int pid)
{
    Pool &pool = ThePool();
    std::lock_guard lock(pool.mutex);
    for (;;) {
        auto found = pool.idle.find(pid);
        if (found == pool.idle.end())
            return {};
        platform::io::UniqueFd fd = std::move(found->second);
        pool.idle.erase(found);
        if (StillOpen(fd.Get()))
            return fd;
    }
}

void GiveBack(int pid, platform::io::UniqueFd fd)
{
    Pool &pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.idle.count(pid) < kPooledPerPeer)
        pool.idle.emplace(pid, std::move(fd));
}

platform::io::UniqueFd Connect(int pid)
{
    std::string path;
    try {
        path = SocketPath(pid);
    } catch (...) {
        return {};
    }
    sockaddr_un address;
    if (!platform::fs::FillSocketAddress(path, address))
        return {};
    platform::io::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return {};
    if (connect(fd.Get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // Nobody listens: the process ended without removing its socket.
        if (errno == ECONNREFUSED)
            platform::fs::RemoveEndedSocket("windows", std::to_string(pid) + ".sock");
        return {};
    }
    if (!SameUser(fd.Get(), pid))
        return {};
    return fd;
}

} // namespace

bool WindowServer::Exchange(int pid, const WireMessage &request, WireMessage &reply, uint32_t timeoutMs)
{
    platform::io::UniqueFd fd = TakePooled(pid);
    if (!fd)
        fd = Connect(pid);
    if (!fd)
        return false;
    // Never sent twice: a request whose reply did not come may have run. Such a
    // connection is closed, not kept: a late reply must not answer the next request.
    if (!request.Write(fd.Get()) || !reply.Read(fd.Get(), timeoutMs) || reply.GetKind() != WireMessage::Reply)
        return false;
    GiveBack(pid, std::move(fd));
    return true;
}

} // namespace platform::window
