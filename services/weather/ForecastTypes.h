/*
 * Gives names to numbers that the forecast records hold as plain 32-bit integers. Each enumeration
 * is unscoped inside its own struct, so a value is written ForecastType::Day and converts to
 * std::int32_t without a cast. The numbers are stored data, so renumbering an entry changes the
 * meaning of records already holding it.
 */
#pragma once
// The enumerations of the forecast model: the kind of a forecast period, the
// provider's condition icons (passed through as numbers, known or not) and the
// sixteen compass directions of the wind.
#include <cstdint>

namespace Trelin::Services::Weather {

// A ForecastPoint starts with type 0, so one whose type was not set reads as Current.
struct ForecastType {
    enum Value : std::int32_t { Current = 0, Day = 1, Night = 2, TwentyFourHour = 3 };
};

// The numbers are not steps around the compass: the four main points come first, then the four
// diagonals, then the eight between. East is 1 and NorthEast 4, so an angle needs a table, not a
// multiplication. An unset windDirection is 0 and reads as North.
struct CompassDirection {
    enum Value : std::int32_t {
        North = 0,
        East = 1,
        South = 2,
        West = 3,
        NorthEast = 4,
        SouthEast = 5,
        SouthWest = 6,
        NorthWest = 7,
        NorthNorthEast = 8,
        EastNorthEast = 9,
        EastSouthEast = 10,
        SouthSouthEast = 11,
        SouthSouthWest = 12,
        WestSouthWest = 13,
        WestNorthWest = 14,
        NorthNorthWest = 15,
    };
};

// The numbering has gaps (9, 10, 27 and 28 have no name), and an unset condition is 0, also
// unnamed, so code that switches on it needs a default.
struct Condition {
    enum Value : std::int32_t {
        Sunny = 1,
        MostlySunny = 2,
        PartlySunny = 3,
        IntermittentClouds = 4,
        HazySunshine = 5,
        MostlyCloudy = 6,
        Cloudy = 7,
        Dreary = 8,
        Fog = 11,
        Showers = 12,
        MostlyCloudyWithShowers = 13,
        PartlySunnyWithShowers = 14,
        Thunderstorms = 15,
        MostlyCloudyWithThunderShowers = 16,
        PartlyCloudyWithThunderShowers = 17,
        Rain = 18,
        Flurries = 19,
        MostlyCloudyWithFlurries = 20,
        PartlySunnyWithFlurries = 21,
        Snow = 22,
        MostlyCloudyWithSnow = 23,
        Ice = 24,
        Sleet = 25,
        FreezingRain = 26,
        RainAndSnow = 29,
        Hot = 30,
        Cold = 31,
        Windy = 32,
        NightClear = 33,
        NightMostlyClear = 34,
        NightPartlyCloudy = 35,
        NightIntermittentClouds = 36,
        NightHazy = 37,
        NightMostlyCloudy = 38,
        NightPartlyCloudyWithShowers = 39,
        NightMostlyCloudyWithShowers = 40,
        NightPartlyCloudyWithThunderShowers = 41,
        NightMostlyCloudyWithThunderShowers = 42,
        NightMostlyCloudyWithFlurries = 43,
        NightMostlyCloudyWithMoreFlurries = 44,
    };
};

} // namespace Trelin::Services::Weather
