#pragma once
// The conditions at the time of a forecast: the provider's icon, its description
// and the temperature in both scales as the reply gives them.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Services::Weather {

struct CurrentConditions {
    static void *s_pvSwigType;

    std::int32_t condition = 0; // a Condition value
    Bstrlib::BString conditionString;
    std::int32_t temperatureC = 0;
    std::int32_t temperatureF = 0;
};

} // namespace Trelin::Services::Weather
