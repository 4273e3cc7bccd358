/*
 * Writes typed values as raw little-endian bytes through the untyped Write, and succeeds only when
 * the full byte count was taken.
 */
#include "tavra/include/Stream.h"

#include "foundation/BString.h"

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "streams write values in memory order");

namespace tavra {

Stream::~Stream() = default;

bool Stream::Write(uint8_t value)
{
    return Write(static_cast<const void *>(&value), 1) == 1;
}

bool Stream::Write(int32_t value)
{
    return Write(static_cast<const void *>(&value), 4) == 4;
}

bool Stream::Write(uint32_t value)
{
    return Write(static_cast<const void *>(&value), 4) == 4;
}

bool Stream::Write(long value)
{
    // A long takes 4 bytes in the stream, whatever its size in memory.
    return Write(static_cast<int32_t>(value));
}

bool Stream::Write(const Bstrlib::BString &value)
{
    const int32_t length = value.length();
    // Keeps the doubling below within an int.
    if (length > INT32_MAX / 2)
        return false;
    // The length counts 16-bit units: "abc" writes 3, then 6 bytes with no terminator.
    if (!Write(length))
        return false;
    if (length == 0)
        return true;
    const char16_t *units = value;
    const int bytes = length * 2;
    return Write(static_cast<const void *>(units), bytes) == bytes;
}

} // namespace tavra
