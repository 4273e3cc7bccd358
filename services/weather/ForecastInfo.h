#pragma once
// A city's forecast: when it was downloaded, the city, the current conditions and
// the forecast periods. Shared by the download coordinator, the cache and scripts.
#include "foundation/RefCounted.h"
#include "services/common/Time.h"
#include "services/weather/City.h"
#include "services/weather/CurrentConditions.h"
#include "services/weather/ForecastPoint.h"

namespace Trelin::Services::Weather {

class ForecastInfo : public RefCounted {
public:
    static void *s_pvSwigType;

    Time lastUpdate; // local time of the download; all zero until set
    CitiesDatabase::City city;
    CurrentConditions currentConditions;
    Forecast forecast;
};

} // namespace Trelin::Services::Weather
