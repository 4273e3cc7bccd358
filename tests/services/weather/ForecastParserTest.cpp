/*
 * Checks how the weather server's XML reply becomes a ForecastInfo. Day and Reply put a reply
 * together from a template, tests cut or replace parts of it, and Parse hands the text to
 * ForecastParser::Parse. The cases draw the line between three outcomes: a missing value reads as
 * zero, a day without a required part is left out while its neighbours stay, and a reply with
 * broken current conditions or no forecast element is refused with an exception.
 */
#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "services/weather/ForecastParser.h"
#include "services/weather/ForecastTypes.h"

namespace {

using namespace Trelin::Services::Weather;

// Tests below erase parts of this text by searching for them literally. Change the spelling or
// spacing here and those searches find nothing, and std::string::erase then throws
// std::out_of_range.
const char *const kDay = R"(<day><date>06/01/2024</date><name>%NAME%</name>
<condition icon="12">Showers</condition><low c="8" f="46"/><high c="17" f="63"/>
<winddir direction="%DIR%"/><windspd kph="20" mph="12"/><uvi>4</uvi></day>)";

// The counts 6 and 5 are the lengths of the placeholders %NAME% and %DIR%, so names and directions
// of other lengths fit too.
std::string Day(const std::string &name = "Today", const std::string &direction = "NNE")
{
    std::string day = kDay;
    day.replace(day.find("%NAME%"), 6, name);
    day.replace(day.find("%DIR%"), 5, direction);
    return day;
}

std::string Reply(const std::string &days, const std::string &current = R"(<current><temp c="21" f="70"/>
<condition icon="3">Partly Sunny</condition></current>)")
{
    return "<?xml version=\"1.0\"?><weather>" + current + "<forecast>" + days + "</forecast></weather>";
}

// Takes the text by value because rapidxml parses in place and may write into the buffer. That
// buffer is gone when this returns, while the tests go on reading the result's strings.
boost::intrusive_ptr<ForecastInfo> Parse(std::string text)
{
    return ForecastParser::Parse(text.data(), nullptr);
}

TEST(ForecastParserTest, AFullReplyFillsEveryField)
{
    const auto info = Parse(Reply(Day("Today", "NNE") + Day("Tonight", "W") + Day("Wed", "SSW")));
    EXPECT_EQ(info->currentConditions.condition, Condition::PartlySunny);
    EXPECT_EQ(info->currentConditions.conditionString, u"Partly Sunny");
    EXPECT_EQ(info->currentConditions.temperatureC, 21);
    EXPECT_EQ(info->currentConditions.temperatureF, 70);
    ASSERT_EQ(info->forecast.size(), 3u);
    const ForecastPoint &today = info->forecast[0];
    EXPECT_EQ(today.date, u"06/01/2024");
    EXPECT_EQ(today.type, ForecastType::Day);
    // The weekday is filled in for whole-day entries alone; for "Today" and "Tonight" the type
    // says enough and the text stays empty.
    EXPECT_EQ(today.dayOfWeek, u"");
    EXPECT_EQ(today.condition, Condition::Showers);
    EXPECT_EQ(today.conditionString, u"Showers");
    EXPECT_EQ(today.lowC, 8);
    EXPECT_EQ(today.lowF, 46);
    EXPECT_EQ(today.highC, 17);
    EXPECT_EQ(today.highF, 63);
    EXPECT_EQ(today.windDirection, CompassDirection::NorthNorthEast);
    EXPECT_EQ(today.windSpeedKPH, 20);
    EXPECT_EQ(today.windSpeedMPH, 12);
    EXPECT_EQ(today.UVIndex, 4);
    EXPECT_EQ(info->forecast[1].type, ForecastType::Night);
    EXPECT_EQ(info->forecast[1].windDirection, CompassDirection::West);
    EXPECT_EQ(info->forecast[2].type, ForecastType::TwentyFourHour);
    EXPECT_EQ(info->forecast[2].dayOfWeek, u"Wednesday");
    EXPECT_EQ(info->forecast[2].windDirection, CompassDirection::SouthSouthWest);
}

// A name outside the four relative ones counts as a whole day, and if it is no known weekday
// abbreviation its text is "Unknown". The match respects case: "Today" is a day, "today" is not
// recognised.
TEST(ForecastParserTest, NamesGiveTheKindAndTheWeekday)
{
    const std::pair<const char *, std::pair<int, const char16_t *>> cases[] = {
        {"Today", {ForecastType::Day, u""}},          {"Tonight", {ForecastType::Night, u""}},
        {"Tomorrow", {ForecastType::Day, u""}},       {"Tomorrow Night", {ForecastType::Night, u""}},
        {"Mon", {ForecastType::TwentyFourHour, u"Monday"}}, {"Sun", {ForecastType::TwentyFourHour, u"Sunday"}},
        {"Someday", {ForecastType::TwentyFourHour, u"Unknown"}}, {"today", {ForecastType::TwentyFourHour, u"Unknown"}},
    };
    for (const auto &[name, expected] : cases) {
        const auto info = Parse(Reply(Day(name)));
        ASSERT_EQ(info->forecast.size(), 1u) << name;
        EXPECT_EQ(info->forecast[0].type, expected.first) << name;
        EXPECT_EQ(info->forecast[0].dayOfWeek, expected.second) << name;
    }
}

TEST(ForecastParserTest, ADayWithoutARequiredElementIsLeftOut)
{
    const std::pair<const char *, const char *> removals[] = {
        {"<date>06/01/2024</date>", "date"},
        {"<name>Tonight</name>", "name"},
        {R"(<condition icon="12">Showers</condition>)", "condition"},
        {R"(<winddir direction="NNE"/>)", "winddir"},
        {R"(<windspd kph="20" mph="12"/>)", "windspd"},
        {R"(icon="12")", "condition icon"},
        {R"(direction="NNE")", "winddir direction"},
    };
    // The broken day stands between two whole ones, so the two left must be "Today" and
    // "Wednesday": dropping a day neither ends the parse nor spoils its neighbours.
    for (const auto &[part, what] : removals) {
        std::string broken = Day("Tonight");
        broken.erase(broken.find(part), std::string(part).size());
        const auto info = Parse(Reply(Day("Today") + broken + Day("Wed")));
        ASSERT_EQ(info->forecast.size(), 2u) << what;
        EXPECT_EQ(info->forecast[0].type, ForecastType::Day) << what;
        EXPECT_EQ(info->forecast[1].dayOfWeek, u"Wednesday") << what;
    }
}

TEST(ForecastParserTest, MissingValuesAreZeroForEveryDayAfresh)
{
    // The day before this one has the direction NW and a UV index of 4. Values carried over from
    // it would show here as NorthWest and 4 instead of North and 0.
    std::string partial = Day("Tonight", "XYZ"); // an unknown direction
    // The erased lengths match the literals: 7 characters for the f attribute with its leading
    // space, 12 for the whole uvi element.
    partial.erase(partial.find(R"( f="46")"), 7); // no Fahrenheit low
    partial.erase(partial.find("<uvi>4</uvi>"), 12);
    const auto info = Parse(Reply(Day("Today", "NW") + partial,
                                  R"(<current><temp C="30" f="86"/><condition icon="1">Sunny</condition></current>)"));
    // "C" is not "c": no Celsius temperature.
    EXPECT_EQ(info->currentConditions.temperatureC, 0);
    EXPECT_EQ(info->currentConditions.temperatureF, 86);
    ASSERT_EQ(info->forecast.size(), 2u);
    const ForecastPoint &night = info->forecast[1];
    EXPECT_EQ(night.lowC, 8);
    EXPECT_EQ(night.lowF, 0);
    EXPECT_EQ(night.UVIndex, 0);
    EXPECT_EQ(night.windDirection, CompassDirection::North); // not the day before's NorthWest
}

// Leaving out the current conditions gives zeros. Giving them without a condition, or with a
// condition that lacks its icon, refuses the whole reply, where a faulty day would just be left
// out.
TEST(ForecastParserTest, CurrentConditionsAreOptionalButWholeWhenGiven)
{
    const auto none = Parse(Reply(Day(), ""));
    EXPECT_EQ(none->currentConditions.condition, 0);
    EXPECT_EQ(none->currentConditions.temperatureC, 0);
    EXPECT_EQ(none->forecast.size(), 1u);

    for (const char *current : {"<current><temp c=\"1\"/></current>",
                                "<current><condition>Sunny</condition></current>"})
        EXPECT_THROW(Parse(Reply(Day(), current)), rapidxml::parse_error) << current;
}

// Replies with content fail with rapidxml's parse_error. Empty and null input fails with
// std::runtime_error, which is not a base of parse_error, so a caller has to handle both.
TEST(ForecastParserTest, RepliesThatAreNoForecastAreRefused)
{
    const std::string deep = std::string(5000, '<') + "a";
    std::string nested = "<weather><forecast>";
    for (int i = 0; i < 100; ++i)
        nested += "<x>";
    const std::string cases[] = {
        "<weather><forecast><day>",                 // malformed
        "<forecast></forecast>",                    // no weather element
        "<weather><current/></weather>",            // no forecast element
        nested,                                     // nested past the limit
        deep,
    };
    for (const std::string &reply : cases)
        EXPECT_THROW(Parse(reply), rapidxml::parse_error) << reply.substr(0, 40);
    EXPECT_THROW(Parse(""), std::runtime_error);
    EXPECT_THROW(ForecastParser::Parse(nullptr, nullptr), std::runtime_error);
    // An empty forecast is a forecast.
    EXPECT_EQ(Parse("<weather><forecast/></weather>")->forecast.size(), 0u);
}

} // namespace
