#pragma once

#include "foundation/RefCounted.h"
#include "tavra/include/MemoryStream.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tavra {

// The bytes of one binary movie document, shared by the document and every node
// it handed out so that they outlive whichever goes last.
class BinaryDocumentBuffer : public RefCounted {
public:
    // The text of a string payload as an aligned UTF-16 pointer that lives as long
    // as the buffer. Payloads have no alignment in the file; one at an odd address
    // is copied once and the copy handed out from then on.
    const char16_t *Text(const uint8_t *payload, uint32_t units);

    MemoryStream stream;

private:
    std::unordered_map<const uint8_t *, std::u16string> m_alignedTexts;
};

} // namespace tavra
