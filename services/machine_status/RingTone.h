#pragma once
// One ringtone: its name as the phone shows it and its file.
#include "foundation/BString.h"

namespace Trelin::Services::Ringtones {

struct RingTone {
    Bstrlib::BString DisplayName;
    Bstrlib::BString FilePath;

    // The script type of the record, filled in by the script module that binds it.
    static inline void *s_pvSwigType = nullptr;
};

} // namespace Trelin::Services::Ringtones
