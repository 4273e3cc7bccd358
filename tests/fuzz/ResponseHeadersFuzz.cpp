// A server's response header lines, one per input line: stored within the block's
// limits or refused whole; every query answers or says nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/InternetTypes.h"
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
    for (std::uint32_t level = 0; level < 60; ++level) {
        const auto value = block.Query(level);
        if (value && block.IsRefused())
            std::abort();
        if (level == platform::net::HTTP_QUERY_STATUS_CODE && value && value->size() != 3)
            std::abort();
    }
    return 0;
}
