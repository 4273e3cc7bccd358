#pragma once
// One step of the music pages' drill-down browsing.
#include "foundation/BString.h"
#include "foundation/RefCounted.h"

namespace Trelin::Services::AudioManager {

class MusicBrowseStackData : public RefCounted {
public:
    Bstrlib::BString Value;
    Bstrlib::BString Link;
    Bstrlib::BString Title;
};

} // namespace Trelin::Services::AudioManager
