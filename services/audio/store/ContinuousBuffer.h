#pragma once
// The record pointers of a query: one block that grows by a given number of
// bytes when full; emptying keeps the block.
#include <cstddef>
#include <cstdint>

#include "services/audio/store/RecordSlot.h"

namespace Trelin::Services::AudioManager::amdb {

class ContinuousBuffer {
public:
    ContinuousBuffer() = default;
    ~ContinuousBuffer();
    ContinuousBuffer(const ContinuousBuffer &) = delete;
    ContinuousBuffer &operator=(const ContinuousBuffer &) = delete;

    bool appendData(Record record, std::uint32_t growthBytes);
    void empty() { m_used = 0; }

    Record *data() const { return m_data; }
    std::size_t count() const { return m_used / sizeof(Record); }
    std::size_t capacityBytes() const { return m_capacity; }
    std::size_t usedBytes() const { return m_used; }

private:
    Record *m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

} // namespace Trelin::Services::AudioManager::amdb
