#include "platform/gdi/FontFile.h"

#include "platform/fs/HostFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace platform::gdi {

namespace {

// Read, not copied: a large collection of faces costs only what a face reads.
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

// What a face's stream reads ahead: FreeType reads a face's tables a field at a
// time, each a call of its own, and a glyph from two tables at once (its metrics
// and its outline), so a few windows of the file are kept.
constexpr unsigned long kWindowBytes = 8 * 1024;
constexpr int kWindows = 4;

struct Window {
    unsigned long start = 0;
    unsigned long size = 0;
    unsigned used = 0; // when it was last read from
    unsigned char bytes[kWindowBytes];
};

// One face's stream: FreeType keeps a position in it, so faces read alongside each
// other (fonts of other threads) each have their own; the file is shared.
struct FaceStream {
    FT_StreamRec stream{};
    std::shared_ptr<const FontFile> file;
    int fd = -1;
    Window windows[kWindows];
    unsigned reads = 0;
};

// FreeType's read: `count` bytes at `offset` (a seek when `count` is 0, which
// fails past the end). Fewer bytes than asked is FreeType's error for a file that
// has been cut since it was opened.
unsigned long ReadFaceStream(FT_Stream stream, unsigned long offset, unsigned char *buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    auto *face = static_cast<FaceStream *>(stream->descriptor.pointer);
    if (count > kWindowBytes) {
        const long got = io::UniqueFd::ReadUpToAt(face->fd, buffer, count, offset);
        return got > 0 ? (unsigned long)got : 0;
    }
    Window *window = nullptr;
    for (Window &held : face->windows) {
        if (offset >= held.start && offset + count <= held.start + held.size) {
            window = &held;
            break;
        }
    }
    if (!window) {
        window = std::min_element(std::begin(face->windows), std::end(face->windows),
                                  [](const Window &a, const Window &b) { return a.used < b.used; });
        const long got = io::UniqueFd::ReadUpToAt(face->fd, window->bytes, kWindowBytes, offset);
        window->start = offset;
        window->size = got > 0 ? (unsigned long)got : 0;
    }
    window->used = ++face->reads;
    const unsigned long at = offset - window->start;
    const unsigned long copied = std::min(count, window->size > at ? window->size - at : 0);
    std::memcpy(buffer, window->bytes + at, copied);
    return copied;
}

// Called by FreeType when the face goes, and when a face could not be made.
void CloseFaceStream(FT_Stream stream)
{
    delete static_cast<FaceStream *>(stream->descriptor.pointer);
}

} // namespace

FT_Error FontFile::OpenFace(FT_Library library, FT_Long index, FT_Face *face) const
{
    auto *made = new (std::nothrow) FaceStream;
    if (!made)
        return FT_Err_Out_Of_Memory;
    made->file = shared_from_this();
    made->fd = m_fd.Get();
    made->stream.size = (unsigned long)m_size;
    made->stream.descriptor.pointer = made;
    made->stream.read = ReadFaceStream;
    made->stream.close = CloseFaceStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &made->stream;
    // From here FreeType closes the stream, also when the face is not made.
    return FT_Open_Face(library, &args, index, face);
}

std::shared_ptr<const FontFile> FontFile::Open(const std::string &hostPath)
{
    // A font of the device root is read only from inside it; the host's own fonts
    // (fontconfig's) lie outside the root and are not the root's to judge.
    io::UniqueFd fd(platform::fs::OpenForReading(hostPath, kLargestFontFile));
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
    std::shared_ptr<FontFile> file(new FontFile(std::move(fd), std::size_t(status.st_size)));
    file->m_device = std::uint64_t(status.st_dev);
    file->m_inode = std::uint64_t(status.st_ino);
    file->m_modified = Modified(status);
    files[hostPath] = file;
    return file;
}

} // namespace platform::gdi
