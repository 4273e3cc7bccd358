// The seed text of a new call log comes from the device content: any bytes
// give entries with sound times and texts, or none, at bounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/pim/CallLogSeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::size_t entries = 0;
    platform::pim::ReadCallLogSeed(in, [&](const platform::pim::CallLogRecord &r) {
        // Every entry came from a line of its own, and ends no earlier than it starts.
        if (r.endTime < r.startTime || r.direction > platform::pim::IOM_OUTGOING)
            std::abort();
        if (r.number && r.number->size() > platform::pim::kMaxCallLogSeedLine)
            std::abort();
        ++entries;
        return true;
    });
    if (entries > size / 20 + 1)
        std::abort();
    return 0;
}
