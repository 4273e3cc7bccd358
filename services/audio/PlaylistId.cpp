/*
 * Parses decimal text by hand in 64 bits, so that out-of-range numbers end at the 32-bit limits
 * instead of overflowing.
 */
#include "services/audio/PlaylistId.h"

#include <limits>

namespace Trelin::Services::AudioManager {

std::int32_t LeadingInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Pinned one above the maximum, at 2147483648, so more digits cannot overflow and negation
        // still reaches the minimum: "-99999999999" gives -2147483648.
        if (value > std::numeric_limits<std::int32_t>::max())
            value = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t PlaylistIdOfUid(std::u16string_view uid)
{
    // The prefix is skipped unchecked: "ID12" gives 12. The size test comes first because substr
    // throws past the end.
    return uid.size() < 2 ? 0 : LeadingInteger(uid.substr(2));
}

} // namespace Trelin::Services::AudioManager
