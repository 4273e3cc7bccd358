#pragma once

#include "tavra/include/Stream.h"

namespace tavra {

// A stream over bytes in memory. An owning stream frees its data on Close and
// grows it on Write; a non-owning one is a fixed window on someone else's bytes.
class TAVRA_API MemoryStream : public Stream {
public:
    // An owning, empty stream.
    MemoryStream() = default;
    MemoryStream(void *data, int size, bool ownsData);
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;
    ~MemoryStream() override;

    using Stream::Write;

    int GetSize() override { return m_size; }
    int GetPosition() override { return m_position; }
    // Not supported: -1.
    int ReadAt(void *buffer, int offset, int count) override;
    // All or nothing: -1 when fewer than count bytes remain.
    int Read(void *buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Write(const void *buffer, int count) override;
    void Close() override;

    // Replaces the data (closing the old) and rewinds.
    void SetData(void *data, int size, bool ownsData);
    // Owning streams only: reallocates to exactly size bytes (new bytes zeroed).
    bool SetSize(int size);

    uint8_t *GetData() { return m_data; }
    const uint8_t *GetData() const { return m_data; }
    bool OwnsData() const { return m_ownsData; }

private:
    int m_size = 0;
    int m_position = 0;
    uint8_t *m_data = nullptr;
    bool m_ownsData = true;
};

} // namespace tavra
