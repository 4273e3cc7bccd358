#pragma once

#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

// A blob value of a movie document (precompiled script chunks, decoded base64).
// The data lives on the system allocator and is sized exactly.
class TAVRA_API Binary {
public:
    Binary() = default;
    Binary(const Binary &other);
    Binary(Binary &&other) noexcept;
    Binary &operator=(const Binary &other);
    Binary &operator=(Binary &&other) noexcept;
    ~Binary();

    // Reallocates to exactly size bytes, keeping what fits. When the allocation
    // fails the blob is left empty and false is returned.
    bool Resize(uint32_t size);
    void Free();

    uint8_t *GetData() { return m_data; }
    const uint8_t *GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }

private:
    uint8_t *m_data = nullptr;
    uint32_t m_size = 0;
};

} // namespace tavra
