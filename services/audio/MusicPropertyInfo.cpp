/*
 * Cuts the file name out of a song's path: "\Music\a.mp3" gives "a.mp3", while "\a.mp3" stays
 * whole and a trailing backslash gives an empty name.
 */
#include "services/audio/MusicPropertyInfo.h"

namespace Trelin::Services::AudioManager {

Bstrlib::BString MusicPropertyInfo::GetFilename() const
{
    const std::u16string_view location = Location.view();
    if (location.empty())
        return Bstrlib::BString(u"");
    const auto slash = location.rfind(u'\\');
    if (slash == std::u16string_view::npos || slash == 0)
        return Location;
    return Bstrlib::BString(location.substr(slash + 1));
}

} // namespace Trelin::Services::AudioManager
