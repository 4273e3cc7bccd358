#pragma once

#include <cstdint>
#include <cstring>

namespace tavra {

// A run of binary document chunks: {u32 kind, u32 name, u32 payload size, payload},
// little-endian, back to back. Every scan checks each size against what remains, so
// a window never reads outside its bytes whatever they hold.
class ChunkWindow {
public:
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kNode = 1;
    static constexpr uint32_t kValue = 2;

    struct Chunk {
        uint32_t kind;
        uint32_t name;
        uint32_t size;
        const uint8_t *payload;
    };

    ChunkWindow() = default;
    ChunkWindow(const uint8_t *data, uint32_t size) : m_data(data), m_size(size) {}

    const uint8_t *GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }

    static uint32_t ReadU32(const uint8_t *p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // Calls visit(chunk) for each chunk in order until it answers false. Bytes too
    // few for a header end the run, as does a chunk whose payload runs past it.
    template <typename Visit>
    void ForEach(Visit &&visit) const
    {
        uint32_t at = 0;
        while (m_size - at >= kHeaderSize) {
            const uint8_t *p = m_data + at;
            const Chunk chunk{ReadU32(p), ReadU32(p + 4), ReadU32(p + 8), p + kHeaderSize};
            const uint32_t left = m_size - at - kHeaderSize;
            if (chunk.size > left)
                return;
            if (!visit(chunk))
                return;
            at += kHeaderSize + chunk.size;
        }
    }

    // The first chunk of that kind and name. Lookups outnumber every other read
    // of a document: the header's first two words are compared as one.
    bool Find(uint32_t kind, uint32_t name, Chunk &found) const
    {
        const uint64_t key = uint64_t(kind) | uint64_t(name) << 32;
        uint32_t at = 0;
        while (m_size - at >= kHeaderSize) {
            const uint8_t *p = m_data + at;
            uint64_t head;
            std::memcpy(&head, p, 8);
            const uint32_t size = ReadU32(p + 8);
            if (size > m_size - at - kHeaderSize)
                return false;
            if (head == key) {
                found = Chunk{kind, name, size, p + kHeaderSize};
                return true;
            }
            at += kHeaderSize + size;
        }
        return false;
    }

private:
    const uint8_t *m_data = nullptr;
    uint32_t m_size = 0;
};

} // namespace tavra
