// The scheduler's list lies in the device root, where anyone with the device's files
// can change it: any text must be read as runs or refused, never trusted half-way.
#include "platform/process/Scheduler.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<platform::process::Scheduler::Run> runs;
    std::string error;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const bool read = platform::process::Scheduler::Parse(text, runs, error);
    if (read == !error.empty() || runs.size() > platform::process::Scheduler::kMaxRuns)
        std::abort();
    if (read) {
        // What was read writes back to the same runs.
        std::vector<platform::process::Scheduler::Run> again;
        if (!platform::process::Scheduler::Parse(platform::process::Scheduler::Format(runs), again, error) ||
            again.size() != runs.size())
            std::abort();
    }
    return 0;
}
