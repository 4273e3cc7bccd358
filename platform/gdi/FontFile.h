#pragma once
// A font file mapped read-only once for the whole process. Every font made from a
// file (one per face, size and weight) reads its tables from the same mapping:
// opened by path, each face mapped the file again, and every mapping counted its
// pages in the process's resident memory once more.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fs/MappedFile.h"

namespace platform::gdi {

class FontFile {
public:
    // The file's mapping, shared with every face that has it open; null when the
    // file is not a readable regular file or is larger than a font can be. A file
    // replaced under the same path since it was mapped is mapped afresh.
    static std::shared_ptr<const FontFile> Open(const std::string &hostPath);

    const std::uint8_t *Data() const noexcept { return m_file.Data(); }
    std::size_t Size() const noexcept { return m_file.Size(); }

private:
    explicit FontFile(int fd) : m_file(fd) {}

    platform::fs::MappedFile m_file;
    // What the file was when mapped: a path whose file changed maps the new one.
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::int64_t m_modified = 0;
};

} // namespace platform::gdi
