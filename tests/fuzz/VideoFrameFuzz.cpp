// Videos in the album are outside data: the first frame of any bytes is decoded
// into a thumbnail that fits its box, or refused, at bounded memory and time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/fs/DeviceRoot.h"
#include "platform/imagingkit/VideoFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The decoder reads files: each input is one in a device root of the fuzzer's own.
    static const std::string root = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("trelin-video-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        platform::fs::SetDeviceRoot(folder.string());
        return folder.string();
    }();
    const std::string file = root + "/clip.avi";
    if (std::FILE *out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    platform::imagingkit::VideoFrame frame;
    if (platform::imagingkit::DecodeFirstVideoFrame(u"\\clip.avi", 64, 48, frame)) {
        if (frame.width <= 0 || frame.height <= 0 || frame.width > 64 || frame.height > 48 ||
            frame.pixels.size() < static_cast<std::size_t>(frame.stride) * frame.height)
            std::abort();
    }
    return 0;
}
