#include "SongTags.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include "platform/text/Utf.h"

#include <algorithm>

namespace sonorel {
namespace {

std::u16string FromTag(const TagLib::String &s)
{
    return platform::text::FromUtf8(s.to8Bit(true));
}

} // namespace

void ReadTags(const TagLib::FileRef &file, Song &song)
{
    if (file.isNull())
        return;
    if (const TagLib::Tag *tag = file.tag()) {
        song.title = FromTag(tag->title());
        song.artist = FromTag(tag->artist());
        song.album = FromTag(tag->album());
        song.genre = FromTag(tag->genre());
        song.track = static_cast<std::int32_t>(tag->track());
        const TagLib::PropertyMap props = file.file()->properties();
        if (props.contains("COMPOSER") && !props["COMPOSER"].isEmpty())
            song.composer = FromTag(props["COMPOSER"].front());
    }
    // A hostile header gives TagLib a negative length (a FLAC stream's sample
    // count against its rate); the library holds none.
    if (file.audioProperties())
        song.seconds = std::max(0, file.audioProperties()->lengthInSeconds());
}

} // namespace sonorel
