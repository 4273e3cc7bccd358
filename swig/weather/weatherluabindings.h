#pragma once
// The script module "weather_svc": the weather service, its forecasts and the
// cities database's records for the weather pages.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &WeatherModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenWeatherModule(lua_State *state);

// One per binding file of the module (see OpenWeatherModule).
void LinkAccuWeatherBinding();
void LinkCityBinding();
void LinkForecastInfoBinding();

} // namespace Trelin::swig
