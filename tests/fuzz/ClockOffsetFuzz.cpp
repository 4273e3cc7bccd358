// The device clock's offset is read from the runtime folder by every process: any
// bytes give an offset within its bounds or none.
#include "platform/clock/DeviceClock.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int64_t seconds = 0;
    if (platform::clock::ParseClockOffset(reinterpret_cast<const char *>(data), size, seconds) &&
        (seconds > 1000LL * 366 * 24 * 3600 || seconds < -1000LL * 366 * 24 * 3600))
        std::abort();
    return 0;
}
