#pragma once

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
    bool IsOpen() const { return m_handle >= 0; }

    using Stream::Write;

    int GetSize() override { return m_size; }
    int GetPosition() override { return m_position; }
    int ReadAt(void *buffer, int offset, int count) override;
    int Read(void *buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Write(const void *buffer, int count) override;
    void Close() override;

private:
    int m_size = 0;
    int m_position = 0;
    int m_handle = -1;
};

} // namespace tavra
