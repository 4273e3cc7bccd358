/*
 * Turns the XML text of a weather reply into a ForecastInfo. Parse checks the text, lets rapidxml
 * build its tree inside the caller's buffer, and then walks the weather element: ParseCurrent
 * fills the current conditions and ParseDay fills one point per day element. The two treat gaps
 * differently: a current element without its condition or icon fails the whole reply, while an
 * incomplete day is only left out. The city and the download time are not set here, so the caller
 * has to add them before the forecast is stored under its city.
 */
#include "services/weather/ForecastParser.h"

#include <rapidxml/rapidxml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/XmlNesting.h"
#include "services/common/LogLine.h"
#include "services/weather/ForecastTypes.h"

namespace Trelin::Services::Weather {
namespace {

using Bstrlib::BString;
using Node = rapidxml::xml_node<char>;

// Takes a function that builds the message, not the message itself, so the text is put together
// only when the level is enabled. A null log is accepted and silences everything. The log is not
// owned and has to outlive this object.
class Logger {
public:
    explicit Logger(Log::IScopedLog *log) : m_log(log) {}

    template <class Make>
    void operator()(int level, Make &&make) const
    {
        if (m_log && m_log->IsEnabled(level))
            LogLine::Write(m_log, level, make());
    }

private:
    Log::IScopedLog *m_log;
};

std::u16string Wide(std::string_view text)
{
    return std::u16string(BString::__UTF8ToBString(text.data(), static_cast<int>(text.size())).view());
}

std::u16string Number(long long value)
{
    return LogLine::Number(value);
}

// The C library's decimal reading: leading digits with a sign, 0 without any.
std::int32_t ToInt(const char *text)
{
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // Where long is wider than int, "3000000000" becomes 2147483647 here; where both have the same
    // size, strtol has already stopped at that limit. Text after the digits is ignored, so "12km"
    // gives 12.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

BString Text(const char *value, std::size_t size)
{
    return BString::__UTF8ToBString(value, static_cast<int>(size));
}

BString ValueOf(const Node &node)
{
    return Text(node.value(), node.value_size());
}

// Null means the attribute is missing. The pointer leads into the parsed buffer, and rapidxml's
// default mode ends each value with a zero, which is why callers may use it as a C string.
const char *Attribute(const Node &node, const char *name)
{
    const rapidxml::xml_attribute<char> *attribute = node.first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// Reads "c" and "f" of a temperature element; a missing one stays as it was.
void ReadTemperature(const Node &node, std::int32_t &celsius, std::int32_t &fahrenheit, const Logger &log)
{
    if (const char *c = Attribute(node, "c"))
        celsius = ToInt(c);
    else
        log(2, [] { return std::u16string(u"No celsius attribute -- this may be normal. If so, change this code."); });
    if (const char *f = Attribute(node, "f"))
        fahrenheit = ToInt(f);
    else
        log(2, [] { return std::u16string(u"No fahrenheit attribute -- this may be normal. If so, change this code."); });
}

struct NameEntry {
    const char *text;
    ForecastType::Value type;
    const char16_t *day;
};

// ParseDay compares the whole name, with case, so "Tomorrow" does not catch "Tomorrow Night", and
// the order of the rows does not matter. A name not listed, such as "Monday" in full, is kept as
// an unknown day.
const NameEntry kNames[] = {
    {"Today", ForecastType::Day, u""},
    {"Tonight", ForecastType::Night, u""},
    {"Tomorrow", ForecastType::Day, u""},
    {"Tomorrow Night", ForecastType::Night, u""},
    {"Mon", ForecastType::TwentyFourHour, u"Monday"},
    {"Tue", ForecastType::TwentyFourHour, u"Tuesday"},
    {"Wed", ForecastType::TwentyFourHour, u"Wednesday"},
    {"Thu", ForecastType::TwentyFourHour, u"Thursday"},
    {"Fri", ForecastType::TwentyFourHour, u"Friday"},
    {"Sat", ForecastType::TwentyFourHour, u"Saturday"},
    {"Sun", ForecastType::TwentyFourHour, u"Sunday"},
};

// A direction's position is the number put in windDirection: "N" is 0, "SW" is 6 and "NNW" is 15.
// The order is not clockwise, and the forecast cache stores these numbers, so moving an entry
// would change the meaning of saved forecasts.
const char *const kDirections[] = {"N",   "E",   "S",   "W",   "NE",  "SE",  "SW",  "NW",
                                   "NNE", "ENE", "ESE", "SSE", "SSW", "WSW", "WNW", "NNW"};

void ParseCurrent(const Node &current, ForecastInfo &info, const Logger &log)
{
    log(0, [] { return std::u16string(u"Parsing current conditions."); });
    CurrentConditions &conditions = info.currentConditions;
    // The temperature is optional; without it both scales keep the values of a new ForecastInfo.
    if (const Node *temp = current.first_node("temp")) {
        ReadTemperature(*temp, conditions.temperatureC, conditions.temperatureF, log);
        log(0, [&] {
            return u"Parsed temp node - " + Number(conditions.temperatureC) + u"C / " +
                   Number(conditions.temperatureF) + u"F";
        });
    } else {
        log(0, [] { return std::u16string(u"No temp node present."); });
    }
    const Node *condition = current.first_node("condition");
    if (!condition) {
        log(3, [] { return std::u16string(u"Could not find condition node."); });
        // The null pointer is the error's position in the text, so a handler must not read through
        // where().
        throw rapidxml::parse_error("Could not find condition node.", nullptr);
    }
    const char *icon = Attribute(*condition, "icon");
    if (!icon) {
        log(3, [] { return std::u16string(u"No icon attribute for condition node."); });
        throw rapidxml::parse_error("No icon attribute for condition node.", nullptr);
    }
    conditions.condition = ToInt(icon);
    conditions.conditionString = ValueOf(*condition);
    log(0, [&] {
        return u"Parsed condition " + Number(conditions.condition) + u" - " +
               std::u16string(conditions.conditionString.view());
    });
    log(0, [] { return std::u16string(u"Done parsing current conditions, adding forecast point to forecast."); });
}

// False when the day lacks a required element and is left out.
bool ParseDay(const Node &day, ForecastPoint &point, const Logger &log)
{
    log(0, [] { return std::u16string(u"Parsing new day."); });
    // Parse passes the same point for each day, so it is cleared first; otherwise a day without a
    // "low" element would show the low of the day before.
    point = ForecastPoint();

    const Node *date = day.first_node("date");
    if (!date) {
        log(3, [] { return std::u16string(u"Could not find date node."); });
        return false;
    }
    point.date = ValueOf(*date);
    log(0, [&] { return u"Parsed date: " + std::u16string(point.date.view()); });

    const Node *name = day.first_node("name");
    if (!name) {
        log(3, [] { return std::u16string(u"Could not find name node."); });
        return false;
    }
    const std::string nameText(name->value(), name->value_size());
    // These values stand when no table entry matches; an unknown name does not drop the day.
    point.type = ForecastType::TwentyFourHour;
    point.dayOfWeek = BString(u"Unknown");
    for (const NameEntry &entry : kNames) {
        if (nameText == entry.text) {
            point.type = entry.type;
            point.dayOfWeek = BString(entry.day);
            break;
        }
    }
    log(0, [&] { return u"Parsed name node: " + Number(point.type); });

    const Node *condition = day.first_node("condition");
    if (!condition) {
        log(3, [] { return std::u16string(u"Could not find condition node."); });
        return false;
    }
    const char *icon = Attribute(*condition, "icon");
    if (!icon) {
        log(3, [] { return std::u16string(u"No icon attribute for condition node."); });
        return false;
    }
    point.condition = ToInt(icon);
    point.conditionString = ValueOf(*condition);
    log(0, [&] {
        return u"Parsed condition " + Number(point.condition) + u" - " + std::u16string(point.conditionString.view());
    });

    // Low and high may each be missing without dropping the day, unlike the date, name, condition
    // and wind elements, whose absence returns false.
    if (const Node *low = day.first_node("low")) {
        ReadTemperature(*low, point.lowC, point.lowF, log);
        log(0, [&] { return u"Parsed low node - " + Number(point.lowC) + u"C / " + Number(point.lowF) + u"F"; });
    } else {
        log(0, [] { return std::u16string(u"No low node present."); });
    }
    if (const Node *high = day.first_node("high")) {
        ReadTemperature(*high, point.highC, point.highF, log);
        log(0, [&] { return u"Parsed high node - " + Number(point.highC) + u"C / " + Number(point.highF) + u"F"; });
    } else {
        log(0, [] { return std::u16string(u"No high node present."); });
    }

    const Node *winddir = day.first_node("winddir");
    if (!winddir) {
        log(3, [] { return std::u16string(u"Could not find winddir node."); });
        return false;
    }
    const char *direction = Attribute(*winddir, "direction");
    if (!direction) {
        log(3, [] { return std::u16string(u"No direction attribute for winddir node."); });
        return false;
    }
    bool known = false;
    for (std::size_t i = 0; i < std::size(kDirections); ++i) {
        if (std::strcmp(direction, kDirections[i]) == 0) {
            point.windDirection = static_cast<std::int32_t>(i);
            known = true;
            break;
        }
    }
    // An unlisted direction is only logged: the day stays, with the windDirection of a new point.
    if (!known)
        log(3, [&] { return u"Unknown wind direction: " + Wide(direction); });
    log(0, [&] { return u"Parsed wind direction: " + Wide(direction) + u" - " + Number(point.windDirection); });

    const Node *windspd = day.first_node("windspd");
    if (!windspd) {
        log(0, [] { return std::u16string(u"Could not find windspd node."); });
        return false;
    }
    // The windspd element is required, but either of its speeds may be missing and then keeps its
    // default.
    if (const char *kph = Attribute(*windspd, "kph"))
        point.windSpeedKPH = ToInt(kph);
    else
        log(2, [] { return std::u16string(u"No kph attribute -- this may be normal. If so, change this code."); });
    if (const char *mph = Attribute(*windspd, "mph"))
        point.windSpeedMPH = ToInt(mph);
    else
        log(2, [] { return std::u16string(u"No mph attribute -- this may be normal. If so, change this code."); });
    log(0, [&] {
        return u"Parsed wind speed: " + Number(point.windSpeedKPH) + u"KPH / " + Number(point.windSpeedMPH) + u"MPH";
    });

    if (const Node *uvi = day.first_node("uvi")) {
        const std::string value(uvi->value(), uvi->value_size());
        // A value that does not start with a number, such as "Low", reads as 0.
        point.UVIndex = ToInt(value.c_str());
        log(0, [&] { return u"Parsed UV Index: " + Number(point.UVIndex); });
    } else {
        log(0, [] { return std::u16string(u"No uvi node present."); });
    }
    log(0, [] { return std::u16string(u"Finished parsing day."); });
    return true;
}

} // namespace

boost::intrusive_ptr<ForecastInfo> ForecastParser::Parse(char *text, Log::IScopedLog *log)
{
    const Logger logger(log);
    logger(0, [] { return std::u16string(u"Parsing XML"); });
    // Null or empty text is reported as runtime_error, while malformed XML and missing elements
    // raise rapidxml::parse_error, so a caller has to expect both.
    if (!text || !*text)
        throw std::runtime_error("Invalid parameters passed.");
    // Has to come before parsing: rapidxml calls itself for each nested element, so the reply's
    // depth would otherwise decide how much stack is used.
    if (!lodrin::XmlNestsWithin(text, kMaxNesting))
        throw rapidxml::parse_error("Reply nests too deeply.", text);

    rapidxml::xml_document<char> document;
    // Parsing writes into text, so the buffer cannot be parsed a second time, and it has to stay
    // in place while nodes are in use. The strings in the result are converted copies and do not
    // depend on it.
    document.parse<rapidxml::parse_default>(text);
    const Node *weather = document.first_node("weather");
    if (!weather)
        throw rapidxml::parse_error("Could not find weather node.", nullptr);

    boost::intrusive_ptr<ForecastInfo> info(new ForecastInfo());
    // A reply without a current element is accepted and leaves the conditions at their defaults;
    // the forecast element is required.
    if (const Node *current = weather->first_node("current"))
        ParseCurrent(*current, *info, logger);
    const Node *forecast = weather->first_node("forecast");
    if (!forecast)
        throw rapidxml::parse_error("Could not find forecast node.", nullptr);
    ForecastPoint point;
    // Elements with other names between the days are skipped. If no day is complete, the result is
    // a forecast with an empty list, not an error.
    for (const Node *day = forecast->first_node("day"); day; day = day->next_sibling("day")) {
        if (ParseDay(*day, point, logger))
            info->forecast.push_back(point);
    }
    return info;
}

} // namespace Trelin::Services::Weather
