#include "platform/debug/DumpFile.h"

#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::debug::dumpfile {

int OpenPrivateFolder(const char *hostPath)
{
    mkdir(hostPath, 0700);
    const int dir = open(hostPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat info;
    if (fstat(dir, &info) != 0 || info.st_uid != geteuid()) {
        close(dir);
        return -1;
    }
    if ((info.st_mode & 077) != 0)
        fchmod(dir, 0700);
    return dir;
}

int CreateExclusive(int folder, const char *name, bool &exists)
{
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    exists = fd < 0 && errno == EEXIST;
    return fd;
}

bool WriteAll(int fd, const char *data, std::size_t size)
{
    return io::UniqueFd::WriteAll(fd, data, size);
}

void Close(int fd)
{
    if (fd >= 0)
        close(fd);
}

std::int64_t RealTimeSeconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

std::uint64_t ProcessId()
{
    return static_cast<std::uint64_t>(getpid());
}

long ReadSmallFile(const char *path, char *buffer, std::size_t size)
{
    if (size == 0)
        return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const long n = io::UniqueFd::ReadUpTo(fd, buffer, size - 1);
    close(fd);
    if (n < 0)
        return -1;
    buffer[n] = 0;
    return static_cast<long>(n);
}

}  // namespace platform::debug::dumpfile
