/*
 * Reads a sign and a magnitude in ScanDecimal and lets each public function fit them to its own
 * type. The magnitude stays unsigned and 64 bits wide, so the range checks work on exact values;
 * past 32 bits only the overflow flag counts.
 */
#include "platform/text/Scan.h"

#include "platform/text/CaseMapping.h"

namespace platform::text {
namespace {

struct Scanned
{
    bool negative = false;
    bool overflow = false; // the magnitude does not fit 32 bits
    uint64_t magnitude = 0;
};

std::optional<Scanned> ScanDecimal(std::u16string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    Scanned result;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        result.negative = text[i++] == u'-';
    const size_t digits = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Further digits are passed over but no longer added, so the 64-bit magnitude cannot wrap
        // however long the number is.
        if (result.overflow)
            continue;
        result.magnitude = result.magnitude * 10 + unsigned(text[i] - u'0');
        if (result.magnitude > UINT32_MAX)
            result.overflow = true;
    }
    // A sign alone is no number.
    if (i == digits)
        return std::nullopt;
    return result;
}

} // namespace

std::optional<int32_t> ScanInt32(std::u16string_view text) noexcept
{
    const auto scanned = ScanDecimal(text);
    if (!scanned)
        return std::nullopt;
    if (scanned->negative) {
        // The negative side reaches one further: 2147483648 passes and becomes INT32_MIN, negated
        // in 64 bits because int32_t cannot hold it as a positive value.
        if (scanned->overflow || scanned->magnitude > uint64_t(INT32_MAX) + 1)
            return INT32_MIN;
        return int32_t(-int64_t(scanned->magnitude));
    }
    if (scanned->overflow || scanned->magnitude > uint64_t(INT32_MAX))
        return INT32_MAX;
    return int32_t(scanned->magnitude);
}

std::optional<uint32_t> ScanUInt32(std::u16string_view text) noexcept
{
    const auto scanned = ScanDecimal(text);
    if (!scanned)
        return std::nullopt;
    if (scanned->overflow)
        return UINT32_MAX;
    const auto value = uint32_t(scanned->magnitude);
    // Wraps modulo 2^32: "-1" gives 4294967295.
    return scanned->negative ? uint32_t(0u - value) : value;
}

} // namespace platform::text
