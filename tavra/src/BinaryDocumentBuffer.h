#pragma once

#include "tavra/include/MemoryStream.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include <boost/intrusive_ptr.hpp>

namespace tavra {

// The bytes of one binary movie document, shared by the document and every node
// it handed out so that they outlive whichever goes last. A document and its
// nodes live on the thread that loads it, so the count needs no interlocking:
// a load makes and drops a node, and so a reference, for every lookup.
class BinaryDocumentBuffer {
public:
    BinaryDocumentBuffer() = default;
    BinaryDocumentBuffer(const BinaryDocumentBuffer &) = delete;
    BinaryDocumentBuffer &operator=(const BinaryDocumentBuffer &) = delete;

    int32_t GetRefCount() const noexcept { return m_refCount; }

    // The text of a string payload as an aligned UTF-16 pointer that lives as long
    // as the buffer. Payloads have no alignment in the file; one at an odd address
    // is copied once and the copy handed out from then on.
    const char16_t *Text(const uint8_t *payload, uint32_t units);

    MemoryStream stream;

private:
    friend void intrusive_ptr_add_ref(BinaryDocumentBuffer *buffer) noexcept { ++buffer->m_refCount; }
    friend void intrusive_ptr_release(BinaryDocumentBuffer *buffer) noexcept
    {
        if (--buffer->m_refCount == 0)
            delete buffer;
    }

    int32_t m_refCount = 0;
    std::unordered_map<const uint8_t *, std::u16string> m_alignedTexts;
};

} // namespace tavra
