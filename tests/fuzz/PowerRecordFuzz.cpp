// The power record ("state/power.log") and the power state file lie in the runtime
// folder, where any process of the user can write: any bytes read back as at most
// kMaxPowerRecords lines without line breaks, or as a state name within its limit
// or none, and reading them from the file gives what reading the text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/power/PowerRecord.h"
#include "platform/power/SystemPowerState.h"
#include "platform/fs/RuntimeFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string folder = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "trelin-fuzz-power-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        platform::fs::SetRuntimeFolder(dir);
        return dir;
    }();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> lines = platform::power::ParsePowerRecords(text);
    if (lines.size() > platform::power::kMaxPowerRecords)
        std::abort();
    for (const std::string &line : lines)
        if (line.find('\n') != std::string::npos)
            std::abort();

    for (const char *name : {"state/power.log", "state/power-state"}) {
        std::ofstream out(platform::fs::RuntimePath(name), std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    if (platform::power::PowerRecords() != lines)
        std::abort();
    std::u16string state;
    if (platform::power::GetSystemPowerState(state) &&
        (state.empty() || state.size() > platform::power::kMaxPowerStateName))
        std::abort();
    return 0;
}
