// The seed text of a new message store comes from the device content: any bytes
// give a store with at most one message per line, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/pim/MessageSeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::istringstream in(text);
    const int count = platform::pim::CountSeededMessages(in);
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (count < 0 || std::size_t(count) > lines)
        std::abort();
    return 0;
}
