/*
 * Maps a regular file read-only for as long as the object lives. Both constructors end in Map, and
 * a failure there leaves the null pointer and zero size the members start with.
 */
#include "platform/fs/MappedFile.h"

#include "platform/fs/HostFile.h"
#include "platform/fs/OpenPath.h"
#include "platform/io/UniqueFd.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
using io::UniqueFd;

MappedFile::MappedFile(std::u16string_view cePath)
{
    const UniqueFd fd(OpenFile(OpenPath(cePath), OpenOptions{}));
    if (fd)
        Map(fd.Get());
}

MappedFile::MappedFile(int fd) { Map(fd); }

void MappedFile::Map(int fd)
{
    struct stat info {};
    // mmap refuses a length of zero, so an empty file stops here and stays unmapped.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return;
    void *mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        m_data = static_cast<const uint8_t *>(mapped);
        m_size = size_t(info.st_size);
    }
}

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(const_cast<uint8_t *>(m_data), m_size);
}

} // namespace platform::fs
