#pragma once
// A song's tags as the library keeps them: title, artist, album, genre, composer,
// track and length, from whatever TagLib found in the file.
#include "EngineLibrary.h"

namespace TagLib {
class FileRef;
}

namespace sonorel {

// Fills what the file's tags and audio properties give; leaves the rest as it was.
void ReadTags(const TagLib::FileRef &file, Song &song);

} // namespace sonorel
