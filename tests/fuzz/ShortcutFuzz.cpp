// Shortcut files of the start menu are text anyone can put there: parsing one
// answers a target or a refusal, never more than the file held.
#include "platform/shell/Shortcut.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    platform::shell::Shortcut shortcut;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (platform::shell::ParseShortcut(text, shortcut)) {
        if (shortcut.target.empty() || shortcut.target.size() + shortcut.arguments.size() > size)
            std::abort();
    }
    return 0;
}
