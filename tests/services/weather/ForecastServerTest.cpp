#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/LogManager.h"
#include "platform/fs/DeviceRoot.h"
#include "services/weather/AccuWeather.h"
#include "services/weather/ForecastTypes.h"
#include "tests/support/NetTestProgram.h"

extern char **environ;

namespace {

using Bstrlib::BString;
using namespace Trelin::Services;
using namespace Trelin::Services::Weather;

// trelin-forecast-server on a free loopback port, stopped with the test.
class ForecastServerProcess {
public:
    ForecastServerProcess()
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TRELIN_FORECAST_SERVER;
        std::vector<std::string> args = {program, "--port", "0", "--climate",
                                         platform::fs::DeviceRoot() + "/Windows/qxv/forecast-server/climate.txt"};
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "listening on http://127.0.0.1:PORT", waited for with a deadline.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{out[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[128];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
        close(out[0]);
        const std::size_t colon = line.rfind(':');
        if (line.rfind("listening on http://127.0.0.1:", 0) == 0 && colon != std::string::npos)
            m_port = std::stoi(line.substr(colon + 1));
    }
    ~ForecastServerProcess()
    {
        if (m_pid) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }

    int Port() const { return m_port; }

private:
    pid_t m_pid = 0;
    int m_port = 0;
};

TEST(ForecastServerTest, TheServiceReadsWhatTheForecastServerAnswers)
{
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    ForecastServerProcess server;
    ASSERT_GT(server.Port(), 0);
    boost::intrusive_ptr<Store> store(new Store());
    const std::string port = std::to_string(server.Port());
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"),
                          BString(u"http://127.0.0.1:" + std::u16string(port.begin(), port.end()) +
                                  u"/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=Kx7mQv4P&version=1&device=lodrin"));
    AccuWeather service(testsupport::NetTestProgram::Logs().CreateLog(BString(u"Weather")), store);
    CitiesDatabase::City aquila = service.GetCityFromCode(BString(u"IT0022"));
    ASSERT_EQ(aquila.cityName, u"L'Aquila");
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
    EXPECT_NE(forecast->forecast[6].dayOfWeek, u"Unknown");
    EXPECT_NE(forecast->currentConditions.condition, 0);
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"), BString(u""));
}

} // namespace
