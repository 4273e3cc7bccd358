#include "platform/gdi/FontFile.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace platform::gdi {

namespace {

// Mapped, not read: a large collection of faces costs only the pages a face reads.
constexpr std::uint64_t kLargestFontFile = std::uint64_t(256) << 20;

std::mutex &FilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, std::weak_ptr<const FontFile>> &Files()
{
    static std::unordered_map<std::string, std::weak_ptr<const FontFile>> files;
    return files;
}

std::int64_t Modified(const struct stat &status)
{
    return std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace

std::shared_ptr<const FontFile> FontFile::Open(const std::string &hostPath)
{
    // A font of the device root is read only from inside it; the host's own fonts
    // (fontconfig's) lie outside the root and are not the root's to judge.
    const platform::io::UniqueFd fd(platform::fs::OpenForReading(hostPath, kLargestFontFile));
    if (!fd)
        return nullptr;
    struct stat status = {};
    if (fstat(fd.Get(), &status) != 0 || status.st_size <= 0)
        return nullptr;
    std::lock_guard lock(FilesMutex());
    auto &files = Files();
    // An entry whose faces are all gone stays until its path is opened again.
    if (auto kept = files[hostPath].lock()) {
        if (kept->m_device == std::uint64_t(status.st_dev) && kept->m_inode == std::uint64_t(status.st_ino) &&
            kept->Size() == std::size_t(status.st_size) && kept->m_modified == Modified(status))
            return kept;
    }
    std::shared_ptr<FontFile> file(new FontFile(fd.Get()));
    if (!file->Data() || file->Size() != std::size_t(status.st_size))
        return nullptr;
    file->m_device = std::uint64_t(status.st_dev);
    file->m_inode = std::uint64_t(status.st_ino);
    file->m_modified = Modified(status);
    files[hostPath] = file;
    return file;
}

} // namespace platform::gdi
