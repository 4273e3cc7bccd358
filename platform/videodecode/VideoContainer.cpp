#include "platform/videodecode/VideoContainer.h"

#include <cstring>

namespace platform::videodecode {

const char *ContainerDemuxer(const std::uint8_t *head, std::size_t size)
{
    if (!head || size < kContainerHeadBytes)
        return nullptr;
    // "RIFF", the size, "AVI ".
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0)
        return "avi";
    // MP4, 3GP and 3G2 begin with their file type box.
    if (std::memcmp(head + 4, "ftyp", 4) == 0)
        return "mov";
    return nullptr;
}

} // namespace platform::videodecode
