/*
 * Turns string payloads into readable UTF-16 pointers, copying only the misaligned ones.
 */
#include "tavra/src/BinaryDocumentBuffer.h"

#include <cstring>

namespace tavra {

const char16_t *BinaryDocumentBuffer::Text(const uint8_t *payload, uint32_t units)
{
    if (reinterpret_cast<uintptr_t>(payload) % alignof(char16_t) == 0)
        return reinterpret_cast<const char16_t *>(payload);
    // Rehashing does not move map elements, so pointers handed out earlier survive later
    // insertions.
    auto [it, added] = m_alignedTexts.try_emplace(payload);
    if (added) {
        it->second.resize(units);
        std::memcpy(it->second.data(), payload, size_t(units) * 2);
    }
    return it->second.c_str();
}

} // namespace tavra
