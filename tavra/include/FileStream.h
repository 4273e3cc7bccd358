#pragma once

#include "platform/fs/File.h"
#include "tavra/include/Stream.h"

namespace tavra {

// A read-only stream over an existing file.
class TAVRA_API FileStream : public Stream {
public:
    FileStream() = default;
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;
    ~FileStream() override;

    // Opens an existing file for reading (shared read); mode does not widen the
    // access. False when the file cannot be opened or sized.
    bool Open(const char16_t *path, int mode);
    bool IsOpen() const { return m_file.IsOpen(); }

    using Stream::Write;

    int GetSize() override { return m_file.Size(); }
    int GetPosition() override { return m_file.Position(); }
    int ReadAt(void *buffer, int offset, int count) override;
    int Read(void *buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Write(const void *buffer, int count) override;
    void Close() override;

private:
    platform::fs::File m_file;
};

} // namespace tavra
