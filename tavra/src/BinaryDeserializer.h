#pragma once

#include "tavra/include/IDeserializer.h"
#include "tavra/src/BinaryDocumentBuffer.h"
#include "tavra/src/ChunkWindow.h"

namespace tavra {

// Reader of binary movie documents (".tavra"): the whole file in one buffer,
// scanned afresh by every lookup.
class BinaryDeserializer : public IDeserializer {
public:
    // Fails for a missing, empty or unreadable file and for one whose chunk sizes
    // do not fit inside each other and the file.
    bool Load(const char16_t *path) override;
    // Load from bytes already in memory (copied); path only names the document.
    bool LoadFromMemory(const void *data, size_t size, const char16_t *path);

    bool GetChild(uint32_t name, IDeserializerNode::Ptr &child) override;
    // Binary documents have no node for the whole document.
    bool GetRoot(IDeserializerNode::Ptr &root) override;
    bool GetChildren(uint32_t name, IDeserializerNode::List &children) override;
    bool GetChildren(IDeserializerNode::List &children) override;

    // Whether every chunk of the tree lies inside its parent and the data.
    // On failure, where names the offset of the offending chunk.
    static bool Validate(const uint8_t *data, uint32_t size, uint32_t &where);

private:
    bool Accept(const char16_t *path);
    ChunkWindow Window() const;

    boost::intrusive_ptr<BinaryDocumentBuffer> m_buffer;
};

} // namespace tavra
