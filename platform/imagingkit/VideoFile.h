#pragma once
// A video's file, opened as the device root's readers open their files: a regular
// file (a FIFO or a folder named like a video is refused without waiting on it),
// no larger than a video may be, reached without leaving the device root (a link
// to a file elsewhere is refused). The decoder module then reads this descriptor
// and nothing else.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/UniqueFd.h"

namespace platform::imagingkit {

struct VideoFile {
    io::UniqueFd fd;
    std::int64_t size = 0;
};

// False, with the reason in `why`, when the device path names no such file.
bool OpenVideoFile(std::u16string_view cePath, VideoFile &file, std::string &why);

} // namespace platform::imagingkit
