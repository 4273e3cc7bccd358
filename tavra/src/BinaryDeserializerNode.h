#pragma once

#include "tavra/include/IDeserializerNode.h"
#include "tavra/src/BinaryDocumentBuffer.h"
#include "tavra/src/ChunkWindow.h"

namespace tavra {

class BinaryDeserializerNode : public IDeserializerNode {
public:
    using BufferPtr = boost::intrusive_ptr<BinaryDocumentBuffer>;

    BinaryDeserializerNode(const Bstrlib::BString &directory, uint32_t name, ChunkWindow window, BufferPtr buffer);

    int GetKind() override { return KindBinary; }
    uint32_t GetName() override { return m_name; }

    bool GetValue(uint32_t name, Binary &value) override;
    bool GetValue(uint32_t name, Vector3 &value) override;
    bool GetValue(uint32_t name, Vector2 &value) override;
    bool GetValue(uint32_t name, RectF &value) override;
    bool GetValue(uint32_t name, Rect &value) override;
    bool GetValue(uint32_t name, Size &value) override;
    bool GetValue(uint32_t name, Color &value) override;
    bool GetValue(uint32_t name, Bstrlib::BString &value) override;
    bool GetValue(uint32_t name, int &value) override;
    bool GetValue(uint32_t name, bool &value) override;
    bool GetValue(uint32_t name, const char16_t *&value) override;
    bool GetValueHash(uint32_t name, uint32_t &hash) override;

    bool GetChild(uint32_t name, Ptr &child) override;
    bool GetChildren(uint32_t name, List &children) override;
    bool GetChildren(List &children) override;
    bool ForEachChild(uint32_t name, Visit visit, void *context) override;

    // The node lookups of a chunk run, shared with the document (its top level).
    static bool FindChild(const ChunkWindow &window, const BufferPtr &buffer, const Bstrlib::BString &directory,
                          uint32_t name, Ptr &child);
    static void AppendChildren(const ChunkWindow &window, const BufferPtr &buffer,
                               const Bstrlib::BString &directory, const uint32_t *name, List &children);

private:
    // The payload of the first value with that name, when it is exactly bytes long.
    const uint8_t *FixedValue(uint32_t name, uint32_t bytes);

    uint32_t m_name;
    ChunkWindow m_window;
    BufferPtr m_buffer;
    // A child node that ForEachChild made and nobody kept: the next visit, of
    // this node or of the chunk it moves on to, hands it over again.
    boost::intrusive_ptr<BinaryDeserializerNode> m_spare;
    // Names of the node chunks in the window, one bit per name modulo 64, once a
    // visit has gone over all of it: an object's properties are visited before
    // its children are looked for, so a missing "Children" costs no second scan.
    uint64_t m_nodeNames = 0;
    bool m_nodeNamesKnown = false;
};

} // namespace tavra
