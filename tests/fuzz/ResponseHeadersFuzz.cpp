// A server's response header lines, one per input line: taken within the block's
// limits or refused whole, never both complete and still open to more fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/ResponseHeaderBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    platform::net::ResponseHeaderBlock block;
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        const auto result = block.Add(line);
        if (result == platform::net::ResponseHeaderBlock::Line::Refused && !block.IsRefused() && block.HasStatus())
            std::abort();
    }
    // A block that ended takes nothing but a new status line.
    if (block.IsComplete() && !block.IsRefused() && block.Add("X: y") != platform::net::ResponseHeaderBlock::Line::Refused)
        std::abort();
    return 0;
}
