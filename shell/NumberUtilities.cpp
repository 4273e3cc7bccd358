#include "shell/NumberUtilities.h"

namespace Trelin::Services {

std::int32_t NumberUtilities::GetDigit(std::int32_t number, std::int32_t position)
{
    if (position < 1)
        position = 1;
    // 10^10 does not fit in 32 bits, and no 32-bit number has an eleventh digit.
    if (position > 10)
        return 0;
    std::int64_t below = 1;
    for (std::int32_t i = 1; i < position; ++i)
        below *= 10;
    const std::int64_t upTo = below * 10;
    return static_cast<std::int32_t>((std::int64_t(number) % upTo) / below);
}

} // namespace Trelin::Services
