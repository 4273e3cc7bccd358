#pragma once
// Records and their strings in a chain of fixed segments: nothing placed moves
// until a reset; a reset keeps the segments for the next query.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Trelin::Services::AudioManager::amdb {

class SegmentedBuffer {
public:
    static constexpr std::uint32_t kSegmentSize = 1008;

    explicit SegmentedBuffer(std::uint32_t segmentSize = kSegmentSize) : m_segmentSize(segmentSize) {}
    ~SegmentedBuffer() { Free(); }
    SegmentedBuffer(const SegmentedBuffer &) = delete;
    SegmentedBuffer &operator=(const SegmentedBuffer &) = delete;

    // Reserves size bytes (8-byte aligned) and copies source there when given;
    // null when size exceeds a segment or memory runs out.
    void *appendData(const void *source, std::uint32_t size);
    void reset();
    void Free();

    // Where the next reservation goes, to return there after a failed record.
    struct Mark {
        void *segment;
        std::uint32_t used;
    };
    Mark mark() const;
    void rewind(const Mark &mark);

    std::uint32_t segmentSize() const { return m_segmentSize; }
    std::size_t segmentCount() const;

private:
    struct Segment {
        Segment *next = nullptr;
        std::uint32_t used = 0;
        alignas(8) unsigned char data[1];
    };
    Segment *newSegment();

    std::uint32_t m_segmentSize;
    Segment *m_first = nullptr;
    Segment *m_current = nullptr;
};

} // namespace Trelin::Services::AudioManager::amdb
