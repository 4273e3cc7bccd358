/*
 * Decodes base64 text held as 16-bit characters. ForEachGroup filters the text and gathers groups
 * of four for both the decoder and the size count, so the two agree on what counts. Characters
 * outside the alphabet, such as line breaks, are skipped, and an incomplete last group yields
 * nothing.
 */
#include "tavra/include/Base64.h"

#include <array>
#include <cstdint>

namespace {

// Both markers lie above 63, so they cannot be mistaken for a six-bit value.
constexpr uint8_t kSkip = 0xff;
constexpr uint8_t kPad = 0xfe;

constexpr std::array<uint8_t, 128> MakeTable()
{
    std::array<uint8_t, 128> table{};
    for (auto &v : table)
        v = kSkip;
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = uint8_t(i);
        table['a' + i] = uint8_t(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table['0' + i] = uint8_t(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    table['='] = kPad;
    return table;
}

constexpr std::array<uint8_t, 128> kTable = MakeTable();

inline uint8_t Classify(char16_t c)
{
    return c < 128 ? kTable[c] : kSkip;
}

// Calls emit(group, bytes) for each complete group of four counted characters;
// stops when emit answers false.
template <typename Emit>
void ForEachGroup(const char16_t *text, unsigned count, Emit &&emit)
{
    if (!text)
        return;
    uint8_t group[4];
    int filled = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t v = Classify(text[i]);
        if (v == kSkip)
            continue;
        group[filled++] = v;
        if (filled < 4)
            continue;
        filled = 0;
        // Padding sets the byte count: "TWFu" gives 3 bytes, "TQ==" gives 1.
        const int bytes = group[3] != kPad ? 3 : group[2] != kPad ? 2 : 1;
        if (!emit(group, bytes))
            return;
    }
}

inline uint32_t Bits(uint8_t v)
{
    return v == kPad ? 0 : v;
}

} // namespace

int Base64Decode(const char16_t *text, unsigned count, unsigned char *out, size_t capacity)
{
    size_t written = 0;
    ForEachGroup(text, count, [&](const uint8_t *g, int bytes) {
        // Only whole groups are written: with a capacity of 4, two full groups give 3 bytes. As
        // written never passes capacity, the subtraction cannot wrap.
        if (capacity - written < size_t(bytes))
            return false;
        // "TWFu" is 19, 22, 5, 46, which packs to 0x4D616E and comes out as 4D, 61, 6E.
        const uint32_t word = Bits(g[0]) << 18 | Bits(g[1]) << 12 | Bits(g[2]) << 6 | Bits(g[3]);
        out[written++] = uint8_t(word >> 16);
        if (bytes > 1)
            out[written++] = uint8_t(word >> 8);
        if (bytes > 2)
            out[written++] = uint8_t(word);
        return true;
    });
    return int(written);
}

int Base64Decode(const char16_t *text, unsigned count, unsigned char *out)
{
    return Base64Decode(text, count, out, SIZE_MAX);
}

size_t Base64DecodedSize(const char16_t *text, unsigned count)
{
    size_t total = 0;
    ForEachGroup(text, count, [&](const uint8_t *, int bytes) {
        total += size_t(bytes);
        return true;
    });
    return total;
}
