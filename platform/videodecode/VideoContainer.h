#pragma once
// The containers the album plays, told by their first bytes before any demuxer
// sees the file (part of the video decoder module): AVI, and the ISO media files
// MP4, 3GP and 3G2. Nothing else is opened: no guessing, so a manifest, a
// playlist or a list of other files saved under a video's name is never read.
#include <cstddef>
#include <cstdint>

namespace platform::videodecode {

// How many first bytes the check needs.
inline constexpr std::size_t kContainerHeadBytes = 12;

// The demuxer's name for a file that begins with these bytes; null when it is
// none of the album's containers.
const char *ContainerDemuxer(const std::uint8_t *head, std::size_t size);

// The demuxers allowed at all, as the demuxer library's whitelist names them.
inline constexpr char kAllowedDemuxers[] = "avi,mov";

} // namespace platform::videodecode
