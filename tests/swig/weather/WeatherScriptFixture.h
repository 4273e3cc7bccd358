#pragma once
// A script state with the weather module, a weather service's log and settings
// store in its globals ("log", "store"), and a loopback server that answers
// forecast requests: every code gets the same forecast unless a test says otherwise.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "foundation/LogManager.h"
#include "foundation/LuaStateRecord.h"
#include "services/http/WinInetHTTPClient.h"
#include "services/machine_status/Store.h"
#include "services/weather/AccuWeatherDownloadThread.h"
#include "swig/OpaqueValue.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NetTestProgram.h"

namespace weathertest {

inline const char *const kForecast = R"(<?xml version="1.0"?><weather><current><temp c="18" f="64"/>
<condition icon="2">Mostly Sunny</condition></current><forecast>
<day><date>06/01/2024</date><name>Today</name><condition icon="1">Sunny</condition><low c="9" f="48"/>
<high c="19" f="66"/><winddir direction="SW"/><windspd kph="11" mph="7"/><uvi>5</uvi></day>
<day><date>06/01/2024</date><name>Tonight</name><condition icon="33">Clear</condition><low c="8" f="46"/>
<winddir direction="S"/><windspd kph="6" mph="4"/></day></forecast></weather>)";

class WeatherScriptTest : public ::testing::Test {
protected:
    WeatherScriptTest()
    {
        server.Set("/forecast", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard lock(m_mutex);
            const auto found = m_status.find(request.get_param_value("code"));
            response.status = found == m_status.end() ? 200 : found->second;
            response.set_content(kForecast, "text/xml");
        });
        server.Start();
        store->SetStringValue(Store::kPersistentProvider, Bstrlib::BString(u"Weather.ServerURLOverride"),
                              Bstrlib::BString(server.Url16("/forecast?code=%ls")));
        // Script callbacks run through the state's record, as in a movie's states.
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        EXPECT_EQ(s.Require("weather_svc"), "");
        Trelin::swig::PushOpaqueCounted(s.L, store.get());
        lua_setglobal(s.L, "store");
        const auto log = testsupport::NetTestProgram::Logs().CreateLog(Bstrlib::BString(u"Weather"));
        Trelin::swig::PushOpaqueCounted(s.L, log.get());
        lua_setglobal(s.L, "log");
    }

    ~WeatherScriptTest() override
    {
        // The script's objects go before the requests they may have left.
        lua_settop(s.L, 0);
        s.Run("weather = nil; downloader = nil; collectgarbage()");
        Trelin::Services::HTTP::WinInetHTTPClient::Instance()->CancelAllRequests();
        Trelin::Services::Weather::AccuWeatherDownloadThread::Instance().ClearRequests();
        store->SetStringValue(Store::kPersistentProvider, Bstrlib::BString(u"Weather.ServerURLOverride"),
                              Bstrlib::BString(u""));
    }

    void SetStatus(const std::string &code, int status)
    {
        std::lock_guard lock(m_mutex);
        m_status[code] = status;
    }

    // Runs the UI thread until the expression reads "true".
    bool RunUntilTrue(const std::string &expression, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return ui.RunUntil([&] { return s.Eval(expression) == "true"; }, limit);
    }

    using Store = Trelin::Services::Store;
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    testsupport::LoopbackHttpServer server;
    boost::intrusive_ptr<Store> store{new Store()};
    // Outlives the state it is attached to.
    lodrin::LuaStateRecord record;
    testsupport::CoreScriptState s;

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_status;
};

} // namespace weathertest
