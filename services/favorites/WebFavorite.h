#pragma once
// One bookmark of the browser's hotlist, copied by value.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Services::WebFavorites {

// The platform's file time: 100-nanosecond intervals since 1601, in two halves.
struct FILETIME {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;

    static void *s_pvSwigType;
};

struct WebFavorite {
    std::int32_t Id = 0;
    Bstrlib::BString Name;
    FILETIME Created;  // left zero by the loader
    Bstrlib::BString Url;

    static void *s_pvSwigType;
};

} // namespace Trelin::Services::WebFavorites
