// The album program's media list is written by another program: any bytes give
// items whose fields fit the album's records, or none, at bounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/camera_album/MediaListReader.h"

using Trelin::Services::CameraAlbum::MediaLine;
using Trelin::Services::CameraAlbum::MediaListReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t items = 0;
    MediaListReader::Read(data, size, [&](const MediaLine &line) {
        if (line.path.empty() || line.path.size() > MediaListReader::kMaxText ||
            line.property2.size() > MediaListReader::kMaxText)
            std::abort();
        ++items;
        return items < 99;
    });
    if (items > size / 2 + 1)
        std::abort();
    return 0;
}
