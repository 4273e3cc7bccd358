#pragma once
// A song's embedded cover picture (an ID3v2 front cover in WAV and MP3 files, a
// FLAC picture block), kept as a file in the engine's folder so that the library
// can name it like any other album art.
#include <filesystem>
#include <string>

#include <taglib/tbytevector.h>

namespace TagLib {
class File;
}

namespace sonorel {

// Covers larger than this are not kept (a hostile or broken tag).
inline constexpr std::size_t kMaxEmbeddedArtBytes = 4 << 20;

// The song's cover picture with its extension (".png", ".jpg" from its own first
// bytes); empty, with a null extension, when it has none that is kept.
TagLib::ByteVector EmbeddedCover(TagLib::File *file, const char *&extension);

// The device path of the song's kept cover, or "" when it has none (or one that is
// too large or of an unknown kind). The same picture is kept once.
std::u16string KeepEmbeddedArt(TagLib::File *file);

} // namespace sonorel
