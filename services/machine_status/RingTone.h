#pragma once
// One ringtone: its name as the phone shows it and its file.
#include "foundation/BString.h"

namespace Trelin::Services::Ringtones {

struct RingTone {
    Bstrlib::BString DisplayName;
    Bstrlib::BString FilePath;
};

} // namespace Trelin::Services::Ringtones
