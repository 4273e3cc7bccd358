/*
 * Checks the weather service from request to callback against an HTTP server in the test process.
 * A request is answered at once from the cache or refused at once by the data settings; otherwise
 * it goes through the process-wide download coordinator and HTTP client, and its callback comes
 * later from the UI dispatcher, which a test must run. The server's handler works on threads of
 * its own and shares the reply and counter maps with the tests under a mutex. Settings, network
 * state, coordinator and client outlive a test, so the fixture's destructor puts them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/LogManager.h"
#include "platform/net/DataLink.h"
#include "platform/text/Utf.h"
#include "services/http/HttpFileDownloader.h"
#include "services/http/MemoryStream.h"
#include "services/weather/AccuWeather.h"
#include "services/weather/AccuWeatherDownloadThread.h"
#include "services/weather/FetchFailure.h"
#include "services/weather/ForecastTypes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/NetTestProgram.h"

namespace {

using Bstrlib::BString;
using namespace Trelin::Services;
using namespace Trelin::Services::Weather;
using CitiesDatabase::City;

// Two entries, a day and a night. The night has no high and no UV index, and it still counts as a
// forecast point.
const char *const kForecast = R"(<?xml version="1.0"?><weather><current><temp c="18" f="64"/>
<condition icon="2">Mostly Sunny</condition></current><forecast>
<day><date>06/01/2024</date><name>Today</name><condition icon="1">Sunny</condition><low c="9" f="48"/>
<high c="19" f="66"/><winddir direction="SW"/><windspd kph="11" mph="7"/><uvi>5</uvi></day>
<day><date>06/01/2024</date><name>Tonight</name><condition icon="33">Clear</condition><low c="8" f="46"/>
<winddir direction="S"/><windspd kph="6" mph="4"/></day></forecast></weather>)";

// The defaults make a good reply, so a test states just what it wants changed. The delay holds the
// reply back while the test acts on a download in progress.
struct Reply {
    int status = 200;
    std::string body = kForecast;
    int delayMs = 0;
};

// Make captures this, so the object has to stay in place and outlive the callbacks made from it.
// Each call records the failed flag and the city's name.
struct Callbacks {
    std::vector<std::pair<bool, std::u16string>> calls;
    ForecastCallback Make()
    {
        return [this](bool failed, const City &city) { calls.emplace_back(failed, std::u16string(city.cityName.view())); };
    }
};

class WeatherServiceTest : public ::testing::Test {
protected:
    WeatherServiceTest()
    {
        // The request is counted as asked before the delay and as answered after it. That lets a
        // test act while a reply is held back and later wait until the handler is through.
        server.Set("/forecast", [this](const httplib::Request &request, httplib::Response &response) {
            Reply reply;
            {
                // The lock covers the lookup and the copy but not the sleep below, so a delayed
                // reply does not block the test's own calls or requests for other cities.
                std::lock_guard lock(m_mutex);
                const std::string code = request.get_param_value("code");
                ++m_asked[code];
                if (const auto found = m_replies.find(code); found != m_replies.end())
                    reply = found->second;
            }
            if (reply.delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            response.status = reply.status;
            response.set_content(reply.body, "text/xml");
            std::lock_guard lock(m_mutex);
            ++m_answered[request.get_param_value("code")];
        });
        server.Start();
        // Has to come before the service is made, as its constructor is what makes the coordinator
        // read the address template.
        store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"),
                              BString(server.Url16("/forecast?code=%ls")));
        log = testsupport::NetTestProgram::Logs().CreateLog(BString(u"Weather"));
        service = std::make_unique<AccuWeather>(log, store);
    }

    ~WeatherServiceTest() override
    {
        // A reply still being made (a delayed one) uses the fixture's maps: the
        // server's threads end before they do.
        server.Stop();
        service.reset();
        // The client and the coordinator belong to the process. Requests the service left behind
        // would otherwise run on into the next test.
        HTTP::WinInetHTTPClient::Instance()->CancelAllRequests();
        AccuWeatherDownloadThread::Instance().ClearRequests();
        // These settings go through the persistent provider, which a later test's new Store reads
        // too.
        for (const char16_t *name : {u"Weather.ServerURLOverride", u"Weather.AccessCode"})
            store->SetStringValue(Store::kPersistentProvider, BString(name), BString(u""));
        for (const char16_t *name : {u"Data.AutoDownloadOff", u"Data.DownloadWhenRoaming"})
            store->SetIntValue(Store::kPersistentProvider, BString(name), 0);
        platform::net::SetRoaming(false);
        platform::net::SetDataLink(platform::net::DataLink::On);
    }

    // Replies are kept per city code, and a code without one gets the default good reply. Call it
    // before the request it is meant for.
    void SetReply(const std::string &code, Reply reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[code] = std::move(reply);
    }
    // A code that was not asked for reads as 0, because the map's operator[] adds a zero entry.
    int Asked(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        return m_asked[code];
    }
    // Replies the server has given, delays over.
    int Answered(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        return m_answered[code];
    }
    // Runs the UI thread's work until what the server counts says `done`: the
    // server's thread posts nothing to the UI thread, so the wait looks again every
    // few milliseconds instead of waiting for the next posted entry.
    bool ServerUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The condition stays false, so this runs the UI work for its 2 milliseconds and
            // returns; the loop then looks at the server's counters again.
            ui.RunUntil([] { return false; }, std::chrono::milliseconds(2));
        }
        return true;
    }

    // Earlier tests leave forecasts in the cache file. Clearing this city's makes an unforced
    // request go to the server. The check catches a mistyped code, for which the service returns a
    // city with empty texts.
    City Fresh(const char16_t *code)
    {
        City city = service->GetCityFromCode(BString(code));
        EXPECT_EQ(city.accuweatherCode, code);
        service->ClearCache(city);
        return city;
    }

    // The values the city's status setting takes, in order.
    void WatchStatus(const City &city)
    {
        const BString name = BString(u"Weather.DownloadStatus.") + city.accuweatherCode;
        // Set before connecting, since Seen reads the setting by this name. There is one name, so
        // a test can watch one city at a time.
        m_watched = name;
        store->GetValueChangedEvent(Store::kMemoryProvider, name)->Connect(this, &WeatherServiceTest::Seen);
    }
    void Seen() { m_statuses.push_back(store->GetIntValue(Store::kMemoryProvider, m_watched)); }

    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    testsupport::LoopbackHttpServer server;
    boost::intrusive_ptr<Store> store{new Store()};
    boost::intrusive_ptr<Trelin::Log::IScopedLog> log;
    std::unique_ptr<AccuWeather> service;
    std::vector<int> m_statuses;

private:
    std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::map<std::string, int> m_asked;
    std::map<std::string, int> m_answered;
    BString m_watched;
};

// Follows an ordinary download through: callback, status values, one request, and the parsed
// forecast in the cache.
TEST_F(WeatherServiceTest, ADownloadIsStoredThenReportedAsNotFailed)
{
    const City zurich = Fresh(u"CH0001");
    ASSERT_EQ(zurich.cityName, u"Zürich");
    WatchStatus(zurich);
    Callbacks done;
    service->BeginGetForecast(zurich, false, done.Make());
    EXPECT_TRUE(done.calls.empty()); // later, from the dispatcher
    ASSERT_TRUE(ui.RunUntil([&] { return !done.calls.empty(); }));
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_FALSE(done.calls[0].first);
    EXPECT_EQ(done.calls[0].second, u"Zürich");
    // Queued, downloading, stored, and idle again at once.
    EXPECT_EQ(m_statuses, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(Asked("CH0001"), 1);

    const auto forecast = service->GetForecast(zurich);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->city.accuweatherCode, u"CH0001");
    EXPECT_EQ(forecast->currentConditions.conditionString, u"Mostly Sunny");
    ASSERT_EQ(forecast->forecast.size(), 2u);
    EXPECT_EQ(forecast->forecast[1].type, ForecastType::Night);
    EXPECT_TRUE(forecast->lastUpdate.IsValid());
    EXPECT_EQ(service->GetPendingCount(), 0u);
}

TEST_F(WeatherServiceTest, ACachedForecastAnswersAtOnceWhateverTheSettings)
{
    const City geneva = Fresh(u"CH0002");
    Callbacks first;
    service->BeginGetForecast(geneva, false, first.Make());
    ASSERT_TRUE(ui.RunUntil([&] { return !first.calls.empty(); }));

    // Turning downloads off after the first fetch shows the order of the checks: the cache is
    // asked first, and the settings matter only when it has nothing.
    store->SetIntValue(Store::kPersistentProvider, BString(u"Data.AutoDownloadOff"), 1);
    Callbacks cached;
    service->BeginGetForecast(geneva, false, cached.Make());
    ASSERT_EQ(cached.calls.size(), 1u); // before it returned
    EXPECT_FALSE(cached.calls[0].first);
    // The count stays at 1, so the second answer cost no request.
    EXPECT_EQ(Asked("CH0002"), 1);
}

// Turning automatic downloads off forbids them whatever the roaming settings say, as the last case
// shows. With it at 0, roaming forbids them unless downloading while roaming is set to 1.
TEST_F(WeatherServiceTest, DownloadsFollowTheDataAndRoamingSettings)
{
    struct Case {
        int autoDownloadOff;
        bool roaming;
        int whenRoaming;
        bool allowed;
    };
    const Case cases[] = {
        {0, false, 0, true}, {1, false, 0, false}, {0, true, 0, false},
        {0, true, 1, true},  {1, true, 1, false},
    };
    for (const Case &c : cases) {
        store->SetIntValue(Store::kPersistentProvider, BString(u"Data.AutoDownloadOff"), c.autoDownloadOff);
        store->SetIntValue(Store::kPersistentProvider, BString(u"Data.DownloadWhenRoaming"), c.whenRoaming);
        ASSERT_TRUE(platform::net::SetRoaming(c.roaming));
        EXPECT_EQ(service->IsRoaming(), c.roaming);
        EXPECT_EQ(service->DownloadWhenRoaming(), c.whenRoaming == 1);
        EXPECT_EQ(service->DownloadAllowed(), c.allowed)
            << c.autoDownloadOff << " " << c.roaming << " " << c.whenRoaming;
    }
    // Not allowed: refused at once; forced: downloaded all the same.
    const City basel = Fresh(u"CH0003");
    Callbacks refused;
    service->BeginGetForecast(basel, false, refused.Make());
    ASSERT_EQ(refused.calls.size(), 1u);
    EXPECT_TRUE(refused.calls[0].first);
    Callbacks forced;
    service->BeginGetForecast(basel, true, forced.Make());
    ASSERT_TRUE(ui.RunUntil([&] { return !forced.calls.empty(); }));
    EXPECT_FALSE(forced.calls[0].first);
    // One request for two calls: the refused one did not reach the server, the forced one did.
    EXPECT_EQ(Asked("CH0003"), 1);
}

TEST_F(WeatherServiceTest, AFailedDownloadKeepsTheCachedForecast)
{
    const City bern = Fresh(u"CH0004");
    Callbacks first;
    service->BeginGetForecast(bern, false, first.Make());
    ASSERT_TRUE(ui.RunUntil([&] { return !first.calls.empty(); }));

    // Set after the first fetch, so there is a good forecast in the cache for the failing one to
    // leave alone.
    SetReply("CH0004", Reply{404, "gone", 0});
    WatchStatus(bern);
    Callbacks again;
    // Forced, because the cached forecast would otherwise answer and nothing would be fetched.
    service->BeginGetForecast(bern, true, again.Make());
    ASSERT_TRUE(ui.RunUntil([&] { return !again.calls.empty(); }));
    EXPECT_TRUE(again.calls[0].first);
    // Queued, downloading, failed. Unlike after a success, the status stays at 4 and does not go
    // back to 0.
    EXPECT_EQ(m_statuses, (std::vector<int>{1, 2, 4}));
    ASSERT_TRUE(service->GetForecast(bern));
    EXPECT_EQ(service->GetForecast(bern)->forecast.size(), 2u);
}

// Both replies come with status 200, one with an empty body and one as well-formed XML without a
// forecast element. Either is fetched kMaxAttempts times before the callback reports failure.
TEST_F(WeatherServiceTest, RepliesThatCannotBeUsedAreFetchedABoundedNumberOfTimes)
{
    const City lausanne = Fresh(u"CH0005");
    SetReply("CH0005", Reply{200, "", 0});
    Callbacks empty;
    service->BeginGetForecast(lausanne, false, empty.Make());
    // The longer wait leaves room for the repeated attempts.
    ASSERT_TRUE(ui.RunUntil([&] { return !empty.calls.empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(empty.calls[0].first);
    EXPECT_EQ(Asked("CH0005"), AccuWeatherDownloadThread::kMaxAttempts);

    const City winterthur = Fresh(u"CH0006");
    SetReply("CH0006", Reply{200, "<weather><current/></weather>", 0});
    Callbacks broken;
    service->BeginGetForecast(winterthur, false, broken.Make());
    ASSERT_TRUE(ui.RunUntil([&] { return !broken.calls.empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(broken.calls[0].first);
    EXPECT_EQ(Asked("CH0006"), AccuWeatherDownloadThread::kMaxAttempts);
    EXPECT_FALSE(service->GetForecast(winterthur));
}

TEST_F(WeatherServiceTest, AReplyThatFillsTheWholeBodyLimitIsAFailureNotARetry)
{
    // Exactly the limit leaves no room for the terminator; one byte more is cut.
    const std::pair<const char16_t *, std::size_t> cases[] = {{u"CH0010", HTTP::MemoryStream::kLimit},
                                                              {u"CH0011", HTTP::MemoryStream::kLimit + 1}};
    for (const auto &[code, size] : cases) {
        const City city = Fresh(code);
        // The codes are six ASCII characters, so copying them one by one into a narrow string
        // gives the key the server's handler sees.
        const std::string key(code, code + 6);
        SetReply(key, Reply{200, std::string(size, ' '), 0});
        Callbacks done;
        service->BeginGetForecast(city, false, done.Make());
        ASSERT_TRUE(ui.RunUntil([&] { return !done.calls.empty(); })) << key;
        EXPECT_TRUE(done.calls[0].first) << key;
        // A single request, where an empty reply is fetched kMaxAttempts times: fetching an
        // oversized reply again would not make it fit.
        EXPECT_EQ(Asked(key), 1) << key;
    }
}

TEST_F(WeatherServiceTest, OneDownloadServesEveryWaitingRequestOnce)
{
    const City luzern = Fresh(u"CH0007");
    // The 300 milliseconds keep the download running while the two further requests come in.
    SetReply("CH0007", Reply{200, kForecast, 300});
    // A second service has its own list of pending requests but shares the coordinator, so its
    // request joins the download in progress and still gets its own callback.
    AccuWeather other(log, store);
    Callbacks first, second, elsewhere;
    service->BeginGetForecast(luzern, false, first.Make());
    service->BeginGetForecast(luzern, false, second.Make()); // already pending here: never called
    other.BeginGetForecast(luzern, false, elsewhere.Make());
    EXPECT_EQ(service->GetPendingCount(), 1u);
    ASSERT_TRUE(ui.RunUntil([&] { return !first.calls.empty() && !elsewhere.calls.empty(); }));
    // Runs the UI work a little longer, so that a second call of a callback, or a late call of the
    // dropped one, would be seen.
    ui.RunUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(elsewhere.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(Asked("CH0007"), 1);
}

// The HTTP client is the process's: a weather service that lets go of its fetches,
// cancelled or dropped with the service, ends its own requests and no file download
// another object runs on the same client.
TEST_F(WeatherServiceTest, LettingGoOfItsFetchesLeavesAFileDownloadOfTheSameClientRunning)
{
    // The same round runs for each way of letting go: cancelling, cancelling and then dropping the
    // service, and dropping it alone.
    struct Case {
        const char *name;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        {"cancelled",
         [this] {
             service->CancelAllRequests();
         }},
        {"cancelled and dropped",
         [this] {
             service->CancelAllRequests();
             service.reset();
         }},
        {"dropped",
         [this] {
             service.reset();
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have dropped the service.
        if (!service)
            service = std::make_unique<AccuWeather>(log, store);
        // Neighbouring rounds use different cities: rounds 0, 1 and 2 give CH0008, CH0007 and
        // CH0008.
        const std::string code = "CH000" + std::to_string(8 - round % 2);
        const City city = Fresh(platform::text::FromUtf8(code).c_str());
        SetReply(code, Reply{200, kForecast, 1500});
        // CH0008 is used twice, so the counters are compared with their value at the start of the
        // round instead of with fixed numbers.
        const int askedBefore = Asked(code);
        Callbacks fetch;
        service->BeginGetForecast(city, true, fetch.Make());

        std::vector<HTTP::FileDownloadStatus::Value> ends;
        const std::u16string target = u"\\kept" + platform::text::FromUtf8(std::to_string(round++)) + u".bin";
        HTTP::HttpFileDownloader download(lodrin::WebURL(BString(server.Url16("/slow/20000"))),
                                          lodrin::URL(BString(target)));
        // The unary plus turns the lambda into a plain function pointer, with the address of ends
        // as its first argument. ends is declared before download, so it outlives it.
        download.OnCompletion.Connect(
            &ends, +[](std::vector<HTTP::FileDownloadStatus::Value> *seen, HTTP::HttpFileDownloader *,
                       HTTP::FileDownloadStatus::Value value, lodrin::LuaObjectRef) { seen->push_back(value); });
        download.StartDownload();
        // The forecast and the file, both running on the one client.
        ASSERT_EQ(HTTP::WinInetHTTPClient::Instance()->GetRequestCount(), 2u);
        // Let go of while the server holds the forecast's reply back.
        ASSERT_TRUE(ServerUntil([&] { return Asked(code) == askedBefore + 1; }, std::chrono::seconds(20)));
        c.letGo();
        // Looked at right after letting go, before the UI work runs again, so a cancellation made
        // by letGo itself would show here.
        EXPECT_NE(HTTP::WinInetHTTPClient::Instance()->GetRequestStatus(download.GetRequestID()),
                  HTTP::Status::Cancelled)
            << "the file download was cancelled with the forecasts";
        ASSERT_TRUE(ui.RunUntil([&] { return !ends.empty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(ends, std::vector<HTTP::FileDownloadStatus::Value>{HTTP::FileDownloadStatus::Success});
        EXPECT_TRUE(fetch.calls.empty()) << "a fetch let go of was called";
        if (service) {
            EXPECT_EQ(service->GetPendingCount(), 0u);
            EXPECT_EQ(AccuWeatherDownloadThread::Instance().GetDownloadStatus(city), 0);
        }
        // The forecast's reply, when not cancelled, is the coordinator's to end.
        ASSERT_TRUE(ServerUntil([&] { return Answered(code) == askedBefore + 1; }, std::chrono::seconds(20)));
        // Comes after the held-back reply is through, so the next round starts with no download of
        // this one left in the coordinator and again counts two requests.
        AccuWeatherDownloadThread::Instance().CancelRequests();
    }
}

TEST_F(WeatherServiceTest, AServiceGoneBeforeItsCompletionCallsNothing)
{
    const City lugano = Fresh(u"CH0009");
    SetReply("CH0009", Reply{200, kForecast, 500});
    Callbacks late;
    service->BeginGetForecast(lugano, false, late.Make());
    // The status leaves "downloading": the completion is posted, not yet run.
    store->SetIntValue(Store::kMemoryProvider, BString(u"Weather.DownloadStatus.CH0009"), 4);
    EXPECT_EQ(service->GetPendingCount(), 0u);
    service.reset();
    ui.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(late.calls.empty());
}

TEST_F(WeatherServiceTest, TheServerAddressIsATemplateWithOnePlaceForTheCode)
{
    AccuWeatherDownloadThread &coordinator = AccuWeatherDownloadThread::Instance();
    // The code is escaped before it goes into the template: the percent sign becomes %25, so a
    // "%ls" inside a code is not taken for a second place to fill in.
    EXPECT_EQ(coordinator.MakeForecastUrl(BString(u"A&B %ls")),
              BString(server.Url16("/forecast?code=A%26B%20%25ls")));

    // No place for the code, two places, and a place of the wrong kind. For each of them the
    // coordinator falls back to the built-in template.
    for (const char16_t *bad : {u"http://127.0.0.1/forecast?code=", u"http://x/%ls/%ls", u"http://x/%s"}) {
        store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"), BString(bad));
        AccuWeather reread(log, store);
        EXPECT_EQ(coordinator.GetUrlTemplate(),
                  BString(u"http://127.0.0.1:8470/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=Kx7mQv4P&version=1"
                          u"&device=lodrin"));
    }
    // The last bad address is still stored, so the built-in template is in use here. The access
    // code goes into it escaped, its space as %20.
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.AccessCode"), BString(u"other code"));
    AccuWeather coded(log, store);
    EXPECT_NE(coordinator.GetUrlTemplate().find(u"ac=other%20code&"), -1);
}

TEST_F(WeatherServiceTest, TheBundledForecastIsShownWithoutAskingTheServer)
{
    // A new device keeps one forecast, Lisboa's: the page shows it at once.
    const City lisboa = service->GetCityFromCode(BString(u"PT0001"));
    ASSERT_EQ(lisboa.cityName, u"Lisboa");
    bool answered = false;
    bool failed = true;
    service->BeginGetForecast(lisboa, false, [&](bool f, const City &) {
        answered = true;
        failed = f;
    });
    EXPECT_TRUE(answered) << "answered at once, from the cache";
    EXPECT_FALSE(failed);
    const auto kept = service->GetForecast(lisboa);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->city.cityName, u"Lisboa");
    EXPECT_EQ(kept->currentConditions.temperatureC, 19);
    EXPECT_EQ(kept->forecast.size(), 7u);
    // Runs work that is still posted before the counter is read, so a fetch waiting in the
    // dispatcher is not overlooked.
    ui.Get().ProcessAll();
    EXPECT_EQ(Asked("PT0001"), 0) << "nothing was fetched";
}

TEST_F(WeatherServiceTest, AnUnknownCodeGivesACityWithoutTexts)
{
    const City nobody = service->GetCityFromCode(BString(u"ZZ9999"));
    // An unknown code is no error: the city comes back with id 0 and empty texts, so callers have
    // to look at the id or the code.
    EXPECT_EQ(nobody.id, 0);
    EXPECT_EQ(nobody.cityName, u"");
    EXPECT_EQ(nobody.accuweatherCode, u"");
}

// Case and accents are ignored both in the typed text and in the names, so "zur", "Zür" and "ZÜR"
// find the same two cities. The limit cuts the list in id order: with a maximum of 1, "zur" gives
// Zürich alone.
TEST_F(WeatherServiceTest, SearchingAllCountriesIgnoresAccents)
{
    struct Case {
        const char16_t *text;
        int max;
        std::vector<std::u16string> expected; // in id order
    };
    const Case cases[] = {
        {u"zur", 15, {u"Zürich", u"Zürichberg"}},
        {u"Zür", 15, {u"Zürich", u"Zürichberg"}},
        {u"ZÜR", 15, {u"Zürich", u"Zürichberg"}},
        {u"koln", 15, {u"Köln"}},
        {u"Ceske", 15, {u"České Budějovice"}},
        {u"Zurich", 15, {u"Zürich", u"Zürichberg"}},
        {u"zurichb", 15, {u"Zürichberg"}},
        {u"zx", 15, {}},
        {u"zur", 1, {u"Zürich"}},
    };
    for (const Case &c : cases) {
        const auto found = service->SearchCities(BString(c.text), c.max);
        std::vector<std::u16string> names;
        for (int i = 0; i < found->GetCount(); ++i)
            names.emplace_back(found->GetItem(i)->cityName.view());
        EXPECT_EQ(names, c.expected) << platform::text::ToUtf8(c.text);
    }
    // A country's name counts too: every city of it, up to the count.
    EXPECT_EQ(service->SearchCities(BString(u"United"), 3)->GetCount(), 3);
}

} // namespace

TEST_F(WeatherServiceTest, AFailedFetchTellsWhyItFailed)
{
    // Each case sets up one cause of failure, and the last one has none, which shows that a reason
    // does not stick to the service after earlier failures.
    struct Case {
        const char16_t *code;
        const char *why;
        bool linkOff;
        bool refusingServer;
        Reply reply;
        bool downloadsOff;
        FetchFailure::Value expected;
    };
    const Case cases[] = {
        {u"CH0012", "data link off", true, false, Reply{}, false, FetchFailure::NoDataConnection},
        {u"CH0013", "nothing listens at the server's address", false, true, Reply{}, false,
         FetchFailure::ServerNotReached},
        {u"CH0014", "the server answers 503", false, false, Reply{503, "busy", 0}, false, FetchFailure::ServerError},
        {u"CH0010", "the server's replies cannot be read", false, false, Reply{200, "", 0}, false,
         FetchFailure::UnusableReply},
        {u"CH0011", "downloads are off", false, false, Reply{}, true, FetchFailure::NotAllowed},
        {u"CH0001", "the server answers", false, false, Reply{}, false, FetchFailure::None},
    };
    const BString served(server.Url16("/forecast?code=%ls"));
    // A port that was free a moment ago, with nothing listening on it, so that the connection is
    // refused.
    const BString refusing(platform::text::FromUtf8(
        "http://127.0.0.1:" + std::to_string(testsupport::LoopbackListener::FreePort()) + "/forecast?code=%ls"));
    for (const Case &c : cases) {
        const City city = Fresh(c.code);
        SetReply(std::string(c.code, c.code + 6), c.reply);
        store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"),
                              c.refusingServer ? refusing : served);
        // Comes after the address is stored, so that this round's fetch goes to the address of its
        // own case.
        AccuWeatherDownloadThread::Instance().Start();
        store->SetIntValue(Store::kPersistentProvider, BString(u"Data.AutoDownloadOff"), c.downloadsOff ? 1 : 0);
        ASSERT_TRUE(platform::net::SetDataLink(c.linkOff ? platform::net::DataLink::Off : platform::net::DataLink::On));

        // A failure left from an earlier fetch is no answer: each fetch starts afresh.
        AccuWeatherDownloadThread::Instance().SetFailure(city.accuweatherCode, FetchFailure::ServerError);
        Callbacks done;
        // A forced fetch ignores the download setting, so the case with downloads off has to ask
        // without force to be refused. The others are forced.
        service->BeginGetForecast(city, !c.downloadsOff, done.Make());
        // The wait is long because a reply that cannot be used is fetched several times before the
        // callback comes.
        ASSERT_TRUE(ui.RunUntil([&] { return !done.calls.empty(); }, std::chrono::seconds(20))) << c.why;
        EXPECT_EQ(done.calls[0].first, c.expected != FetchFailure::None) << c.why;
        EXPECT_EQ(service->GetFailureReason(city), c.expected) << c.why;
    }
}
