#pragma once
// One pending forecast fetch of a weather service: whom to tell, and for which city.
#include <functional>

#include "services/weather/City.h"

namespace Trelin::Services::Weather {

class AccuWeather;

// Called with (failed, city); the city is valid during the call only.
using ForecastCallback = std::function<void(bool failed, const CitiesDatabase::City &city)>;

struct DownloadListEntry {
    AccuWeather *owner = nullptr;
    ForecastCallback callback;
    CitiesDatabase::City city;
};

} // namespace Trelin::Services::Weather
