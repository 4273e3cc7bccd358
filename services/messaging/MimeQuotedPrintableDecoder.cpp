#include "services/messaging/MimeQuotedPrintableDecoder.h"

#include "services/messaging/IMimeHandler.h"

namespace Trelin::messaging {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void MimeQuotedPrintableDecoder::Pass(const std::string &bytes)
{
    m_handler.OnBodyData(m_entity, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

std::int32_t MimeQuotedPrintableDecoder::Feed(unsigned char byte)
{
    const char c = char(byte);
    if (m_state == 1 && c == '=') {
        Pass(m_escape);
        m_escape.clear();
        m_state = 0;
    }
    if (m_state == 0) {
        if (c == '=') {
            m_escape.assign(1, c);
            m_state = 1;
        } else {
            m_handler.OnBodyData(m_entity, &byte, 1);
        }
        return 0;
    }
    m_escape += c;
    if (m_escape.size() < 3)
        return 0;
    const int high = HexValue(m_escape[1]);
    const int low = HexValue(m_escape[2]);
    if (m_escape.size() == 3 && high >= 0 && low >= 0) {
        const unsigned char out = static_cast<unsigned char>(high * 16 + low);
        m_handler.OnBodyData(m_entity, &out, 1);
    } else if (m_escape.size() >= 3 && m_escape.compare(m_escape.size() - 2, 2, "\r\n") == 0) {
        // soft line break
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        return 0;
    } else {
        Pass(m_escape);
    }
    m_escape.clear();
    m_state = 0;
    return 0;
}

void MimeQuotedPrintableDecoder::Finish() { m_handler.OnBodyEnd(m_entity); }

} // namespace Trelin::messaging
