#pragma once
// What a weather service offers: city searches and cached forecasts.
#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "services/weather/City.h"
#include "services/weather/QueryResult.h"
#include "services/weather/ForecastInfo.h"

namespace Trelin::Services::Weather {

class IWeatherProvider {
public:
    // A collection of cities.
    virtual boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCities(const Bstrlib::BString &text,
                                                                          int maxResults) = 0;
    virtual boost::intrusive_ptr<ForecastInfo> GetForecast(const CitiesDatabase::City &city) = 0;
    virtual ~IWeatherProvider() = default;
};

} // namespace Trelin::Services::Weather
