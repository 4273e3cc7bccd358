// A picture on the memory card, as the album opens it for a thumbnail: its format,
// its EXIF orientation and its pixels through every way the album tries, turned,
// cropped and framed. Any bytes give a thumbnail of the album's sizes or a refusal,
// at bounded memory and time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/fs/DeviceRoot.h"
#include "services/camera_album/CQxvAlbumModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The album reads files: each input is one in a device root of the fuzzer's own,
    // in memory where there is /dev/shm.
    static const std::string root = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const std::filesystem::path folder = base / ("trelin-album-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        platform::fs::SetDeviceRoot(folder.string());
        return folder.string();
    }();
    const std::string file = root + "/photo.jpg";
    if (std::FILE *out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Trelin::Services::CameraAlbum::CQxvAlbumModule album;
    std::vector<std::uint8_t> thumbnail;
    if (album.GetImageThumbnail(u"\\photo.jpg", thumbnail)) {
        // A bitmap file of 256 x 256, 256 x 128 or 128 x 256 pixels of 16 bits.
        if (thumbnail.size() != 66 + 256 * 256 * 2 && thumbnail.size() != 66 + 256 * 128 * 2)
            std::abort();
        if (album.SourceWidth() <= 0 || album.SourceHeight() <= 0)
            std::abort();
    }
    return 0;
}
