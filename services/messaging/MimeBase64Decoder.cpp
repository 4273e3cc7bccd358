#include "services/messaging/MimeBase64Decoder.h"

#include <algorithm>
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

// Groups of four digits, nearly all of a body, go straight into the output three
// bytes at a time; it stops at the first group holding anything else (a line end,
// a pad), which Step takes.
const unsigned char *MimeBase64Decoder::Groups(const unsigned char *bytes, const unsigned char *end)
{
    while (end - bytes >= 4) {
        std::size_t room = 0;
        unsigned char *const out = m_out.Room(3, room);
        const std::size_t groups = std::min(std::size_t(end - bytes) / 4, room / 3);
        const unsigned char *const stop = bytes + groups * 4;
        unsigned char *o = out;
        while (bytes < stop) {
            const int a = kDigits[bytes[0]];
            const int b = kDigits[bytes[1]];
            const int c = kDigits[bytes[2]];
            const int d = kDigits[bytes[3]];
            if ((a | b | c | d) < 0)
                break;
            const std::uint32_t group =
                std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
            o[0] = static_cast<unsigned char>(group >> 16);
            o[1] = static_cast<unsigned char>(group >> 8);
            o[2] = static_cast<unsigned char>(group);
            o += 3;
            bytes += 4;
        }
        m_out.Commit(std::size_t(o - out));
        if (bytes < stop)
            break;
    }
    return bytes;
}

void MimeBase64Decoder::Feed(const unsigned char *bytes, std::size_t count)
{
    const unsigned char *const end = bytes + count;
    while (bytes < end) {
        if (m_digits == 0) {
            bytes = Groups(bytes, end);
            if (bytes == end)
                return;
        }
        Step(*bytes++);
    }
}

// One byte, digit by digit.
void MimeBase64Decoder::Step(unsigned char byte)
{
    const std::int8_t value = kDigits[byte];
    if (value == kSkip)
        return;
    if (value == kPad) {
        m_accumulator <<= 6;
        m_padding += 6;
    } else {
        m_accumulator = (m_accumulator << 6) | std::uint32_t(value);
    }
    if (++m_digits < 4)
        return;
    // A pad in the group drops a byte per full byte it covers.
    for (int offset = 0; offset <= 16 - m_padding; offset += 8) {
        m_out.Put(static_cast<unsigned char>((m_accumulator >> 16) & 0xFF));
        m_accumulator <<= 8;
    }
    m_accumulator = 0;
    m_digits = 0;
    m_padding = 0;
}

void MimeBase64Decoder::Finish()
{
    m_out.Flush();
    m_handler.OnBodyEnd(m_entity);
}

} // namespace Trelin::messaging
