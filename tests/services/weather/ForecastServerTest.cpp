/*
 * Runs the weather service against the real forecast server program instead of a canned reply, to
 * check that the two agree on address and XML. The server process starts on a loopback port, the
 * port goes into the address template in the store, and the service made after that downloads one
 * city's forecast through the UI dispatcher.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/LogManager.h"
#include "platform/fs/DeviceRoot.h"
#include "services/weather/AccuWeather.h"
#include "services/weather/ForecastTypes.h"
#include "tests/support/ForecastServerProcess.h"
#include "tests/support/NetTestProgram.h"

namespace {

using Bstrlib::BString;
using namespace Trelin::Services;
using namespace Trelin::Services::Weather;

// trelin-forecast-server on a free loopback port, stopped with the test.
struct ForecastServerProcess : testsupport::ForecastServerProcess {
    ForecastServerProcess()
        : testsupport::ForecastServerProcess(TRELIN_FORECAST_SERVER,
                                             platform::fs::DeviceRoot() + "/Windows/qxv/forecast-server/climate.txt")
    {
    }
};

TEST(ForecastServerTest, TheServiceReadsWhatTheForecastServerAnswers)
{
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    ForecastServerProcess server;
    ASSERT_GT(server.Port(), 0);
    boost::intrusive_ptr<Store> store(new Store());
    const std::string port = std::to_string(server.Port());
    // Stored before the service is made, since making a service is when the address template is
    // read. %ls marks the place of the city's code; the port's digits can be widened one by one
    // because they are ASCII.
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"),
                          BString(u"http://127.0.0.1:" + std::u16string(port.begin(), port.end()) +
                                  u"/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=Kx7mQv4P&version=1&device=lodrin"));
    AccuWeather service(testsupport::NetTestProgram::Logs().CreateLog(BString(u"Weather")), store);
    CitiesDatabase::City aquila = service.GetCityFromCode(BString(u"IT0022"));
    ASSERT_EQ(aquila.cityName, u"L'Aquila");
    // BeginGetForecast is not forced below, so a forecast left in the cache would answer it and
    // the server would not be asked.
    service.ClearCache(aquila);

    bool called = false, failed = true;
    service.BeginGetForecast(aquila, false, [&](bool result, const CitiesDatabase::City &) {
        called = true;
        failed = result;
    });
    ASSERT_TRUE(ui.RunUntil([&] { return called; }));
    EXPECT_FALSE(failed);
    const auto forecast = service.GetForecast(aquila);
    ASSERT_TRUE(forecast);
    ASSERT_EQ(forecast->forecast.size(), 7u); // today, tonight, tomorrow and its night, three weekdays
    EXPECT_EQ(forecast->forecast[0].type, ForecastType::Day);
    EXPECT_EQ(forecast->forecast[1].type, ForecastType::Night);
    EXPECT_EQ(forecast->forecast[6].type, ForecastType::TwentyFourHour);
    // The parser gives "Unknown" for a name it cannot match, so this shows that the server writes
    // weekday names the parser knows.
    EXPECT_NE(forecast->forecast[6].dayOfWeek, u"Unknown");
    EXPECT_NE(forecast->currentConditions.condition, 0);
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"), BString(u""));
}

} // namespace
