// Songs on a memory card are anyone's files: the music engine's check of a song
// file, then its tags and embedded cover as TagLib reads them, take any bytes, and
// a cover kept is one of the kinds the library shows, within its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <taglib/fileref.h>
#include <taglib/tbytevectorstream.h>

#include "EmbeddedArt.h"
#include "SongProbe.h"
#include "SongTags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the kind the file's name claims.
    static const char *const kKinds[] = {".mp3", ".flac", ".ogg", ".wav"};
    const char *kind = kKinds[data[0] % 4];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    std::size_t read = 0;
    const bool worth = sonorel::LooksLikeSong(kind, length, [&](std::uint64_t at, std::size_t count) {
        if (at >= length)
            return std::string();
        const std::size_t n = std::min<std::uint64_t>(count, length - at);
        read += n;
        return std::string(bytes + at, n);
    });
    if (read > 4 * sonorel::kProbeBytes + 64 * 16)
        std::abort();
    if (!worth)
        return 0;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes, static_cast<unsigned int>(length)));
    const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
    sonorel::Song song;
    sonorel::ReadTags(file, song);
    if (song.seconds < 0)
        std::abort();
    if (!file.isNull()) {
        const char *extension = nullptr;
        const TagLib::ByteVector cover = sonorel::EmbeddedCover(file.file(), extension);
        if (extension ? (cover.isEmpty() || cover.size() > sonorel::kMaxEmbeddedArtBytes ||
                         (std::strcmp(extension, ".png") != 0 && std::strcmp(extension, ".jpg") != 0))
                      : !cover.isEmpty())
            std::abort();
    }
    return 0;
}
