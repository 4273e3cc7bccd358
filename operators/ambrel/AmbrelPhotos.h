#pragma once
// The upload state of one photo, as the operator's photo library
// ("nbAmbrelPhotoAPI.DLL") reports it.
#include "foundation/BString.h"

namespace Trelin::Operators::Ambrel {

class AmbrelPhotos {
public:
    // The library's status for the file, or -1 when the library, its entry or
    // the call fails.
    static int GetStatus(const Bstrlib::BString &path);
};

} // namespace Trelin::Operators::Ambrel
