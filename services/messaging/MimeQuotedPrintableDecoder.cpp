#include "services/messaging/MimeQuotedPrintableDecoder.h"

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

void MimeQuotedPrintableDecoder::PassEscape()
{
    m_out.Put(reinterpret_cast<const unsigned char *>(m_escape.data()), m_escape.size());
    m_escape.clear();
}

void MimeQuotedPrintableDecoder::Feed(const unsigned char *bytes, std::size_t count)
{
    const unsigned char *const end = bytes + count;
    while (bytes < end) {
        if (m_escape.empty()) {
            // Text up to the next "=" passes as it is.
            const unsigned char *const equals = m_out.PutUntil(bytes, end, '=');
            if (equals == end)
                return;
            bytes = equals + 1;
            // The usual escapes, whole in this block, are decided here at once.
            if (end - bytes >= 2) {
                const int high = HexValue(char(bytes[0]));
                const int low = HexValue(char(bytes[1]));
                if (high >= 0 && low >= 0) {
                    m_out.Put(static_cast<unsigned char>(high * 16 + low));
                    bytes += 2;
                    continue;
                }
                if (bytes[0] == '\r' && bytes[1] == '\n') { // soft line break
                    bytes += 2;
                    continue;
                }
            }
            m_escape.assign(1, '=');
            continue;
        }
        Escaped(*bytes++);
    }
}

// One byte after an "=": decides the escape once it can.
void MimeQuotedPrintableDecoder::Escaped(unsigned char byte)
{
    const char c = char(byte);
    if (c == '=') {
        // The pending escape was no escape: it stays as written, and a new one starts.
        PassEscape();
        m_escape.assign(1, '=');
        return;
    }
    m_escape += c;
    if (m_escape.size() < 3)
        return;
    const int high = HexValue(m_escape[1]);
    const int low = HexValue(m_escape[2]);
    if (m_escape.size() == 3 && high >= 0 && low >= 0) {
        m_out.Put(static_cast<unsigned char>(high * 16 + low));
    } else if (m_escape.compare(m_escape.size() - 2, 2, "\r\n") == 0) {
        // soft line break
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        return;
    } else {
        PassEscape();
        return;
    }
    m_escape.clear();
}

void MimeQuotedPrintableDecoder::Finish()
{
    m_out.Flush();
    m_handler.OnBodyEnd(m_entity);
}

} // namespace Trelin::messaging
