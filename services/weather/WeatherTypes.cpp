#include "services/weather/City.h"
#include "services/weather/CurrentConditions.h"
#include "services/weather/ForecastInfo.h"
#include "services/weather/ForecastPoint.h"

// The script type descriptors of the weather records, set by their bindings.
void *Trelin::Services::CitiesDatabase::City::s_pvSwigType = nullptr;
void *Trelin::Services::Weather::CurrentConditions::s_pvSwigType = nullptr;
void *Trelin::Services::Weather::ForecastPoint::s_pvSwigType = nullptr;
void *Trelin::Services::Weather::ForecastInfo::s_pvSwigType = nullptr;
