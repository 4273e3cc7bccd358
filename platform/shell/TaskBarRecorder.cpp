/*
 * Keeps a bounded record of messages in two places: a queue that drops its oldest entry, and text
 * lines in a log file. Record does both under one mutex, so the queue and the file see messages in
 * the same order. The log opens on the first line written to it, and SetLogPath just closes it, so
 * that the next message opens the new path.
 */
#include "platform/shell/TaskBarRecorder.h"

#include "platform/fs/FileOperations.h"
#include "platform/fs/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace platform::shell {

// A capacity of 0 becomes 1, since Record pops the front when the size equals the capacity and an
// empty queue has no front.
TaskBarRecorder::TaskBarRecorder(std::size_t capacity, std::string logPath, std::size_t logLimit)
    : m_capacity(capacity > 0 ? capacity : 1), m_logLimit(logLimit), m_logPath(std::move(logPath))
{
}

TaskBarRecorder::~TaskBarRecorder() { CloseLog(); }

void TaskBarRecorder::Record(const TaskBarMessage &message)
{
    std::lock_guard lock(m_mutex);
    if (m_received.size() == m_capacity)
        m_received.pop_front();
    m_received.push_back(message);
    AppendToLog(message);
}

std::vector<TaskBarMessage> TaskBarRecorder::Received() const
{
    std::lock_guard lock(m_mutex);
    return {m_received.begin(), m_received.end()};
}

void TaskBarRecorder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void TaskBarRecorder::SetLogPath(std::string path)
{
    std::lock_guard lock(m_mutex);
    if (path == m_logPath)
        return;
    CloseLog();
    m_logPath = std::move(path);
}

void TaskBarRecorder::CloseLog()
{
    m_fd.Reset();
    m_logSize = 0;
}

void TaskBarRecorder::AppendToLog(const TaskBarMessage &message)
{
    if (m_logPath.empty())
        return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%u %llu %lld\n", message.message,
                                     static_cast<unsigned long long>(message.wParam),
                                     static_cast<long long>(message.lParam));
    if (length <= 0)
        return;
    // Never through a link planted at its place, never waiting on a FIFO there.
    constexpr platform::fs::OpenOptions kAppend{platform::fs::OpenAccess::Write, true, false, true, 0600};
    if (!m_fd) {
        // A log an earlier run left keeps growing from where it stands.
        m_fd.Reset(platform::fs::OpenInFolder(m_logPath, kAppend));
        if (!m_fd)
            return;
        struct stat status {};
        m_logSize = fstat(m_fd.Get(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    }
    // An empty log takes its line whatever the limit, so a limit smaller than one line does not
    // roll over a blank file. With a limit of 65536, a size of 65530 and a 12-byte line roll over
    // first.
    if (m_logSize > 0 && m_logSize + static_cast<std::size_t>(length) > m_logLimit) {
        m_fd.Reset();
        const std::string older = m_logPath + ".1";
        platform::fs::DeleteFile(older);
        // Without the rename the full log is dropped rather than left to grow.
        if (!platform::fs::MoveFile(m_logPath, older))
            platform::fs::DeleteFile(m_logPath);
        platform::fs::OpenOptions emptied = kAppend;
        emptied.empty = true;
        m_fd.Reset(platform::fs::OpenInFolder(m_logPath, emptied));
        m_logSize = 0;
        if (!m_fd)
            return;
    }
    if (m_fd.WriteAll(line, static_cast<size_t>(length)))
        m_logSize += static_cast<std::size_t>(length);
    // A failed write leaves the message in memory only.
}

} // namespace platform::shell
