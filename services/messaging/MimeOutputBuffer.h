#pragma once
// Collects a decoder's output so that the handler hears of it in blocks, not a
// call per decoded byte; long runs that need no decoding pass without a copy.
#include <algorithm>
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

    // Copies bytes up to the first `stop` and answers where it is (end when there
    // is none): short runs between escapes cost one pass, not a search and a copy.
    const unsigned char *PutUntil(const unsigned char *bytes, const unsigned char *end, unsigned char stop)
    {
        while (bytes < end) {
            if (m_count == sizeof m_bytes)
                Flush();
            const std::size_t room = std::min(sizeof m_bytes - m_count, std::size_t(end - bytes));
            const unsigned char *const limit = bytes + room;
            unsigned char *out = m_bytes + m_count;
            const unsigned char *p = bytes;
            while (p < limit && *p != stop)
                *out++ = *p++;
            m_count += std::size_t(p - bytes);
            if (p < limit)
                return p;
            bytes = p;
        }
        return end;
    }

    // Room to write at least `least` bytes (at most the buffer's size) in place; the
    // bytes written are kept by Commit.
    unsigned char *Room(std::size_t least, std::size_t &room)
    {
        if (sizeof m_bytes - m_count < least)
            Flush();
        room = sizeof m_bytes - m_count;
        return m_bytes + m_count;
    }
    void Commit(std::size_t written) { m_count += written; }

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
