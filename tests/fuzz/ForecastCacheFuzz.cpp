// The forecast cache is a file on the device that outlives versions and can be
// replaced: whatever tables and rows it holds, opening it keeps or remakes it,
// each city's forecast comes back (or none does), and a forecast stored into it
// comes back as it was stored.
#include "services/common/Time.h"
#include "services/weather/ForecastCache.h"
#include "services/weather/sqlite3x/database_error.h"
#include "tests/fuzz/TableInput.h"
#include "tests/fuzz/FuzzDevice.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Trelin::Services::Weather;
using Trelin::Services::Time;
using City = Trelin::Services::CitiesDatabase::City;

// Each entry holds a table's name, its CREATE statement and its column names. The names repeat the
// statement's columns in the same order, so a column added to one has to be added to the other.
// forecastPoints has no primary key, so many rows may share one cityId, whereas forecasts holds
// one row per city.
const std::vector<fuzztables::Table> &Tables()
{
    static const std::vector<fuzztables::Table> tables = {
        {u"forecasts",
         u"CREATE TABLE forecasts(cityId INTEGER PRIMARY KEY, downloadTime INTEGER NOT NULL, currentConditionIcon "
         u"INTEGER, currentCondition INTEGER, currentTemperatureC INTEGER, currentTemperatureF INTEGER)",
         {u"cityId", u"downloadTime", u"currentConditionIcon", u"currentCondition", u"currentTemperatureC",
          u"currentTemperatureF"}},
        {u"forecastPoints",
         u"CREATE TABLE forecastPoints(cityId INTEGER NOT NULL, type INTEGER NOT NULL, dayOfWeek TEXT, conditionIcon "
         u"INTEGER NOT NULL, condition TEXT, highC INTEGER, highF INTEGER, lowC INTEGER, lowF INTEGER, windDirection "
         u"INTEGER, windSpeedKPH INTEGER, windSpeedMPH INTEGER, UVIndex INTEGER, sortOrder INTEGER)",
         {u"cityId", u"type", u"dayOfWeek", u"conditionIcon", u"condition", u"highC", u"highF", u"lowC", u"lowF",
          u"windDirection", u"windSpeedKPH", u"windSpeedMPH", u"UVIndex", u"sortOrder"}},
    };
    return tables;
}

// Serves twice: as the row limit handed to Build, and as the most points a forecast read back may
// have.
constexpr int kMaxRows = 64;

// Only the id is set; the other fields keep City's defaults.
City CityOf(std::int64_t id)
{
    City city;
    city.id = id;
    return city;
}

// The three points differ by position, so a lost, repeated or reordered row shows up: type runs 1,
// 2, 3, condition 10, 11, 12, highC 0, 1, 2, lowF 0, -1, -2 and UVIndex 0, 2, 4.
boost::intrusive_ptr<ForecastInfo> Sample(std::int64_t id)
{
    boost::intrusive_ptr<ForecastInfo> info(new ForecastInfo());
    info->city = CityOf(id);
    info->lastUpdate = Time::GetNow();
    info->currentConditions.condition = 7;
    info->currentConditions.temperatureC = -3;
    for (int i = 0; i < 3; ++i) {
        ForecastPoint point;
        point.type = 1 + i % 3;
        point.dayOfWeek = Bstrlib::BString(u"Mon");
        point.condition = 10 + i;
        point.conditionString = Bstrlib::BString(u"Snow");
        point.highC = i;
        point.lowF = -i;
        point.UVIndex = 2 * i;
        info->forecast.push_back(point);
    }
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string folder = fuzzdevice::Root("forecast_cache") + "/Application Data/Qxv/databases";
    std::filesystem::create_directories(folder);
    // The folder is fixed for the whole process, so the last input's database is removed before
    // Build makes the next. A missing file is no error here.
    std::filesystem::remove(folder + "/forecast_cache.db");

    fuzztables::Input input(data, size);
    const auto now = static_cast<std::int64_t>(Time::GetNow().ToFileTime());
    if (!fuzztables::Build(ForecastCache::kPath, Tables(), input, now, kMaxRows))
        return 0;

    // Opened outside the try below: an exception while opening ends the run as a finding.
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    // Each id has its own try, so damage met for one city does not skip the rest. City 1 is read
    // here before the store below replaces its forecast.
    for (std::int64_t id : {0, 1, 2, 7, -1}) {
        try {
            cache->GetDownloadTime(CityOf(id));
            const auto info = cache->GetForecast(CityOf(id));
            // A null forecast is accepted.
            if (info && (info->city.id != id || info->forecast.size() > kMaxRows))
                std::abort();
        } catch (const sqlite3x::database_error &) {
            // A file SQLite finds damaged: the caller shows no forecast.
        }
    }

    // What is stored comes back, whatever the file held before.
    const auto stored = Sample(1);
    // No try here either: storing and reading back must succeed even when the reads above threw.
    cache->Store(stored);
    const auto read = cache->GetForecast(CityOf(1));
    // Equal sizes are established first, since the loop below indexes both lists with one counter.
    if (!read || read->forecast.size() != stored->forecast.size() ||
        read->currentConditions.condition != stored->currentConditions.condition ||
        read->currentConditions.temperatureC != stored->currentConditions.temperatureC)
        std::abort();
    // Points are compared position by position, so their order must survive too. The fields
    // compared are those Sample sets.
    for (std::size_t i = 0; i < read->forecast.size(); ++i) {
        const ForecastPoint &a = read->forecast[i];
        const ForecastPoint &b = stored->forecast[i];
        if (a.type != b.type || a.condition != b.condition || a.highC != b.highC || a.lowF != b.lowF ||
            a.UVIndex != b.UVIndex || a.dayOfWeek != b.dayOfWeek || a.conditionString != b.conditionString)
            std::abort();
    }
    return 0;
}
