/*
 * Collects records in a malloc block that is replaced by a larger one when full, so pointers from
 * data() last only until the next growth.
 */
#include "services/audio/store/ContinuousBuffer.h"

#include <cstdlib>
#include <cstring>

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

ContinuousBuffer::~ContinuousBuffer()
{
    std::free(m_data);
}

bool ContinuousBuffer::appendData(Record record, std::uint32_t growthBytes)
{
    if (m_capacity < m_used + sizeof(Record)) {
        // The growth comes on top of the room for this record; with 0, the next append reallocates
        // again.
        const std::size_t capacity = m_used + sizeof(Record) + growthBytes;
        auto *grown = static_cast<Record *>(std::malloc(capacity));
        if (!grown) {
            AmdbLog(u"ContinuousBuffer::appendData(): Failed to allocate new buffer !");
            return false;
        }
        // The first block has nothing to copy from.
        if (m_used)
            std::memcpy(grown, m_data, m_used);
        std::free(m_data);
        m_data = grown;
        m_capacity = capacity;
    }
    m_data[m_used / sizeof(Record)] = record;
    m_used += sizeof(Record);
    return true;
}

} // namespace Trelin::Services::AudioManager::amdb
