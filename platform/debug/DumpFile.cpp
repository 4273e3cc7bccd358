/*
 * Wraps the system calls a dump writer needs: opening a private folder, creating files in it,
 * writing them, and reading small files, the clock and the process id. Failures come back as an
 * empty descriptor, false or -1, without exceptions.
 */
#include "platform/debug/DumpFile.h"

#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::debug::dumpfile {

io::UniqueFd OpenPrivateFolder(const char *hostPath)
{
    // The result is ignored because the folder may already exist; the open below decides whether
    // there is one to use.
    mkdir(hostPath, 0700);
    io::UniqueFd dir(open(hostPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return dir;
    // Owner and mode are read from the open descriptor, not the path, so they belong to the very
    // folder that is returned.
    struct stat info;
    if (fstat(dir.Get(), &info) != 0 || info.st_uid != geteuid())
        return io::UniqueFd();
    if ((info.st_mode & 077) != 0)
        fchmod(dir.Get(), 0700);
    return dir;
}

io::UniqueFd CreateExclusive(int folder, const char *name, bool &exists)
{
    io::UniqueFd fd(openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // errno means something only after a failed open, hence the test of fd first.
    exists = !fd && errno == EEXIST;
    return fd;
}

bool WriteAll(int fd, const char *data, std::size_t size)
{
    return io::UniqueFd::WriteAll(fd, data, size);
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
    const io::UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return -1;
    // One byte is kept for the terminator: with a size of 16, at most 15 bytes are asked for.
    const long n = fd.ReadUpTo(buffer, size - 1);
    if (n < 0)
        return -1;
    buffer[n] = 0;
    return static_cast<long>(n);
}

}  // namespace platform::debug::dumpfile
