/*
 * Hands out space from a linked chain of equal-sized segments by moving a fill count forward.
 * appendData() fills the current segment, then steps to the next one, creating it when the chain
 * ends there. reset() and rewind() only move the fill position back, so later calls write over the
 * same segments, while Free() gives the memory back. A Mark points into a segment and must not be
 * used after Free().
 */
#include "services/audio/store/SegmentedBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

namespace {
constexpr std::uint32_t Align(std::uint32_t n) { return (n + 7u) & ~7u; }
} // namespace

SegmentedBuffer::Segment *SegmentedBuffer::newSegment()
{
    // data is the first byte of a tail of m_segmentSize bytes. With 8-byte pointers the header
    // takes 16 bytes, so the default 1008 makes a block of 1024.
    void *memory = std::malloc(offsetof(Segment, data) + m_segmentSize);
    if (!memory) {
        AmdbLog(u"SegmentedBuffer::newSegment(): Failed to allocate new segment !");
        return nullptr;
    }
    return new (memory) Segment();
}

void *SegmentedBuffer::appendData(const void *source, std::uint32_t size)
{
    if (size > m_segmentSize) {
        AmdbLog(u"SegmentedBuffer::appendData(): Required size:%u > Segment size:%u", size, m_segmentSize);
        return nullptr;
    }
    const std::uint32_t space = Align(size) > m_segmentSize ? size : Align(size);
    if (!m_first) {
        m_first = newSegment();
        if (!m_first) {
            AmdbLog(u"SegmentedBuffer::appendData(): Failed to create first segment !");
            return nullptr;
        }
        m_current = m_first;
    }
    // Tests the size without its padding, which may be cut off at the segment's end: with 1000 of
    // 1008 bytes used, 8 more fit, but 10 go to the next segment.
    if (m_current->used + size > m_segmentSize) {
        if (m_current->next) {
            m_current = m_current->next;
            // A rewind() leaves the fill counts of later segments as they were, so the old count
            // is dropped on entry.
            m_current->used = 0;
        } else {
            Segment *segment = newSegment();
            if (!segment) {
                AmdbLog(u"SegmentedBuffer::appendData(): Failed to create new segment !");
                return nullptr;
            }
            m_current->next = segment;
            m_current = segment;
        }
    }
    unsigned char *at = m_current->data + m_current->used;
    if (source)
        std::memcpy(at, source, size);
    m_current->used = std::min(m_segmentSize, m_current->used + space);
    return at;
}

void SegmentedBuffer::reset()
{
    for (Segment *s = m_first; s; s = s->next)
        s->used = 0;
    m_current = m_first;
}

void SegmentedBuffer::Free()
{
    Segment *s = m_first;
    while (s) {
        Segment *next = s->next;
        std::free(s);
        s = next;
    }
    m_first = m_current = nullptr;
}

SegmentedBuffer::Mark SegmentedBuffer::mark() const
{
    return {m_current, m_current ? m_current->used : 0};
}

void SegmentedBuffer::rewind(const Mark &mark)
{
    // The mark was taken before the first segment existed, so going back means the start of the
    // chain.
    if (!mark.segment) {
        reset();
        return;
    }
    m_current = static_cast<Segment *>(mark.segment);
    m_current->used = mark.used;
}

std::size_t SegmentedBuffer::segmentCount() const
{
    std::size_t n = 0;
    for (Segment *s = m_first; s; s = s->next)
        ++n;
    return n;
}

} // namespace Trelin::Services::AudioManager::amdb
