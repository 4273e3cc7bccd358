/*
 * Carries power records between processes as datagrams, with one socket file per open queue in a
 * common folder. Open binds a socket there under a name starting with "q-"; PostPowerNotification
 * scans the folder for that prefix and sends its record to the matches, so no list of queues is
 * kept. Read waits until a record passes its sender and kind checks or the deadline runs out.
 * Destroying a queue deletes its file, and files left by ended processes are dealt with when a
 * queue is opened or a record is posted.
 */
#include "platform/power/PowerQueue.h"

#include "platform/debug/DebugOutput.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/fs/RuntimeSocket.h"
#include "platform/text/Utf.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform::power {
namespace {

// Together with the process id this keeps the socket names of several queues in one process apart.
std::atomic<unsigned> g_nextQueue{0};

void Trace(const std::string &text)
{
    platform::debug::Write(platform::text::FromUtf8(text));
}

// The folder of the queues' sockets; empty when the runtime folder is unusable.
std::string QueueFolder()
{
    try {
        std::string path = platform::fs::RuntimePath("power/x");
        // Cuts the two characters "/x", leaving the folder without a trailing slash.
        path.resize(path.size() - 2);
        return path;
    } catch (const std::exception &error) {
        Trace(std::string("PowerQueue: ") + error.what() + "\n");
        return {};
    }
}

// The kind bit a record answers to in a mask.
bool Wanted(uint32_t message, uint32_t mask)
{
    // Kinds are single bits: a mask of 9 takes PBT_TRANSITION (1) and PBT_POWERINFOCHANGE (8) but
    // not PBT_RESUME (2).
    return (message & mask) != 0;
}

} // namespace

std::unique_ptr<PowerQueue> PowerQueue::Open(uint32_t maxMessageSize, uint32_t mask)
{
    const std::string folder = QueueFolder();
    if (folder.empty() || maxMessageSize < sizeof(PowerBroadcast))
        return nullptr;
    const std::string name = "q-" + std::to_string(getpid()) + "-" + std::to_string(g_nextQueue.fetch_add(1)) + ".sock";
    const std::string path = folder + "/" + name;
    sockaddr_un address;
    if (!platform::fs::FillSocketAddress(path, address))
        return nullptr;
    platform::fs::SweepEndedRuntimeSockets();
    platform::io::UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return nullptr;
    const int on = 1;
    platform::fs::RemoveEndedSocket("power", name); // left by an ended process of the same id
    // Credentials are switched on before bind gives the socket an address, because Read drops a
    // datagram that arrives without them.
    if (setsockopt(fd.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd.Get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        Trace("PowerQueue: cannot listen on " + path + ": " + std::strerror(errno) + "\n");
        return nullptr;
    }
    return std::unique_ptr<PowerQueue>(new PowerQueue(std::move(fd), path, maxMessageSize, mask));
}

PowerQueue::PowerQueue(platform::io::UniqueFd fd, std::string path, uint32_t maxSize, uint32_t mask)
    : m_fd(std::move(fd)), m_path(std::move(path)), m_maxSize(maxSize), m_mask(mask)
{
}

PowerQueue::~PowerQueue()
{
    // The name goes first and m_fd closes after this body, so new posts stop finding the queue
    // before its socket is gone.
    platform::fs::DeleteFile(m_path);
}

PowerQueue::ReadStatus PowerQueue::Read(void *buffer, uint32_t size, uint32_t &bytesRead, uint32_t timeoutMs)
{
    bytesRead = 0;
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == kInfinite;
    // The deadline is fixed once, so interrupted waits and skipped records do not lengthen the
    // wait.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    // The spare byte reveals an oversized record: with m_maxSize 16, a 30-byte datagram reads as
    // 17, which is more than 16.
    std::vector<uint8_t> record(m_maxSize + 1);
    for (;;) {
        int timeout = -1;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd one{m_fd.Get(), POLLIN, 0};
        const int ready = poll(&one, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Failed;
        }
        if (ready == 0)
            return ReadStatus::Timeout;

        iovec io{record.data(), record.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(m_fd.Get(), &header, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return ReadStatus::Failed;
        }
        // Only the same user's processes may tell us about power.
        const ucred *sender = nullptr;
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
                sender = reinterpret_cast<const ucred *>(CMSG_DATA(c));
        }
        // The first 12 bytes, the three 32-bit fields, must be there before the message is read
        // out of them.
        if (!sender || sender->uid != getuid() || got < static_cast<ssize_t>(offsetof(PowerBroadcast, systemPowerState)))
            continue;
        uint32_t message;
        std::memcpy(&message, record.data(), sizeof message);
        // An unwanted record is already off the socket, so skipping it discards it.
        if (!Wanted(message, m_mask))
            continue;
        const auto length = static_cast<uint32_t>(got);
        // The datagram has been consumed, so the part that does not fit is lost and a second Read
        // cannot fetch it. A 30-byte record read into 20 bytes gives bytesRead 20 and Failed.
        if (length > m_maxSize || length > size || (header.msg_flags & MSG_TRUNC)) {
            std::memcpy(buffer, record.data(), std::min<size_t>(size, std::min<uint32_t>(length, m_maxSize)));
            bytesRead = std::min(size, std::min(length, m_maxSize));
            return ReadStatus::Failed;
        }
        std::memcpy(buffer, record.data(), length);
        bytesRead = length;
        return ReadStatus::Message;
    }
}

bool PostPowerNotification(uint32_t message, uint32_t flags, std::u16string_view stateName)
{
    if (stateName.size() > 64)
        return false;
    // Counts bytes, terminator included: "on" gives (2 + 1) * 2 = 6, so the record is 18 bytes.
    // The vector's zero fill supplies the terminator.
    const uint32_t nameBytes = static_cast<uint32_t>((stateName.size() + 1) * sizeof(char16_t));
    std::vector<uint8_t> record(offsetof(PowerBroadcast, systemPowerState) + nameBytes, 0);
    std::memcpy(record.data(), &message, 4);
    std::memcpy(record.data() + 4, &flags, 4);
    std::memcpy(record.data() + 8, &nameBytes, 4);
    std::memcpy(record.data() + 12, stateName.data(), stateName.size() * sizeof(char16_t));

    const std::string folder = QueueFolder();
    if (folder.empty())
        return true;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return true;
    const platform::io::UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    while (dirent *entry = readdir(dir)) {
        if (!fd || std::strncmp(entry->d_name, "q-", 2) != 0)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        sockaddr_un address;
        if (!platform::fs::FillSocketAddress(path, address))
            continue;
        // MSG_DONTWAIT keeps a reader with a full queue from blocking the poster; that queue
        // misses the record. ECONNREFUSED means the socket file exists but nothing is bound to it
        // any more.
        if (sendto(fd.Get(), record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 &&
            errno == ECONNREFUSED)
            platform::fs::RemoveEndedSocket("power", entry->d_name); // the queue's process has ended
    }
    closedir(dir);
    return true;
}

} // namespace platform::power
