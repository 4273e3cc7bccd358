#pragma once
// One forecast period: a day, a night or a whole weekday.
#include <cstdint>
#include <vector>

#include "foundation/BString.h"

namespace Trelin::Services::Weather {

struct ForecastPoint {
    static void *s_pvSwigType;

    Bstrlib::BString date; // as the reply gives it; empty when read from the cache
    std::int32_t type = 0; // a ForecastType value
    Bstrlib::BString dayOfWeek; // the full English weekday for weekday periods
    std::int32_t condition = 0;
    Bstrlib::BString conditionString;
    std::int32_t highC = 0;
    std::int32_t highF = 0;
    std::int32_t lowC = 0;
    std::int32_t lowF = 0;
    std::int32_t windDirection = 0; // a CompassDirection value
    std::int32_t windSpeedKPH = 0;
    std::int32_t windSpeedMPH = 0;
    std::int32_t UVIndex = 0;
};

// The periods in reply order.
using Forecast = std::vector<ForecastPoint>;

} // namespace Trelin::Services::Weather
