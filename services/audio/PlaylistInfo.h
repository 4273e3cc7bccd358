#pragma once
// One user playlist.
#include "foundation/BString.h"

namespace Trelin::database {

class PlaylistInfo {
public:
    Bstrlib::BString Name{u""};
    Bstrlib::BString PLPath{u""};
    bool IsWmp = false;
    // "ID" and the playlist's id.
    Bstrlib::BString UID{u""};
};

} // namespace Trelin::database
