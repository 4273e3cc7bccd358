#include "services/messaging/MimeBase64Decoder.h"

#include "services/messaging/IMimeHandler.h"

namespace Trelin::messaging {

namespace {

int DigitValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::int32_t MimeBase64Decoder::Feed(unsigned char byte)
{
    if (byte == '=') {
        m_accumulator <<= 6;
        m_padding += 6;
        ++m_digits;
    } else if (const int value = DigitValue(byte); value >= 0) {
        m_accumulator = (m_accumulator << 6) | std::uint32_t(value);
        ++m_digits;
    } else {
        return 0;
    }
    if (m_digits == 4) {
        for (int offset = 0; offset <= 16 - m_padding; offset += 8) {
            const unsigned char out = static_cast<unsigned char>((m_accumulator >> 16) & 0xFF);
            m_handler.OnBodyData(m_entity, &out, 1);
            m_accumulator <<= 8;
        }
        m_accumulator = 0;
        m_digits = 0;
        m_padding = 0;
    }
    return 0;
}

void MimeBase64Decoder::Finish() { m_handler.OnBodyEnd(m_entity); }

} // namespace Trelin::messaging
