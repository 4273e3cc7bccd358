#pragma once
// A font file opened once for the whole process. Every font made from a file (one
// per face, size and weight) reads its tables through the same checked descriptor,
// with pread, never through a mapping: a file cut or rewritten under its fonts is
// a read FreeType reports as an error (a glyph not drawn), never a signal, and a
// large collection of faces costs only what FreeType reads of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/FreeTypeLibrary.h"
#include "platform/io/UniqueFd.h"

namespace platform::gdi {

class FontFile : public std::enable_shared_from_this<FontFile> {
public:
    // The file, shared with every face that has it open; null when the file is not
    // a readable regular file, is empty, or is larger than a font can be. A file
    // replaced under the same path since it was opened is opened afresh.
    static std::shared_ptr<const FontFile> Open(const std::string &hostPath);

    // Face `index` of the file, reading it through its own stream of the file (the
    // stream keeps the file open until FT_Done_Face); FreeType's error otherwise.
    // Called with FreeTypeLock held.
    FT_Error OpenFace(FT_Library library, FT_Long index, FT_Face *face) const;

    // The size the file had when it was opened.
    std::size_t Size() const noexcept { return m_size; }

private:
    explicit FontFile(io::UniqueFd fd, std::size_t size) : m_fd(std::move(fd)), m_size(size) {}

    io::UniqueFd m_fd;
    std::size_t m_size = 0;
    // What the file was when opened: a path whose file changed opens the new one.
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::int64_t m_modified = 0;
};

} // namespace platform::gdi
