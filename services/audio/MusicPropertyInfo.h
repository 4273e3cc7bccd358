#pragma once
// One song's properties as the player's GetCurInfo fills them.
#include "foundation/BString.h"
#include "foundation/RefCounted.h"

namespace Trelin::Services::AudioManager {

class MusicPropertyInfo : public RefCounted {
public:
    Bstrlib::BString Title;
    Bstrlib::BString Length;
    Bstrlib::BString Location;
    Bstrlib::BString Artist;
    Bstrlib::BString Album;
    Bstrlib::BString Genre;
    Bstrlib::BString Composer;

    // The file name of Location: the part after its last backslash, unless that
    // backslash is its first character; else the whole Location.
    Bstrlib::BString GetFilename() const;
};

} // namespace Trelin::Services::AudioManager
