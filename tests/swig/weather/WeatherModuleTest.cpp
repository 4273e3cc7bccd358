// The script module "weather_svc" from Lua: searches and their overloads, city
// records and their ids, a forecast fetched and read through the module, the
// forecast list's index errors, and nil or wrong arguments that must give
// errors, never crashes.
#include "services/weather/City.h"
#include "tests/swig/weather/WeatherScriptFixture.h"

namespace {

using weathertest::WeatherScriptTest;

// Exercises the weather module from Lua, from constants and searches to a forecast fetched from
// the test server and edited as a list. Tests build an AccuWeather from the script globals log and
// store, look up a city by its code and pass that record to the forecast calls. A fetch reports
// through a callback, so a test waits for it before reading the forecast with GetForecast. The
// environment registered here is set up by GoogleTest before the first test runs, and GoogleTest
// owns and deletes it, so nothing else may.
static auto *const g_program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);

TEST_F(WeatherScriptTest, ConstantsAndClasses)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ForecastType_Current", "0"},
        {"ForecastType_TwentyFourHour", "3"},
        {"Condition_Sunny", "1"},
        {"Condition_Fog", "11"},
        {"Condition_NightMostlyCloudyWithMoreFlurries", "44"},
        {"CompassDirection_North", "0"},
        {"CompassDirection_NorthEast", "4"},
        {"CompassDirection_NorthNorthWest", "15"},
        {"FetchFailure_None", "0"},
        {"FetchFailure_NotAllowed", "1"},
        {"FetchFailure_NoDataConnection", "2"},
        {"FetchFailure_ServerNotReached", "3"},
        {"FetchFailure_ServerError", "4"},
        {"FetchFailure_UnusableReply", "5"},
        {"swig_type(AccuWeather(log, store))", "Trelin::Services::Weather::AccuWeather *"},
        {"swig_type(AccuWeather(log, store):GetCountryList())",
         "Trelin::Services::CitiesDatabase::CountryQueryResult *"},
    };
    for (const auto &[expression, value] : cases)
        EXPECT_EQ(s.Eval(expression), value) << expression;
}

TEST_F(WeatherScriptTest, SearchesChooseTheirFormByTheNumberOfArguments)
{
    ASSERT_EQ(s.Run("weather = AccuWeather(log, store)"), "");
    // The second search passes a limit of 15 and must find the same first city as the search
    // without one. The third allows a single result, which the two checks on one rely on.
    ASSERT_EQ(s.Run("found = weather:SearchCities('zür')\n"
                    "same = weather:SearchCities('zür', 15)\n"
                    "one = weather:SearchCities('United', 1)"),
              "");
    EXPECT_EQ(s.Eval("swig_type(found)"), "Trelin::Services::CitiesDatabase::QueryResult *");
    EXPECT_EQ(s.Eval("found:GetItem(0).cityName"), "Zürich");
    EXPECT_EQ(s.Eval("found:GetItem(0).country"), "Switzerland");
    EXPECT_EQ(s.Eval("same:GetItem(0).accuweatherCode == found:GetItem(0).accuweatherCode"), "true");
    EXPECT_EQ(s.Eval("one:GetItem(0) ~= nil"), "true");
    // With a limit of 1 only index 0 exists, so reading index 1 must raise an error. pcall needs
    // the function and its receiver separately, and the outer parentheses keep only its first
    // result, dropping the error text.
    EXPECT_EQ(s.Eval("(pcall(one.GetItem, one, 1))"), "false");

    // Within a country, accents are ignored.
    EXPECT_EQ(s.Eval("weather:SearchCitiesInCountry('zur', 'Switzerland'):GetItem(0).cityName"), "Zürich");
    EXPECT_EQ(s.Eval("weather:SearchCitiesInCountry('Zur', 'Switzerland', 3):GetItem(0).cityName"), "Zürich");
    EXPECT_EQ(s.Eval("weather:SearchCountries('Switz'):GetItem(0).country"), "Switzerland");

    // The number of arguments is settled before their types: SearchCities takes one or two and
    // SearchCitiesInCountry two or three, and other counts match no form. Type errors count the
    // receiver, so the city given to GetForecast is argument 2, and ClearCache(found) shows that a
    // wrapped object of another class is refused like nil.
    const std::pair<const char *, const char *> errors[] = {
        {"weather:SearchCities()", "No matching function for overloaded 'AccuWeather_SearchCities'"},
        {"weather:SearchCities('a', 1, 2)", "No matching function for overloaded 'AccuWeather_SearchCities'"},
        {"weather:SearchCitiesInCountry('a')",
         "No matching function for overloaded 'AccuWeather_SearchCitiesInCountry'"},
        {"weather:SearchCitiesInCountry('a', 'b', 1, 2)",
         "No matching function for overloaded 'AccuWeather_SearchCitiesInCountry'"},
        {"weather.SearchCities(nil, 'a')", "Invalid argument 1"},
        {"LibraryGeneratorCity(found, nil, 'pages', 1)", "Invalid argument 2"},
        {"weather:GetForecast(nil)", "Invalid argument 2"},
        {"weather:BeginGetForecast(nil, false, print)", "Invalid argument 2"},
        {"weather:ClearCache(found)", "Invalid argument 2"},
        {"found:GetItem(99)", "Index out of bounds."},
        {"found:GetItem(-1)", "Index out of bounds."},
    };
    for (const auto &[code, error] : errors)
        EXPECT_NE(s.Run(code).find(error), std::string::npos) << code << ": " << s.Run(code);
}

TEST_F(WeatherScriptTest, CitiesAndTheirIds)
{
    // The id is read twice on purpose, to compare the two objects that the reads return.
    ASSERT_EQ(s.Run("weather = AccuWeather(log, store)\n"
                    "zurich = weather:GetCityFromCode('CH0001')\n"
                    "a, b = zurich.id, zurich.id"),
              "");
    EXPECT_EQ(s.Eval("swig_type(zurich)"), "Trelin::Services::CitiesDatabase::City *");
    EXPECT_EQ(s.Eval("zurich.cityName .. '/' .. zurich.accuweatherCode"), "Zürich/CH0001");
    EXPECT_EQ(s.Eval("swig_type(a)"), "__int64 *");
    // Each read wraps the number in a new object, so identity says nothing about whether two ids
    // are equal. The number itself is checked further down, from C++.
    EXPECT_EQ(s.Eval("rawequal(a, b)"), "false");
    // An unknown code gives a city record with an empty name, not nil and not an error.
    EXPECT_EQ(s.Eval("weather:GetCityFromCode('ZZ9999').cityName"), "");

    // An id written into another city is the same number.
    Trelin::Services::CitiesDatabase::City other;
    // The script works on this local variable directly, so its assignments show up in the C++
    // checks below. The script must not use other once the test has returned.
    s.Set("other", &other, Trelin::Services::CitiesDatabase::City::s_pvSwigType);
    ASSERT_EQ(s.Run("other.id = b\nother.cityName = 'Zürich-Nord'\nother.latitude = '47.4'"), "");
    // Saved so that the refused assignments below can be shown to have left the id alone.
    const std::int64_t id = other.id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(other.cityName, u"Zürich-Nord");
    EXPECT_EQ(other.latitude, u"47.4");
    ASSERT_EQ(s.Run("zurich.id = other.id"), "");
    EXPECT_EQ(s.Eval("weather:GetCityFromCode('CH0001').cityName == zurich.cityName"), "true");
    EXPECT_NE(s.Run("other.id = nil").find("Invalid argument 2"), std::string::npos);
    // A plain Lua number is refused too. Ids are accepted only as the wrapped 64-bit objects that
    // reading an id returns.
    EXPECT_NE(s.Run("other.id = 5").find("Invalid argument 2"), std::string::npos);
    EXPECT_EQ(other.id, id);

    EXPECT_EQ(s.Eval("weather:GetFocusIndex()"), "-1");
    EXPECT_EQ(s.Eval("weather.FocusIndex"), "-1");
    EXPECT_NE(s.Run("weather.FocusIndex = 3").find("This variable is immutable"), std::string::npos);
    // Letters outside A to Z have no entry.
    EXPECT_EQ(s.Eval("weather:GetCountryLetterIndex(26)"), "0");
    EXPECT_EQ(s.Eval("weather:GetCountryLetterIndex(-1)"), "0");
    EXPECT_EQ(s.Eval("weather:GetCityLetterIndex(99)"), "0");
}

TEST_F(WeatherScriptTest, AForecastFetchedFromAScriptIsReadThroughTheModule)
{
    // The cache is cleared so that a forecast from an earlier fetch cannot be returned. The value
    // in before is read ahead of the request and must therefore be nil.
    ASSERT_EQ(s.Run("weather = AccuWeather(log, store)\n"
                    "zurich = weather:GetCityFromCode('CH0001')\n"
                    "weather:ClearCache(zurich)\n"
                    "before = weather:GetForecast(zurich)\n"
                    "weather:BeginGetForecast(zurich, false, function(failed, city)\n"
                    "  done = {failed = failed, name = city.cityName} end)"),
              "");
    EXPECT_EQ(s.Eval("before"), "nil");
    // Fatal, because the checks that follow index done, which stays nil until the callback has
    // run.
    ASSERT_TRUE(RunUntilTrue("done ~= nil"));
    EXPECT_EQ(s.Eval("done.failed"), "false");
    EXPECT_EQ(s.Eval("done.name"), "Zürich");

    // The forecast object is dropped and collected before the list is first used, so the reads
    // below go through points alone.
    ASSERT_EQ(s.Run("info = weather:GetForecast(zurich)\n"
                    "points = info.forecast\n"
                    "info = nil; collectgarbage()"),
              "");
    // The list read from the forecast keeps the forecast alive.
    EXPECT_EQ(s.Eval("points:size()"), "2");
    EXPECT_EQ(s.Eval("points:max_size()"), "20164");
    // The list counts from 0, unlike ordinary Lua tables, so index 1 is the second and last of the
    // two points.
    EXPECT_EQ(s.Eval("points[1].type == ForecastType_Night"), "true");
    // Rows that start with GetForecast fetch the forecast anew from the service, while the others
    // read the list taken from it earlier.
    const std::pair<const char *, const char *> reads[] = {
        {"swig_type(weather:GetForecast(zurich))", "Trelin::Services::Weather::ForecastInfo *"},
        {"weather:GetForecast(zurich).city.cityName", "Zürich"},
        {"weather:GetForecast(zurich).currentConditions.conditionString", "Mostly Sunny"},
        {"weather:GetForecast(zurich).currentConditions.temperatureC", "18"},
        {"weather:GetForecast(zurich).lastUpdate.IsValid", "true"},
        {"swig_type(weather:GetForecast(zurich).lastUpdate)", "Trelin::Services::Time *"},
        {"points:front().highC", "19"},
        {"points:front().windDirection == CompassDirection_SouthWest", "true"},
        {"points:back().windSpeedKPH", "6"},
        {"points:__getitem(0).UVIndex", "5"},
    };
    for (const auto &[expression, value] : reads)
        EXPECT_EQ(s.Eval(expression), value) << expression;

    // Points read are copies; writes go through __setitem and push_back.
    ASSERT_EQ(s.Run("p = points[0]; p.highC = 30\n"
                    "unchanged = points[0].highC\n"
                    "points[1] = p\n"
                    "points:push_back(p)"),
              "");
    // Setting highC to 30 changed only p. The first point, read again afterwards, still has its
    // old 19.
    EXPECT_EQ(s.Eval("unchanged"), "19");
    EXPECT_EQ(s.Eval("points[1].highC"), "30");
    // The assignment to index 1 replaced a point and push_back added one, so two points became
    // three.
    EXPECT_EQ(s.Eval("points:size()"), "3");

    // After the push, 0 to 2 are valid, which makes 3 the first index past the end for reading and
    // for writing. In an indexed assignment the list is argument 1, the index 2 and the value 3,
    // so a nil value is reported as argument 3.
    const std::pair<const char *, const char *> errors[] = {
        {"return points[3]", "SWIG_IndexError:in vector::__getitem__()"},
        {"return points[-1]", "SWIG_IndexError:in vector::__getitem__()"},
        {"points[3] = p", "SWIG_IndexError:in vector::__setitem__()"},
        {"points:push_back(nil)", "Invalid argument 2"},
        {"points[0] = nil", "Invalid argument 3"},
    };
    // These compare the whole text, unlike the substring checks elsewhere, so anything put before
    // or after the message fails the row.
    for (const auto &[code, error] : errors)
        EXPECT_EQ(s.Run(code), error) << code;

    // Emptied, the list refuses its ends and pops nothing.
    ASSERT_EQ(s.Run("points:clear(); points:pop_back()"), "");
    // pop_back ran on a list that was already empty and raised no error, whereas front and back
    // must raise one.
    EXPECT_EQ(s.Eval("points:empty()"), "true");
    EXPECT_EQ(s.Run("return points:front()"), "SWIG_IndexError:in vector::front()");
    EXPECT_EQ(s.Run("return points:back()"), "SWIG_IndexError:in vector::back()");
}

TEST_F(WeatherScriptTest, AFailedFetchReportsFailureAndLettingGoOfTheServiceLeavesFileDownloads)
{
    // The server has to be told to fail this city before the request starts. The other cities are
    // not touched.
    SetStatus("CH0002", 500);
    ASSERT_EQ(s.Run("weather = AccuWeather(log, store)\n"
                    "geneva = weather:GetCityFromCode('CH0002')\n"
                    "weather:ClearCache(geneva)\n"
                    "weather:BeginGetForecast(geneva, true, function(failed) failedFetch = failed end)"),
              "");
    // Waiting for any value, not for true, lets a wrongly reported success end the wait at once
    // and fail in the next check.
    ASSERT_TRUE(RunUntilTrue("failedFetch ~= nil", std::chrono::seconds(30)));
    EXPECT_EQ(s.Eval("failedFetch"), "true");
    // The cache was cleared before the fetch, so no older forecast can stand in for the one that
    // failed.
    EXPECT_EQ(s.Eval("weather:GetForecast(geneva)"), "nil");
    // Why, through the module: the server answered with an error.
    EXPECT_EQ(s.Eval("weather:GetFailureReason(geneva) == FetchFailure_ServerError"), "true");

    // A file download of the page's own on the same client: the weather service let
    // go of (cancelled, then collected as the page collects its garbage) leaves it.
    ASSERT_EQ(s.Run("downloader = HttpFileDownloader(WebURL('" + server.Url("/slow/20000") +
                    "'), URL('\\\\kept.bin'))\n"
                    "downloader.OnCompletion:connect(function(_, status) completed = status end)\n"
                    "downloader:StartDownload()"),
              "");
    // The failed forecast request is finished by now, so the one request counted is the file
    // download.
    EXPECT_EQ(Trelin::Services::HTTP::WinInetHTTPClient::Instance()->GetRequestCount(), 1u);
    ASSERT_EQ(s.Run("weather:CancelAllRequests(); weather = nil; collectgarbage()"), "");
    // The count must not drop: cancelling and collecting the service may end only its own requests
    // on the shared client.
    EXPECT_EQ(Trelin::Services::HTTP::WinInetHTTPClient::Instance()->GetRequestCount(), 1u);
    // A request that is still listed could have been cut off all the same, so the download is
    // followed to its end and its status checked.
    ASSERT_TRUE(RunUntilTrue("completed ~= nil", std::chrono::seconds(30)));
    EXPECT_EQ(s.Eval("completed"), "0"); // FileDownloadStatus_Success
}

} // namespace
