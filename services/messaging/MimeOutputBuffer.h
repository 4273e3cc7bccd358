#pragma once
// Collects a decoder's output so that the handler hears of it in blocks, not a
// call per decoded byte; long runs that need no decoding pass without a copy.
#include <cstddef>
#include <cstring>

#include "services/messaging/IMimeHandler.h"

namespace Trelin::messaging {

class MimeOutputBuffer {
public:
    MimeOutputBuffer(IMimeHandler &handler, MimeEntity &entity) : m_handler(handler), m_entity(entity) {}

    void Put(unsigned char byte)
    {
        if (m_count == sizeof m_bytes)
            Flush();
        m_bytes[m_count++] = byte;
    }

    void Put(const unsigned char *bytes, std::size_t count)
    {
        if (count > sizeof m_bytes - m_count)
            Flush();
        if (count >= sizeof m_bytes) {
            m_handler.OnBodyData(m_entity, bytes, count);
            return;
        }
        std::memcpy(m_bytes + m_count, bytes, count);
        m_count += count;
    }

    void Flush()
    {
        if (m_count == 0)
            return;
        m_handler.OnBodyData(m_entity, m_bytes, m_count);
        m_count = 0;
    }

private:
    IMimeHandler &m_handler;
    MimeEntity &m_entity;
    std::size_t m_count = 0;
    unsigned char m_bytes[4096];
};

} // namespace Trelin::messaging
