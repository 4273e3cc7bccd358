/*
 * Builds the "weather_svc" script module and opens it into a Lua state. The file-scope objects
 * here register the common service classes, the city generators and the weather enumerations with
 * their constants, while the service, city and forecast classes register from their own files. All
 * of them reach the same object through WeatherModule during static initialisation.
 * OpenWeatherModule runs afterwards, and its calls into those files are what keep them in the
 * program.
 */
#include "swig/weather/weatherluabindings.h"

#include "foundation/SwigBinding.h"
#include "services/weather/CityGenerators.h"
#include "services/weather/FetchFailure.h"
#include "services/weather/ForecastTypes.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

// A function-local static is built by whichever caller comes first, so the order in which the
// source files are initialised does not matter. A namespace-scope object could still be
// unconstructed when another file's binding registers with it.
lodrin::swig::Module &WeatherModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("weather_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using namespace Trelin::Services::Weather;
using Trelin::Services::CitiesDatabase::City;

// Objects in one file are initialised from top to bottom, so the shared service classes are handed
// to the module before the generators and constants below.
const CommonServiceClasses s_common(WeatherModule());

// The collection's type string is spelled exactly like kCollectionPretty in CityBinding.cpp, which
// names the base of both query results. Change the two together, since they describe the same
// ICollection of City.
const GeneratorBinding<City> s_generators(WeatherModule(), {
    .collection = "icollection_city",
    .collectionPretty = "ICollection<Trelin::Services::CitiesDatabase::City > *",
    .base = "ItemGeneratorBaseCity",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::Services::CitiesDatabase::City > *",
    .library = "LibraryGeneratorCity",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::Services::CitiesDatabase::City > *",
    .serviceArguments = true,
});

// The enumerations' own classes carry no members; scripts use the constants.
const ClassBinding<ForecastType> s_forecastType(WeatherModule(), {
    .name = "ForecastType", .pretty = "Trelin::Services::Weather::ForecastType *"});
const ClassBinding<Condition> s_condition(WeatherModule(), {
    .name = "Condition", .pretty = "Trelin::Services::Weather::Condition *"});
const ClassBinding<CompassDirection> s_direction(WeatherModule(), {
    .name = "CompassDirection", .pretty = "Trelin::Services::Weather::CompassDirection *"});

// The constants go into the script's globals, so each name carries its enumeration as a prefix; a
// bare Day or Night could easily clash with another global.
const ConstantBinding s_forecastTypes(WeatherModule(), {
    {"ForecastType_Current", ForecastType::Current},
    {"ForecastType_Day", ForecastType::Day},
    {"ForecastType_Night", ForecastType::Night},
    {"ForecastType_TwentyFourHour", ForecastType::TwentyFourHour},
});

// Why a fetch failed: what AccuWeather:GetFailureReason answers.
const ConstantBinding s_failures(WeatherModule(), {
    {"FetchFailure_None", FetchFailure::None},
    {"FetchFailure_NotAllowed", FetchFailure::NotAllowed},
    {"FetchFailure_NoDataConnection", FetchFailure::NoDataConnection},
    {"FetchFailure_ServerNotReached", FetchFailure::ServerNotReached},
    {"FetchFailure_ServerError", FetchFailure::ServerError},
    {"FetchFailure_UnusableReply", FetchFailure::UnusableReply},
});

// Sixteen compass points, 22.5 degrees apart, grouped as four main, four diagonal and eight
// between. The order of rows has no effect, as each name takes its value from its enumerator;
// renumbering the enumeration does change what scripts see.
const ConstantBinding s_directions(WeatherModule(), {
    {"CompassDirection_North", CompassDirection::North},
    {"CompassDirection_East", CompassDirection::East},
    {"CompassDirection_South", CompassDirection::South},
    {"CompassDirection_West", CompassDirection::West},
    {"CompassDirection_NorthEast", CompassDirection::NorthEast},
    {"CompassDirection_SouthEast", CompassDirection::SouthEast},
    {"CompassDirection_SouthWest", CompassDirection::SouthWest},
    {"CompassDirection_NorthWest", CompassDirection::NorthWest},
    {"CompassDirection_NorthNorthEast", CompassDirection::NorthNorthEast},
    {"CompassDirection_EastNorthEast", CompassDirection::EastNorthEast},
    {"CompassDirection_EastSouthEast", CompassDirection::EastSouthEast},
    {"CompassDirection_SouthSouthEast", CompassDirection::SouthSouthEast},
    {"CompassDirection_SouthSouthWest", CompassDirection::SouthSouthWest},
    {"CompassDirection_WestSouthWest", CompassDirection::WestSouthWest},
    {"CompassDirection_WestNorthWest", CompassDirection::WestNorthWest},
    {"CompassDirection_NorthNorthWest", CompassDirection::NorthNorthWest},
});

// A new enumerator needs a row here before scripts can name it. A misspelt script name still
// compiles, and Lua reads the missing global as nil, so a comparison with it is simply false and
// raises no error. Day and night conditions are separate constants: a script that handles
// Condition_MostlyCloudyWithShowers must also test Condition_NightMostlyCloudyWithShowers.
const ConstantBinding s_conditions(WeatherModule(), {
    {"Condition_Sunny", Condition::Sunny},
    {"Condition_MostlySunny", Condition::MostlySunny},
    {"Condition_PartlySunny", Condition::PartlySunny},
    {"Condition_IntermittentClouds", Condition::IntermittentClouds},
    {"Condition_HazySunshine", Condition::HazySunshine},
    {"Condition_MostlyCloudy", Condition::MostlyCloudy},
    {"Condition_Cloudy", Condition::Cloudy},
    {"Condition_Dreary", Condition::Dreary},
    {"Condition_Fog", Condition::Fog},
    {"Condition_Showers", Condition::Showers},
    {"Condition_MostlyCloudyWithShowers", Condition::MostlyCloudyWithShowers},
    {"Condition_PartlySunnyWithShowers", Condition::PartlySunnyWithShowers},
    {"Condition_Thunderstorms", Condition::Thunderstorms},
    {"Condition_MostlyCloudyWithThunderShowers", Condition::MostlyCloudyWithThunderShowers},
    {"Condition_PartlyCloudyWithThunderShowers", Condition::PartlyCloudyWithThunderShowers},
    {"Condition_Rain", Condition::Rain},
    {"Condition_Flurries", Condition::Flurries},
    {"Condition_MostlyCloudyWithFlurries", Condition::MostlyCloudyWithFlurries},
    {"Condition_PartlySunnyWithFlurries", Condition::PartlySunnyWithFlurries},
    {"Condition_Snow", Condition::Snow},
    {"Condition_MostlyCloudyWithSnow", Condition::MostlyCloudyWithSnow},
    {"Condition_Ice", Condition::Ice},
    {"Condition_Sleet", Condition::Sleet},
    {"Condition_FreezingRain", Condition::FreezingRain},
    {"Condition_RainAndSnow", Condition::RainAndSnow},
    {"Condition_Hot", Condition::Hot},
    {"Condition_Cold", Condition::Cold},
    {"Condition_Windy", Condition::Windy},
    {"Condition_NightClear", Condition::NightClear},
    {"Condition_NightMostlyClear", Condition::NightMostlyClear},
    {"Condition_NightPartlyCloudy", Condition::NightPartlyCloudy},
    {"Condition_NightIntermittentClouds", Condition::NightIntermittentClouds},
    {"Condition_NightHazy", Condition::NightHazy},
    {"Condition_NightMostlyCloudy", Condition::NightMostlyCloudy},
    {"Condition_NightPartlyCloudyWithShowers", Condition::NightPartlyCloudyWithShowers},
    {"Condition_NightMostlyCloudyWithShowers", Condition::NightMostlyCloudyWithShowers},
    {"Condition_NightPartlyCloudyWithThunderShowers", Condition::NightPartlyCloudyWithThunderShowers},
    {"Condition_NightMostlyCloudyWithThunderShowers", Condition::NightMostlyCloudyWithThunderShowers},
    {"Condition_NightMostlyCloudyWithFlurries", Condition::NightMostlyCloudyWithFlurries},
    {"Condition_NightMostlyCloudyWithMoreFlurries", Condition::NightMostlyCloudyWithMoreFlurries},
});

} // namespace

int OpenWeatherModule(lua_State *state)
{
    // The functions called here have empty bodies; what counts is the reference, which makes the
    // linker keep each binding file and so its registering objects. A further binding file needs
    // its own call, or its classes may be absent from the module.
    LinkAccuWeatherBinding();
    LinkCityBinding();
    LinkForecastInfoBinding();
    // The module object belongs to the process, not to one Lua state: every state passed in is
    // filled from the same registrations.
    WeatherModule().Open(state);
    // With no result from the opener, Lua's require answers true unless package.loaded already has
    // an entry, so scripts use the globals and not require's return value.
    return 0;
}

} // namespace Trelin::swig
