#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock/LocalTime.h"
#include "platform/fs/CePath.h"
#include "services/weather/ForecastCache.h"
#include "tests/support/NetTestProgram.h"

namespace {

using namespace Trelin::Services::Weather;
using Trelin::Services::Time;
using Trelin::Services::CitiesDatabase::City;

City MakeCity(std::int64_t id)
{
    City city;
    city.id = id;
    city.cityName = Bstrlib::BString(u"Somewhere");
    city.accuweatherCode = Bstrlib::BString(u"XX0001");
    return city;
}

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
    ForecastCacheTest() { testsupport::NetTestProgram::Ui(); }
    ~ForecastCacheTest() override { platform::clock::SetFakeLocalTime(std::nullopt); }
};

TEST_F(ForecastCacheTest, AStoredForecastComesBackInOrderWithoutDates)
{
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    const Time when = Time::GetNow();
    cache->Store(MakeForecast(9001, 7, when));
    cache->Store(MakeForecast(9001, 5, when)); // replaces, never adds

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
    const auto expected = MakeForecast(9001, 5, when);
    for (std::size_t i = 0; i < 5; ++i) {
        const ForecastPoint &got = back->forecast[i];
        const ForecastPoint &want = expected->forecast[i];
        EXPECT_EQ(got.date, u"");
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.condition, want.condition);
        EXPECT_EQ(got.highF, want.highF);
        EXPECT_EQ(got.lowC, want.lowC);
        EXPECT_EQ(got.windDirection, want.windDirection);
        EXPECT_EQ(got.UVIndex, want.UVIndex);
        EXPECT_EQ(got.dayOfWeek, u"Friday");
    }
    EXPECT_GT(cache->GetDownloadTime(asked), 0);

    cache->DeleteForecast(9001);
    EXPECT_FALSE(cache->GetForecast(asked));
    EXPECT_EQ(cache->GetDownloadTime(asked), 0);
}

TEST_F(ForecastCacheTest, AForecastWithoutItsTimeCountsAsNotCached)
{
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    cache->Store(MakeForecast(9002, 1, Time()));
    EXPECT_TRUE(cache->GetForecast(MakeCity(9002)));
    EXPECT_EQ(cache->GetDownloadTime(MakeCity(9002)), 0);
}

TEST_F(ForecastCacheTest, EntriesFiveDaysOldGoWhenTheCacheOpens)
{
    platform::clock::SetFakeLocalTime(At(10, 12, 0).Get());
    {
        boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
        cache->Store(MakeForecast(9003, 2, At(5, 12, 0)));  // exactly five days
        cache->Store(MakeForecast(9004, 2, At(5, 12, 1)));  // a minute less
        cache->Store(MakeForecast(9005, 2, At(1, 0, 0)));   // long ago
    }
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
    std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
    boost::intrusive_ptr<ForecastCache> cache(new ForecastCache(nullptr));
    EXPECT_EQ(cache->GetDownloadTime(MakeCity(9001)), 0);
    cache->Store(MakeForecast(9006, 3, Time::GetNow()));
    EXPECT_EQ(cache->GetForecast(MakeCity(9006))->forecast.size(), 3u);
}

} // namespace
