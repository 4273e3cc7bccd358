/*
 * Checks the stored forecast cache and the reader of the bundled forecast. The cache tests store
 * made-up forecasts by city id and read them back through the same ForecastCache or a second one
 * opened on the same path, comparing fields, order and age. They share one database file at
 * ForecastCache::kPath and a process-wide fake clock, so a test uses ids of its own or removes the
 * file first, and sets the clock before it opens the cache whose ages it checks. The last test
 * needs no cache: it hands texts to ForecastSeed::Parse and checks the city id or the start of the
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock/LocalTime.h"
#include "platform/fs/CePath.h"
#include "platform/sql/Sqlite16.h"
#include "services/weather/ForecastCache.h"
#include "services/weather/ForecastSeed.h"
#include "tests/support/NetTestProgram.h"

namespace {

using namespace Trelin::Services::Weather;
using Trelin::Services::Time;
using Trelin::Services::CitiesDatabase::City;

// The id alone tells these cities apart, as name and code are the same for each, so a test that
// finds one city's forecast and misses another's can only have gone by the id.
City MakeCity(std::int64_t id)
{
    City city;
    city.id = id;
    city.cityName = Bstrlib::BString(u"Somewhere");
    city.accuweatherCode = Bstrlib::BString(u"XX0001");
    return city;
}

// Point values derive from the index, so a lost, swapped or misordered row shows as a wrong
// number. Point 2, for example, has type 3, condition 14, highs 12 and 52, lows 2 and 34, wind 10
// and 6, and UV index 2. The Fahrenheit numbers rise by one like the Celsius ones and are no
// conversions of them, so reading one column for the other is noticed.
boost::intrusive_ptr<ForecastInfo> MakeForecast(std::int64_t id, int points, const Time &when)
{
    boost::intrusive_ptr<ForecastInfo> info(new ForecastInfo());
    info->city = MakeCity(id);
    info->lastUpdate = when;
    info->currentConditions.condition = 7;
    info->currentConditions.conditionString = Bstrlib::BString(u"Cloudy");
    info->currentConditions.temperatureC = -3;
    info->currentConditions.temperatureF = 27;
    for (int i = 0; i < points; ++i) {
        ForecastPoint point;
        point.date = Bstrlib::BString(u"06/01/2024");
        // The types cycle from 1 to 3: five points get 1, 2, 3, 1, 2.
        point.type = 1 + i % 3;
        point.dayOfWeek = Bstrlib::BString(u"Friday");
        point.condition = 12 + i;
        point.conditionString = Bstrlib::BString(u"Showers");
        point.highC = 10 + i;
        point.highF = 50 + i;
        point.lowC = i;
        point.lowF = 32 + i;
        point.windDirection = i % 16;
        point.windSpeedKPH = 5 * i;
        point.windSpeedMPH = 3 * i;
        point.UVIndex = i;
        info->forecast.push_back(point);
    }
    return info;
}

// Year and month are fixed, so the distance between two results can be read off the arguments:
// At(10, 12, 0) is exactly five days after At(5, 12, 0).
Time At(std::uint16_t day, std::uint16_t hour, std::uint16_t minute)
{
    platform::clock::SystemTime time;
    time.year = 2024;
    time.month = 6;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    return Time(time);
}

class ForecastCacheTest : public ::testing::Test {
protected:
    // The result is dropped: the call is made for its effect, before a test body opens a cache.
    ForecastCacheTest() { testsupport::NetTestProgram::Ui(); }
    // The fake time belongs to the process, not to the fixture. Clearing it here also covers a
    // test that a failed ASSERT ended early, since the destructor runs all the same.
    ~ForecastCacheTest() override { platform::clock::SetFakeLocalTime(std::nullopt); }
};

TEST_F(ForecastCacheTest, AStoredForecastComesBackInOrderWithoutDates)
{
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    const Time when = Time::GetNow();
    // The first store has more points than the second. Had the second one merged with it or left
    // old rows behind, the size check below would see 7 or 12 points instead of 5.
    cache->Store(MakeForecast(9001, 7, when));
    cache->Store(MakeForecast(9001, 5, when)); // replaces, never adds

    // The lookup goes by id, and the forecast returned carries the city as the caller passed it:
    // "As Asked" comes back, not the stored "Somewhere".
    City asked = MakeCity(9001);
    asked.cityName = Bstrlib::BString(u"As Asked");
    const auto back = cache->GetForecast(asked);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->city.cityName, u"As Asked");
    EXPECT_EQ(back->lastUpdate, when);
    EXPECT_EQ(back->currentConditions.condition, 7);
    EXPECT_EQ(back->currentConditions.conditionString, u"Cloudy");
    EXPECT_EQ(back->currentConditions.temperatureC, -3);
    ASSERT_EQ(back->forecast.size(), 5u);
    // Built with the arguments of the second store, so each point can be compared with the one of
    // the same index, which checks the order as well as the values.
    const auto expected = MakeForecast(9001, 5, when);
    for (std::size_t i = 0; i < 5; ++i) {
        const ForecastPoint &got = back->forecast[i];
        const ForecastPoint &want = expected->forecast[i];
        // The date is the one text that is not kept: "06/01/2024" went in and an empty string
        // comes back.
        EXPECT_EQ(got.date, u"");
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.condition, want.condition);
        EXPECT_EQ(got.highF, want.highF);
        EXPECT_EQ(got.lowC, want.lowC);
        EXPECT_EQ(got.windDirection, want.windDirection);
        EXPECT_EQ(got.UVIndex, want.UVIndex);
        EXPECT_EQ(got.dayOfWeek, u"Friday");
    }
    // Zero stands for "nothing cached", so a stored entry with a valid time must answer more than
    // that, and the deleted one must answer zero again.
    EXPECT_GT(cache->GetDownloadTime(asked), 0);

    cache->DeleteForecast(9001);
    EXPECT_FALSE(cache->GetForecast(asked));
    EXPECT_EQ(cache->GetDownloadTime(asked), 0);
}

TEST_F(ForecastCacheTest, AForecastWithoutItsTimeCountsAsNotCached)
{
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    // A default Time is no valid time. The forecast itself stays readable, but its download time
    // reads as 0, just as for a city that has no entry.
    cache->Store(MakeForecast(9002, 1, Time()));
    EXPECT_TRUE(cache->GetForecast(MakeCity(9002)));
    EXPECT_EQ(cache->GetDownloadTime(MakeCity(9002)), 0);
}

// The age limit is inclusive. With the clock at noon on the 10th, 9003 is exactly 5 days old and
// goes, 9004 is 4 days, 23 hours and 59 minutes old and stays, and 9005 is 9 days and 12 hours old
// and goes.
TEST_F(ForecastCacheTest, EntriesFiveDaysOldGoWhenTheCacheOpens)
{
    platform::clock::SetFakeLocalTime(At(10, 12, 0).Get());
    {
        boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
        cache->Store(MakeForecast(9003, 2, At(5, 12, 0)));  // exactly five days
        cache->Store(MakeForecast(9004, 2, At(5, 12, 1)));  // a minute less
        cache->Store(MakeForecast(9005, 2, At(1, 0, 0)));   // long ago
    }
    // The first cache was released with its block, so what is missing here was dropped by this
    // second opening, which compares the ages with the fake clock.
    boost::intrusive_ptr<ForecastCache> reopened(new ForecastCache(nullptr));
    EXPECT_FALSE(reopened->GetForecast(MakeCity(9003)));
    EXPECT_TRUE(reopened->GetForecast(MakeCity(9004)));
    EXPECT_FALSE(reopened->GetForecast(MakeCity(9005)));
}

TEST_F(ForecastCacheTest, AFileThatIsNoDatabaseIsReplacedByAnEmptyCache)
{
    const std::string path = platform::fs::HostPath(ForecastCache::kPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    // The temporary stream is flushed and closed at the end of this statement, so the whole 8192
    // bytes are on disk before the cache opens them.
    std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    // Reading must answer "nothing cached" rather than throw, and the store after it shows that
    // the replacement can be written to as well.
    EXPECT_EQ(cache->GetDownloadTime(MakeCity(9001)), 0);
    cache->Store(MakeForecast(9006, 3, Time::GetNow()));
    EXPECT_EQ(cache->GetForecast(MakeCity(9006))->forecast.size(), 3u);
}

// A cache file made by another layout (fewer columns, or more) is remade: reads
// answer and stores keep what they store, instead of every read failing.
TEST_F(ForecastCacheTest, ACacheOfAnotherLayoutIsMadeAfresh)
{
    namespace sql = platform::sql;
    // A recent download time keeps age out of the test, so what happens to the old file is due to
    // its layout.
    const std::int64_t now = static_cast<std::int64_t>(Time::GetNow().ToFileTime());
    // The three statements of a case run in the order forecasts, points, row, since the insert
    // needs its table. The row alone has a parameter, ?1, for the download time.
    struct Case {
        const char *what;
        const char16_t *forecasts;
        const char16_t *points;
        const char16_t *row;
    } const cases[] = {
        {"current conditions without their columns", u"CREATE TABLE forecasts(cityId INTEGER PRIMARY KEY, downloadTime)",
         u"CREATE TABLE forecastPoints(cityId, type, dayOfWeek, conditionIcon, condition, highC, highF, lowC, lowF, "
         u"windDirection, windSpeedKPH, windSpeedMPH, UVIndex, sortOrder)",
         u"INSERT INTO forecasts VALUES(9007, ?1)"},
        {"points without their columns",
         u"CREATE TABLE forecasts(cityId INTEGER PRIMARY KEY, downloadTime, currentConditionIcon, currentCondition, "
         u"currentTemperatureC, currentTemperatureF)",
         u"CREATE TABLE forecastPoints(cityId, type, dayOfWeek)", u"INSERT INTO forecasts VALUES(9007, ?1, 1, 2, 3, 4)"},
        {"a column more",
         u"CREATE TABLE forecasts(cityId INTEGER PRIMARY KEY, downloadTime, currentConditionIcon, currentCondition, "
         u"currentTemperatureC, currentTemperatureF, humidity)",
         u"CREATE TABLE forecastPoints(cityId, type, dayOfWeek, conditionIcon, condition, highC, highF, lowC, lowF, "
         u"windDirection, windSpeedKPH, windSpeedMPH, UVIndex, sortOrder)",
         u"INSERT INTO forecasts VALUES(9007, ?1, 1, 2, 3, 4, 5)"},
    };
    const std::string path = platform::fs::HostPath(ForecastCache::kPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the CREATE TABLE statements would meet the tables of the case before and
        // fail.
        std::filesystem::remove(path);
        sql::Database *db = nullptr;
        ASSERT_EQ(sql::Open16(ForecastCache::kPath, &db), sql::SQLITE_OK);
        for (const char16_t *text : {c.forecasts, c.points, c.row}) {
            sql::Statement *statement = nullptr;
            ASSERT_EQ(sql::Prepare16(db, text, -1, &statement), sql::SQLITE_OK);
            // Bound for all three texts to keep the loop simple. The two CREATE statements have no
            // parameter, so SQLite refuses the bind there, which changes nothing and is why the
            // result is not checked.
            sql::BindInt64(statement, 1, now);
            EXPECT_EQ(sql::Step(statement), sql::SQLITE_DONE);
            sql::Finalize(statement);
        }
        // Closed before the cache opens the same path, so the cache does not share the file with
        // this connection.
        sql::Close(db);

        boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
        // What the old row 9007 answers is left open; the read just must not throw.
        EXPECT_NO_THROW(cache->GetForecast(MakeCity(9007)));
        EXPECT_NO_THROW(cache->Store(MakeForecast(9008, 3, Time::GetNow())));
        const auto back = cache->GetForecast(MakeCity(9008));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentConditions.temperatureF, 27);
        ASSERT_EQ(back->forecast.size(), 3u);
        // The last point's UV index equals its own index in MakeForecast, so this checks the order
        // of the rows along with one of the later columns.
        EXPECT_EQ(back->forecast[2].UVIndex, 2);
    }
    // The next test to open a cache then makes its own file instead of taking over this one.
    std::filesystem::remove(path);
}

// The bundled device's one kept forecast (Lisboa's, written by tools/make-cities).
constexpr std::int64_t kSeedCity = 144;

TEST_F(ForecastCacheTest, ANewCacheStartsWithTheBundledForecastAsJustDownloaded)
{
    const std::string path = platform::fs::HostPath(ForecastCache::kPath);
    std::filesystem::remove(path);
    // Set before the cache is made, because the bundled forecast gets the time of that moment as
    // its download time.
    platform::clock::SetFakeLocalTime(At(20, 9, 30).Get());
    {
        boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
        const auto kept = cache->GetForecast(MakeCity(kSeedCity));
        ASSERT_TRUE(kept) << "the bundled forecast is in a new cache";
        EXPECT_EQ(kept->lastUpdate.ToFileTime(), At(20, 9, 30).ToFileTime())
            << "kept as if just downloaded, so it lasts its five days";
        EXPECT_EQ(kept->currentConditions.conditionString, u"Mostly Sunny");
        ASSERT_EQ(kept->forecast.size(), 7u);
        EXPECT_EQ(kept->forecast[0].highC, 22);
        cache->DeleteForecast(kSeedCity);
    }
    // Only a cache made new takes it in: one the user emptied stays empty.
    {
        boost::intrusive_ptr<ForecastCache> reopened(new ForecastCache(nullptr));
        EXPECT_FALSE(reopened->GetForecast(MakeCity(kSeedCity)));
    }
    // The program's other tests meet a device whose cache is still to be made.
    std::filesystem::remove(path);
}

TEST(ForecastSeedTest, RefusesWhatIsNoForecastOfACity)
{
    // One day without low, high or UV index, which are not required, so an accepted text gives
    // exactly one forecast point.
    const std::string days = "<forecast><day><date>1</date><name>Today</name><condition icon=\"1\">Sunny</condition>"
                             "<winddir direction=\"N\"/><windspd kph=\"5\" mph=\"3\"/></day></forecast>";
    // The ids show the accepted range: nine digits pass, while ten digits, zero, a minus sign and
    // a trailing letter are refused. The oversized text is well formed but padded with kMaxBytes
    // spaces, so its size alone gets it refused.
    struct Case {
        std::string text;
        std::int64_t city; // 0: refused
        // The start of the message, so detail that the XML parser adds after it does not have to
        // be repeated here.
        const char *error;
    } const cases[] = {
        {"<weather cityId=\"7\">" + days + "</weather>", 7, ""},
        {"<weather cityId=\"123456789\">" + days + "</weather>", 123456789, ""},
        {"<weather>" + days + "</weather>", 0, "the bundled forecast names no city"},
        {"<weather cityId=\"0\">" + days + "</weather>", 0, "the bundled forecast names no city"},
        {"<weather cityId=\"-3\">" + days + "</weather>", 0, "the bundled forecast names no city"},
        {"<weather cityId=\"12a\">" + days + "</weather>", 0, "the bundled forecast names no city"},
        {"<weather cityId=\"1234567890\">" + days + "</weather>", 0, "the bundled forecast names no city"},
        {"<weather cityId=\"7\"></weather>", 0, "the bundled forecast is not a forecast: Could not find forecast node."},
        {"<weather cityId=\"7\">" + days, 0, "the bundled forecast is not a forecast"},
        {"", 0, "the bundled forecast is not a forecast: Invalid parameters passed."},
        {"<weather cityId=\"7\">" + days + std::string(ForecastSeed::kMaxBytes, ' ') + "</weather>", 0,
         "the bundled forecast is larger than 65536 bytes"},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto info = ForecastSeed::Parse(c.text, error, nullptr);
        // Cut to 40 characters because one case is more than 65536 bytes long.
        SCOPED_TRACE(c.text.substr(0, 40));
        if (c.city) {
            ASSERT_TRUE(info) << error;
            EXPECT_EQ(info->city.id, c.city);
            EXPECT_EQ(info->forecast.size(), 1u);
        } else {
            EXPECT_FALSE(info);
            // Searching backwards from position 0 can match at the very start and nowhere else,
            // which makes this a prefix test.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

} // namespace
