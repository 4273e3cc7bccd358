#pragma once
// A city of the cities database, copied by value. Records read from the database
// fill the name, country, location code and state; scripts may set the rest.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Services::CitiesDatabase {

struct City {
    // Set by the script binding of the class.
    static void *s_pvSwigType;

    std::int64_t id = 0;
    Bstrlib::BString cityName;
    Bstrlib::BString state;
    Bstrlib::BString country;
    Bstrlib::BString accuweatherCode;
    Bstrlib::BString latitude;
    Bstrlib::BString longitude;
};

} // namespace Trelin::Services::CitiesDatabase
