// A reason the weather page gives for a failed fetch goes when its cause goes,
// without a new tap: flight mode switched off, the data link on again, or the
// forecast server answering again, fetches the city again and the failure
// leaves the status line.
#include "tests/shell/process/CheckedShell.h"
#include "tests/support/ForecastServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

// Named apart: the process tests share unity batches.
namespace weather_cause_gone_process_test {

using shelltest::CheckedShell;
using shelltest::CountNear;
using shelltest::Rgb;

// Page pixels (tools/make-content draws them): the list's first row, the status line.
constexpr int kListTop = 172, kRowHeight = 44;
// The countries' list while no forecast is shown: down to the page's foot.
constexpr int kCountriesHeight = 7 * kRowHeight + 26;
constexpr shelltest::Area kStatus{20, 406, 440, 22};
constexpr Rgb kFailureRed{214, 64, 56};
int LetterX(char letter)
{
    return 20 + 34 * ((letter - 'A') % 13) + 16;
}
int LetterY(char letter)
{
    return 106 + 32 * ((letter - 'A') / 13) + 14;
}

// The weather page with its server, Zürich listed under the finger.
class WeatherCauseGoneProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        server.emplace(TRELIN_FORECAST_SERVER, Climate());
        ASSERT_GT(server->Port(), 0);
        ASSERT_EQ(shell.RunDevice({"weather", "server", server->UrlTemplate()}), 0) << shell.InstanceLog();
        ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://weather.page"}));
        ASSERT_TRUE(shell.Logs("weather: row 0 Austria", 0));

        // Switzerland by its letter (the list stops at its last country, Switzerland
        // four rows above its end), Zürich by typing.
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(LetterX('S'), LetterY('S')), 0);
        ASSERT_TRUE(shell.Logs("weather: row 12 Switzerland", from));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(240, kListTop + kCountriesHeight - 4 * kRowHeight + 20), 0);
        ASSERT_TRUE(shell.Logs("weather: country Switzerland", from));
        from = shell.LogSize();
        for (const char *key : {"z", "u", "r"})
            ASSERT_EQ(shell.Key(key), 0);
        ASSERT_TRUE(shell.Logs("weather: row 0 Zürich", from));
    }
    std::string Climate() const { return shell.DevicePath("Windows/qxv/forecast-server/climate.txt"); }

    CheckedShell shell;
    std::optional<testsupport::ForecastServerProcess> server;
};

TEST_F(WeatherCauseGoneProcessTest, AFailuresReasonGoesWhenItsCauseGoes)
{
    std::size_t from = 0;

    struct Case {
        const char *command; // trelin-device's command for the cause
        const char *on, *off;
        const char *reason;
    } const cases[] = {
        {"flightmode", "on", "off", "(flight mode)"},
        {"data", "off", "on", "(no data connection)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(shell.RunDevice({c.command, c.on}), 0) << shell.InstanceLog();
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
        ASSERT_TRUE(shell.Logs("weather: chose Zürich CH0001", from));
        ASSERT_TRUE(shell.Logs("weather: failed Zürich", from));
        ASSERT_TRUE(shell.Logs(c.reason, from));
        ASSERT_TRUE(shell.ShowsColour(kStatus, kFailureRed, 24)) << "the failure is not said";

        // The cause goes; no tap follows.
        from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({c.command, c.off}), 0) << shell.InstanceLog();
        EXPECT_TRUE(shell.Logs("weather: shows Zürich now ", from));
        EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
            return CountNear(picture, kStatus, kFailureRed, 24) == 0;
        })) << "the failure is still said";
        EXPECT_EQ(shell.Log().find("weather: failed", from), std::string::npos) << shell.Log().substr(from);
    }
}

// The server gone, the reason says so; once it answers again (on the same
// address) the page, asking again on its own while the reason shows, drops it.
TEST_F(WeatherCauseGoneProcessTest, TheServersReasonGoesWhenTheServerAnswersAgain)
{
    const int port = server->Port();
    server.reset();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, kListTop + 20), 0);
    ASSERT_TRUE(shell.Logs("weather: failed Zürich", from));
    ASSERT_TRUE(shell.Logs("(server not reached)", from));
    ASSERT_TRUE(shell.ShowsColour(kStatus, kFailureRed, 24)) << "the failure is not said";

    // Back, with no tap.
    from = shell.LogSize();
    server.emplace(TRELIN_FORECAST_SERVER, Climate(), port);
    ASSERT_EQ(server->Port(), port);
    EXPECT_TRUE(shell.Logs("weather: shows Zürich now ", from, std::chrono::seconds(60)));
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return CountNear(picture, kStatus, kFailureRed, 24) == 0;
    })) << "the failure is still said";
}

// trelin-device's network command says what is in reach, as data and roaming say theirs.
TEST(WeatherNetworkCommandTest, TheNetworkCommandSaysWhatIsInReach)
{
    CheckedShell shell;
    shell.PrepareDevice();
    const auto said = [&] {
        std::ifstream file(shell.Base() + "/tools.log");
        std::string last;
        for (std::string line; std::getline(file, line);)
            last = line;
        return last;
    };
    ASSERT_EQ(shell.RunDevice({"network"}), 0) << said();
    EXPECT_EQ(said(), "network umts") << "the bundled device is on UMTS";
    for (const char *network : {"none", "csd", "gprs", "edge", "umts", "hsdpa"}) {
        ASSERT_EQ(shell.RunDevice({"network", network}), 0) << said();
        ASSERT_EQ(shell.RunDevice({"network"}), 0) << said();
        EXPECT_EQ(said(), std::string("network ") + network);
    }
    EXPECT_NE(shell.RunDevice({"network", "5g"}), 0);
}

} // namespace weather_cause_gone_process_test
