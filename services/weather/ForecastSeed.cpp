/*
 * Loads the bundled forecast and turns it into a ForecastInfo that carries its city's id and the
 * present time. Read fetches the bytes and hands them to Parse, which makes two passes over
 * separate copies: the forecast parser fills the model, then a second parse takes only the root's
 * cityId. Failures come back as null with a reason in error. Read clears error first, so a file
 * that cannot be opened leaves it empty; Parse itself writes error only when it fails.
 */
#include "services/weather/ForecastSeed.h"

#include <rapidxml/rapidxml.hpp>

#include <exception>
#include <vector>

#include "platform/fs/File.h"
#include "services/weather/ForecastParser.h"

namespace Trelin::Services::Weather {
namespace {

// A city id: 1 to 9 decimal digits, nothing else.
bool ParseCityId(const char *text, std::size_t size, std::int64_t &id)
{
    // Nine digits give at most 999999999, so the sum below cannot overflow.
    if (size == 0 || size > 9)
        return false;
    id = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // "194" builds up as 1, 19, 194.
        id = id * 10 + (text[i] - '0');
    }
    // Zero is refused, so "000" fails although it is all digits, while "007" gives 7.
    return id > 0;
}

} // namespace

boost::intrusive_ptr<ForecastInfo> ForecastSeed::Parse(std::string_view text, std::string &error, Log::IScopedLog *log)
{
    if (text.size() > kMaxBytes) {
        error = "the bundled forecast is larger than " + std::to_string(kMaxBytes) + " bytes";
        return nullptr;
    }
    // Both parsers work in place on a terminated copy; the forecast parser
    // refuses deep nesting first, so the second parse meets a checked document.
    std::vector<char> forecastText(text.begin(), text.end());
    forecastText.push_back('\0');
    boost::intrusive_ptr<ForecastInfo> info;
    try {
        info = ForecastParser::Parse(forecastText.data(), log);
    } catch (const std::exception &e) {
        error = std::string("the bundled forecast is not a forecast: ") + e.what();
        return nullptr;
    }
    // A fresh copy, because the forecast parser has changed the first one in place. It must
    // outlive the document, whose nodes point into it.
    std::vector<char> rootText(text.begin(), text.end());
    rootText.push_back('\0');
    std::int64_t id = 0;
    try {
        rapidxml::xml_document<char> document;
        // Non-destructive parsing writes no terminators into the text, so the attribute's value
        // has to be read together with its value_size().
        document.parse<rapidxml::parse_non_destructive>(rootText.data());
        const rapidxml::xml_node<char> *root = document.first_node("weather");
        const rapidxml::xml_attribute<char> *city = root ? root->first_attribute("cityId") : nullptr;
        if (!city || !ParseCityId(city->value(), city->value_size(), id)) {
            error = "the bundled forecast names no city (a cityId of 1 to 9 digits on its root)";
            return nullptr;
        }
    } catch (const std::exception &e) {
        error = std::string("the bundled forecast is not a forecast: ") + e.what();
        return nullptr;
    }
    info->city.id = id;
    info->lastUpdate = Time::GetNow();
    return info;
}

boost::intrusive_ptr<ForecastInfo> ForecastSeed::Read(std::string &error, Log::IScopedLog *log)
{
    error.clear();
    platform::fs::File file;
    if (!file.Open(kPath, platform::fs::File::Mode::Read))
        return nullptr;
    if (file.Size() < 0 || std::size_t(file.Size()) > kMaxBytes) {
        error = "the bundled forecast is larger than " + std::to_string(kMaxBytes) + " bytes";
        return nullptr;
    }
    std::string bytes(std::size_t(file.Size()), '\0');
    std::size_t done = 0;
    // A read may give fewer bytes than asked for, so the next one continues at done. If reading
    // stops early, Parse gets just the bytes that arrived.
    while (done < bytes.size()) {
        const int got = file.Read(bytes.data() + done, int(bytes.size() - done));
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return Parse(bytes, error, log);
}

} // namespace Trelin::Services::Weather
