// A named event's state file lies in the runtime folder, where any process of the
// user can write: whatever bytes it holds, an event reads them as set or not, and
// setting and resetting it afterwards behave as they always do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/NamedEvent.h"
#include "platform/fs/RuntimeFolder.h"

using platform::process::NamedEvent;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string folder = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "trelin-fuzz-event-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        platform::fs::SetRuntimeFolder(dir);
        return dir;
    }();
    // Held by this handle, so the planted state is what the next look reads.
    static const std::shared_ptr<NamedEvent> event = NamedEvent::Create(u"Fuzzed_Event", size % 2 == 0, false);
    if (!event)
        std::abort();
    {
        std::ofstream out(folder + "/events/Fuzzed_Event.state", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const bool set = event->IsSet();
    const bool taken = event->TryTake();
    if (taken != set)
        std::abort();
    if (!event->Set() || !event->IsSet() || !event->Reset() || event->IsSet() || event->TryTake())
        std::abort();
    auto again = NamedEvent::Open(u"Fuzzed_Event");
    if (!again)
        std::abort();
    return 0;
}
