#pragma once
// One node of the music pages' group tree (a group, "AllSongs", "Albums", or an
// artist or album under them), at most two levels below the top.
#include <cstdint>
#include <list>
#include <memory>

#include "foundation/BString.h"

namespace Trelin::database {

class MusicTreeInfo {
public:
    // The script type of the records list generators hand to scripts.
    static inline void *s_pvSwigType = nullptr;

    enum Fold : std::int32_t { FOLD_NONE = 0, FOLD_COLLAPSED = 1, FOLD_EXPANDED = 2 };
    enum Type : std::int32_t { TYPE_NONE = 0, TYPE_ALLSONGS = 1, TYPE_ARTIST = 2, TYPE_ALBUM = 3 };

    MusicTreeInfo(std::int32_t fold, std::int32_t level, std::int32_t type, Bstrlib::BString title,
                  MusicTreeInfo *parent)
        : Fold(fold), Level(level), Type(type), Title(std::move(title)), Parent(parent)
    {
    }

    std::int32_t Fold;
    std::int32_t Level;
    std::int32_t Type;
    Bstrlib::BString Title;
    MusicTreeInfo *Parent;
    std::list<std::shared_ptr<MusicTreeInfo>> children;
};

} // namespace Trelin::database
