#pragma once
// One song of the music library as the pages list it.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::database {

class MusicInfo {
public:
    // The script type of the records list generators hand to scripts.
    static inline void *s_pvSwigType = nullptr;

    MusicInfo() = default;
    MusicInfo(Bstrlib::BString artPath, Bstrlib::BString artist, Bstrlib::BString title, Bstrlib::BString album,
              Bstrlib::BString genre, Bstrlib::BString composer, Bstrlib::BString filePath, std::int32_t state)
        : ArtPath(std::move(artPath)), Artist(std::move(artist)), Title(std::move(title)), Album(std::move(album)),
          Genre(std::move(genre)), Composer(std::move(composer)), FilePath(std::move(filePath)), State(state)
    {
    }

    Bstrlib::BString ArtPath{u""};
    Bstrlib::BString Artist{u""};
    Bstrlib::BString Title{u""};
    Bstrlib::BString Album{u""};
    Bstrlib::BString Genre{u""};
    Bstrlib::BString Composer{u""};
    Bstrlib::BString FilePath{u""};
    std::int32_t State = 0;
    bool IsRealized = false;
};

} // namespace Trelin::database
