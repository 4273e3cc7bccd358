// A reason the weather page gives for a failed fetch goes when its cause goes,
// without a new tap: flight mode switched off, or the data link on again,
// fetches the city again and the failure leaves the status line.
#include "tests/shell/process/CheckedShell.h"
#include "tests/support/ForecastServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(WeatherCauseGoneProcessTest, AFailuresReasonGoesWhenItsCauseGoes)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    std::optional<testsupport::ForecastServerProcess> server;
    server.emplace(TRELIN_FORECAST_SERVER, shell.DevicePath("Windows/qxv/forecast-server/climate.txt"));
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

} // namespace weather_cause_gone_process_test
