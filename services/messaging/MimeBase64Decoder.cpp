#include "services/messaging/MimeBase64Decoder.h"

#include <array>

namespace Trelin::messaging {

namespace {

constexpr std::int8_t kSkip = -1;
constexpr std::int8_t kPad = -2;

// Each byte's digit value; "=" pads, anything else is skipped.
constexpr std::array<std::int8_t, 256> MakeDigits()
{
    std::array<std::int8_t, 256> digits{};
    for (auto &digit : digits)
        digit = kSkip;
    for (int c = 'A'; c <= 'Z'; ++c)
        digits[std::size_t(c)] = std::int8_t(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c)
        digits[std::size_t(c)] = std::int8_t(c - 'a' + 26);
    for (int c = '0'; c <= '9'; ++c)
        digits[std::size_t(c)] = std::int8_t(c - '0' + 52);
    digits['+'] = 62;
    digits['/'] = 63;
    digits['='] = kPad;
    return digits;
}

constexpr std::array<std::int8_t, 256> kDigits = MakeDigits();

} // namespace

void MimeBase64Decoder::Feed(const unsigned char *bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::int8_t value = kDigits[bytes[i]];
        if (value == kSkip)
            continue;
        if (value == kPad) {
            m_accumulator <<= 6;
            m_padding += 6;
        } else {
            m_accumulator = (m_accumulator << 6) | std::uint32_t(value);
        }
        if (++m_digits < 4)
            continue;
        // A pad in the group drops a byte per full byte it covers.
        for (int offset = 0; offset <= 16 - m_padding; offset += 8) {
            m_out.Put(static_cast<unsigned char>((m_accumulator >> 16) & 0xFF));
            m_accumulator <<= 8;
        }
        m_accumulator = 0;
        m_digits = 0;
        m_padding = 0;
    }
}

void MimeBase64Decoder::Finish()
{
    m_out.Flush();
    m_handler.OnBodyEnd(m_entity);
}

} // namespace Trelin::messaging
