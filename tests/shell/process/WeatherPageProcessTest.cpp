// The weather page as a new user finds it, through the X server: from the home
// page's Weather entry to a country by its letter, a city by typing, and its
// forecast from the forecast server; with the server gone, choosing the city again
// ends in the failure after the bounded retries while its forecast stays shown.
#include "tests/shell/process/CheckedShell.h"
#include "tests/support/ForecastServerProcess.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using shelltest::Near;
using shelltest::Rgb;
using shelltest::CheckedShell;
using shelltest::CountNear;
using shelltest::kPageTop;

// Page pixels of the page's parts (tools/make-content draws them).
constexpr int kWeatherEntryX = 390 + 38, kWeatherEntryY = 60 + 20;
constexpr int kListTop = 172, kRowHeight = 44;
// The countries' list while no forecast is shown: down to the page's foot.
constexpr int kCountriesHeight = 7 * kRowHeight + 26;
constexpr Rgb kHighRed{214, 64, 56};
constexpr Rgb kWhite{255, 255, 255};
// The five days' boxes, side by side.
constexpr int kDayBoxX = 20, kDayBoxStep = 88, kDayBoxY = 430;

// A letter of the index: two rows of thirteen.
int LetterX(char letter) { return 20 + 34 * ((letter - 'A') % 13) + 16; }
int LetterY(char letter) { return 106 + 32 * ((letter - 'A') / 13) + 14; }

class WeatherPageProcessTest : public ::testing::Test {
protected:
    // Switzerland found by its letter, then Zürich by typing its first letters.
    void FindZurich()
    {
        // From the countries' list: S jumps to Spain (the eleventh of sixteen);
        // the list stops at its last country, Switzerland four rows above its end.
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(LetterX('S'), LetterY('S')), 0);
        ASSERT_TRUE(shell.Logs("weather: letter S", from));
        ASSERT_TRUE(shell.Logs("weather: jumped to 10", from));
        ASSERT_TRUE(shell.Logs("weather: row 12 Switzerland", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(240, kListTop + kCountriesHeight - 4 * kRowHeight + 20), 0);
        ASSERT_TRUE(shell.Logs("weather: country Switzerland", from));
        ASSERT_TRUE(shell.Logs("weather: list cities 18 first Basel", from));

        // What was typed shows as it was typed: "zur" and "Zur" look apart.
        const shelltest::Area query{104, 62, 348, 38};
        std::vector<int> shown[2];
        const std::vector<std::vector<const char *>> typings = {{"Shift_L+z", "u", "r"}, {"z", "u", "r"}};
        for (int typing = 0; typing < 2; ++typing) {
            from = shell.LogSize();
            for (const char *key : typings[typing])
                ASSERT_EQ(shell.Key(key), 0);
            ASSERT_TRUE(shell.Logs(typing == 0 ? "weather: query Zur\n" : "weather: query zur\n", from));
            ASSERT_TRUE(shell.Logs("weather: list cities 2 first Zürich", from));
            ASSERT_TRUE(shell.Logs("weather: row 0 Zürich", from));
            shown[typing] = shell.Settled(query);
            // The typed text in the box's ink, not merely another picture.
            EXPECT_TRUE(shell.ShowsColour(query, shelltest::Rgb{24, 28, 40}, 12)) << "the query is not drawn";
            if (typing == 0) {
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(shell.Key("BackSpace"), 0);
            }
        }
        EXPECT_NE(shown[0], shown[1]) << "the query box shows what was typed";
    }

    // A device whose weather page asks a forecast server of the test's own.
    void ServeForecasts()
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        server.emplace(TRELIN_FORECAST_SERVER, shell.DevicePath("Windows/qxv/forecast-server/climate.txt"));
        ASSERT_GT(server->Port(), 0);
        ASSERT_EQ(shell.RunDevice({"weather", "server", server->UrlTemplate()}), 0) << shell.InstanceLog();
    }

    // The page opened on a device whose cities store `change` has changed.
    void OpenWithCitiesStore(const std::function<void(const std::string &store)> &change)
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        change(shell.DevicePath("Windows/qxv/databases/cities.db"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://weather.page"}));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://weather.page", 0));
    }

    CheckedShell shell;
    // Ends before the shell that asks it.
    std::optional<testsupport::ForecastServerProcess> server;
};

TEST_F(WeatherPageProcessTest, AForecastIsFoundByTypingAndStaysWhenTheServerIsGone)
{
    ServeForecasts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.StartAtHome());

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kWeatherEntryX, kWeatherEntryY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://weather.page", from));
    ASSERT_TRUE(shell.Logs("weather: list countries 16 first Austria", from));
    // Nothing chosen yet: no forecast drawn.
    EXPECT_EQ(CountNear(shell.Shot(), {20, 456, 440, 24}, kHighRed, 24), 0);

    FindZurich();
    ASSERT_FALSE(HasFatalFailure());

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: chose Zürich CH0001", from));
    ASSERT_TRUE(shell.Logs("weather: shows Zürich now ", from));
    ASSERT_TRUE(shell.Logs(", 5 days", from));
    // The five days' highs are drawn in red.
    EXPECT_TRUE(shell.ShowsColour({20, 456, 88, 24}, kHighRed, 24, std::chrono::seconds(10)));
    EXPECT_GT(CountNear(shell.Shot(), {372, 456, 84, 24}, kHighRed, 24), 0);
    // Each day in its white box.
    const shelltest::Picture days = shell.Shot();
    for (int day = 0; day < 5; ++day)
        EXPECT_TRUE(Near(days.At(kDayBoxX + kDayBoxStep * day + 4, kDayBoxY + 4 + kPageTop), kWhite)) << day;

    // Without the server, choosing Zürich again fails after the retries; the
    // forecast fetched before stays on the page, and the failure is said in red.
    server->Stop();
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: chose Zürich CH0001", from));
    ASSERT_TRUE(shell.Logs("weather: shows Zürich now ", from)); // the kept one, at once
    ASSERT_TRUE(shell.Logs("weather: failed Zürich, kept forecast shown", from, std::chrono::seconds(90)));
    EXPECT_EQ(shell.CountInLog("weather: shows Zürich now "), 2u);
    EXPECT_GT(CountNear(shell.Shot(), {20, 456, 88, 24}, kHighRed, 24), 0);
    EXPECT_GT(CountNear(shell.Shot(), {20, 406, 440, 22}, kHighRed, 24), 0);
}

TEST_F(WeatherPageProcessTest, NoEmptyDayBoxesBeforeACityIsChosen)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://weather.page"}));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://weather.page", 0));
    ASSERT_TRUE(shell.Logs("weather: row 0 Austria", 0));
    // The page drawn with its first row; where the days go shows the page's ground.
    ASSERT_TRUE(shell.WaitForPixel(240, kListTop + 2 + kPageTop, kWhite)) << "no rows drawn";
    const shelltest::Picture page = shell.Shot();
    for (int day = 0; day < 5; ++day)
        EXPECT_FALSE(Near(page.At(kDayBoxX + kDayBoxStep * day + 4, kDayBoxY + 4 + kPageTop), kWhite)) << day;
}

// The cities store in the write-ahead format (as a store written by SQLite's own
// writers is) lists its countries as before.
TEST_F(WeatherPageProcessTest, ACitiesStoreInTheWriteAheadFormatIsListed)
{
    OpenWithCitiesStore([](const std::string &store) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("weather: list countries 16 first Austria", 0));
    ASSERT_TRUE(shell.Logs("weather: row 0 Austria", 0));
    EXPECT_TRUE(shell.WaitForPixel(240, kListTop + 2 + kPageTop, kWhite)) << "no rows drawn";
    EXPECT_EQ(shell.CountInLog("cities store cannot be read"), 0u);
}

// A cities store that cannot be read (written over with something else) is said
// on the page, in the failure colour, where the list would be empty otherwise.
TEST_F(WeatherPageProcessTest, ACitiesStoreThatCannotBeReadIsSaidOnThePage)
{
    OpenWithCitiesStore([](const std::string &store) {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << std::string(64 * 1024, 'x');
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Logs("weather: cities store cannot be read", 0));
    EXPECT_TRUE(shell.ShowsColour({20, 406, 440, 22}, kHighRed, 24)) << "the page does not say it";
}

// tools/run serves forecasts while the shell runs and points the device's
// setting at its server; it also gives the device the composer that the compose
// page's Send hands messages to.
TEST_F(WeatherPageProcessTest, TheRunScriptStartsTheForecastServerAndLinksTheComposer)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    int port = 0;
    {
        // A port free a moment ago, for the script's server.
        testsupport::ForecastServerProcess probe(TRELIN_FORECAST_SERVER,
                                                 shell.DevicePath("Windows/qxv/forecast-server/climate.txt"));
        port = probe.Port();
    }
    ASSERT_GT(port, 0);
    const std::string build = std::filesystem::path(TRELIN_PROGRAM).parent_path().string();
    const std::string source = std::filesystem::path(TRELIN_CONTENT_SOURCE).parent_path().parent_path().string();
    const std::string picture = shell.Base() + "/first-page.png";
    EXPECT_EQ(shell.RunProgram(source + "/tools/run", {},
                               {"DISPLAY", "TRELIN_RUN_NO_BUILD=1", "TRELIN_BUILD_DIR=" + build,
                                "TRELIN_SCREENSHOT=" + picture, "TRELIN_FORECAST_PORT=" + std::to_string(port)},
                               std::chrono::seconds(90)),
              0)
        << shell.InstanceLog();
    EXPECT_TRUE(std::filesystem::exists(picture));
    const std::size_t from = shell.InstanceLog().size();
    ASSERT_EQ(shell.RunProgram(TRELIN_DEVICE_PROGRAM, {"weather", "server"}, {}), 0);
    EXPECT_NE(shell.InstanceLog().find("http://127.0.0.1:" + std::to_string(port) +
                                           "/widget/qxv/forecast-data_v3.asp?locCode=%ls",
                                       from),
              std::string::npos)
        << shell.InstanceLog();
    const std::size_t linked = shell.InstanceLog().size();
    ASSERT_EQ(shell.RunProgram(TRELIN_DEVICE_PROGRAM, {"mail", "composer"}, {}), 0);
    EXPECT_NE(shell.InstanceLog().find(std::string(TRELIN_COMPOSER_PROGRAM) + "\n", linked), std::string::npos)
        << shell.InstanceLog();
}

// A failed fetch says why, in the failure colour: with the data link off the
// server is never tried; with the data link back and nothing at the server's
// address, the server is not reached.
TEST_F(WeatherPageProcessTest, AFailedFetchSaysWhy)
{
    ServeForecasts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://weather.page"}));
    ASSERT_TRUE(shell.Logs("weather: row 0 Austria", 0));
    FindZurich();
    ASSERT_FALSE(HasFatalFailure());

    struct Case {
        const char *name;
        const char *data;
        bool serverGone;
        const char *reason;
    };
    const Case cases[] = {
        {"data link off", "off", false, "weather: failed Zürich (no data connection)"},
        {"server refuses", "on", true, "weather: failed Zürich (server not reached)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server goes first: with the data link back the page fetches the city
        // again at once, which a server still there would answer.
        if (c.serverGone)
            server->Stop();
        ASSERT_EQ(shell.RunDevice({"data", c.data}), 0) << shell.InstanceLog();
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
        ASSERT_TRUE(shell.Logs("weather: chose Zürich CH0001", from));
        ASSERT_TRUE(shell.Logs(c.reason, from));
        // Said on the status line, in the failure colour.
        EXPECT_TRUE(shell.ShowsColour({20, 406, 440, 22}, kHighRed, 24, std::chrono::seconds(10)));
    }
}

// The countries use the page: with nothing chosen the list reaches down to the
// page's foot and its last row is cut by its edge. Once a city is chosen the
// list ends above the forecast, again on a cut row, and a tap on the forecast
// reaches none of the rows hidden there.
TEST_F(WeatherPageProcessTest, TheListUsesThePageUntilAForecastTakesItsFoot)
{
    constexpr Rgb kSky{226, 238, 250};
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://weather.page"}));
    ASSERT_TRUE(shell.Logs("weather: list countries 16 first Austria", 0));
    // The eighth row starts at its place and the list's edge cuts it.
    const int eighth = kPageTop + kListTop + 7 * kRowHeight;
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(picture.At(240, eighth + 4), kWhite) && Near(picture.At(240, eighth + 36), kSky);
    })) << "the countries do not reach the page's foot on a cut row";

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: country Austria", from));
    ASSERT_TRUE(shell.Logs("weather: row 1 ", from));
    // The second city's name, as its row was filled.
    const std::string cities = shell.Log().substr(from);
    const std::size_t second = cities.find("weather: row 1 ") + 15;
    const std::string secondCity = cities.substr(second, cities.find('\n', second) - second);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: chose ", from));
    // The fourth row is cut above the forecast, which shows the page's ground.
    const int fourth = kPageTop + kListTop + 3 * kRowHeight;
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(picture.At(240, fourth + 4), kWhite) && Near(picture.At(240, fourth + 30), kSky);
    })) << "the list does not end above the forecast on a cut row";

    // A tap on the forecast where the sixth row would lie, then one on the second
    // row: only the second chooses.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 5 * kRowHeight + 20), 0);
    ASSERT_EQ(shell.Tap(240, kListTop + kRowHeight + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: chose ", from));
    const std::string after = shell.Log().substr(from);
    // What the taps chose; the page asking again for a city whose forecast did
    // not come (" again after ") is no tap's.
    std::vector<std::string> chosen;
    for (std::size_t at = after.find("weather: chose "); at != std::string::npos;
         at = after.find("weather: chose ", at + 1)) {
        const std::string line = after.substr(at, after.find('\n', at) - at);
        if (line.find(" again after ") == std::string::npos)
            chosen.push_back(line);
    }
    ASSERT_EQ(chosen.size(), 1u) << after;
    EXPECT_EQ(chosen.front().rfind("weather: chose " + secondCity + " ", 0), 0u) << after;
}

} // namespace
