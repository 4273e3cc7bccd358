#pragma once
// One user playlist.
#include "foundation/BString.h"

namespace Trelin::database {

class PlaylistInfo {
public:
    // The script type of the records list generators hand to scripts.
    static inline void *s_pvSwigType = nullptr;

    Bstrlib::BString Name{u""};
    Bstrlib::BString PLPath{u""};
    bool IsWmp = false;
    // "ID" and the playlist's id.
    Bstrlib::BString UID{u""};
};

} // namespace Trelin::database
