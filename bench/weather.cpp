// The weather side's hot paths, each beside its reference; every server runs as
// a process of its own, so only the client is measured in this one:
// - a 5 MB gzip body downloaded over loopback from a file server (MB/s, and posts
//   to the UI thread per MB) against reading the same 5 MB from a file;
// - one forecast fetched by the weather service from trelin-forecast-server,
//   parsed and stored, as the weather pages ask for it;
// - one forecast parsed, stored in the cache and read back, step by step;
// - the cities of a country of 50,000, sorted with the locale collation, against
//   the same query in plain binary order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "services/http/MemoryStream.h"
#include "services/http/WinInetHTTPClient.h"
#include "services/weather/CitiesConnection.h"
#include "services/weather/CitiesDatabase.h"
#include "services/weather/ForecastCache.h"
#include "services/weather/ForecastParser.h"
#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/reader.h"
#include "bench/ProcessFixtures.h"
#include "bench/ServerProcess.h"
#include "foundation/LogManager.h"
#include "services/machine_status/Store.h"
#include "services/weather/AccuWeather.h"
#include "tests/support/ForecastServerProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDeviceRoot.h"

#include <zlib.h>

namespace {

using namespace Trelin::Services;
using Bstrlib::BString;

constexpr std::size_t kBody = HTTP::MemoryStream::kLimit; // 5,000,000 bytes

// The body gzip-compressed into a file the file server hands out.
bool WriteGzipFile(const std::string &path, const std::string &body)
{
    gzFile file = gzopen(path.c_str(), "wb6");
    if (!file)
        return false;
    const bool written = gzwrite(file, body.data(), unsigned(body.size())) == int(body.size());
    return gzclose(file) == Z_OK && written;
}

void BM_Download5MBGzipOnLoopback(benchmark::State &state)
{
    BenchRoot();
    BenchUi();
    // Removed with the run, unlike the device root the services keep.
    testsupport::TempDeviceRoot folder(testsupport::TempDeviceRoot::Use::Folder,
                                       testsupport::TempDeviceRoot::Storage::Memory);
    const std::string served = folder.Path();
    if (!WriteGzipFile(served + "/five.gz", testsupport::LoopbackHttpServer::Pattern(kBody))) {
        state.SkipWithError("the body could not be written");
        return;
    }
    benchserver::ServerProcess server({TRELIN_DOWNLOAD_FILE_SERVER, served}, "port ");
    if (server.Port() == 0) {
        state.SkipWithError("the file server did not start");
        return;
    }
    auto client = HTTP::WinInetHTTPClient::Instance();
    const std::string url = server.Url("/five.gz");
    std::size_t posts = 0;
    for (auto _ : state) {
        auto body = std::make_shared<HTTP::MemoryStream>();
        HTTP::HttpRequest request;
        request.url = lodrin::WebURL(BString(std::u16string(url.begin(), url.end())));
        bool done = false;
        const std::size_t before = BenchUi().Wakes();
        client->SubmitRequest(request, [&](HTTP::RequestID, HTTP::Status::Value status) { done = status >= 7; },
                              nullptr, body, 2);
        BenchUi().RunUntil([&] { return done; }, std::chrono::seconds(60));
        posts += BenchUi().Wakes() - before;
        if (body->Size() != kBody)
            state.SkipWithError("the body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody));
    state.counters["posts/MB"] = benchmark::Counter(static_cast<double>(posts) * 1e6 / (state.iterations() * kBody));
}
BENCHMARK(BM_Download5MBGzipOnLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Read5MBFromDisk(benchmark::State &state)
{
    const std::string path = BenchRoot().Path() + "/five.bin";
    std::ofstream(path, std::ios::binary) << testsupport::LoopbackHttpServer::Pattern(kBody);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        auto body = std::make_shared<HTTP::MemoryStream>();
        char block[576];
        while (in.read(block, sizeof block) || in.gcount() > 0)
            body->write(block, in.gcount());
        benchmark::DoNotOptimize(body->Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody));
}
BENCHMARK(BM_Read5MBFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// One forecast as a weather page asks for it: the service fetches it from the
// forecast server, parses and stores it, and reports.
void BM_ForecastFromTheForecastServer(benchmark::State &state)
{
    BenchRoot();
    BenchUi();
    testsupport::ForecastServerProcess server(TRELIN_FORECAST_SERVER,
                                              BenchRoot().Path() + "/Windows/qxv/forecast-server/climate.txt");
    if (server.Port() <= 0) {
        state.SkipWithError("the forecast server did not start");
        return;
    }
    static Trelin::Log::LogManager *const logs = new Trelin::Log::LogManager(); // kept by the forecast cache to the end
    boost::intrusive_ptr<Store> store(new Store());
    const std::string port = std::to_string(server.Port());
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"),
                          BString(u"http://127.0.0.1:" + std::u16string(port.begin(), port.end()) +
                                  u"/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=Kx7mQv4P&version=1&device=lodrin"));
    Weather::AccuWeather service(logs->CreateLog(BString(u"Weather")), store);
    CitiesDatabase::City city = service.GetCityFromCode(BString(u"IT0022"));
    for (auto _ : state) {
        service.ClearCache(city);
        bool called = false, failed = true;
        service.BeginGetForecast(city, false, [&](bool result, const CitiesDatabase::City &) {
            called = true;
            failed = result;
        });
        if (!BenchUi().RunUntil([&] { return called; }, std::chrono::seconds(30)) || failed) {
            state.SkipWithError("the forecast did not arrive");
            break;
        }
    }
    store->SetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"), BString(u""));
}
BENCHMARK(BM_ForecastFromTheForecastServer)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string ForecastText()
{
    std::string text = "<?xml version=\"1.0\"?><weather><current><temp c=\"18\" f=\"64\"/>"
                       "<condition icon=\"2\">Mostly Sunny</condition></current><forecast>";
    const char *names[] = {"Today", "Tonight", "Tomorrow", "Tomorrow Night", "Wed", "Thu", "Fri"};
    for (const char *name : names)
        text += std::string("<day><date>06/01/2024</date><name>") + name +
                "</name><condition icon=\"12\">Showers</condition><low c=\"9\" f=\"48\"/><high c=\"19\" f=\"66\"/>"
                "<winddir direction=\"SW\"/><windspd kph=\"11\" mph=\"7\"/><uvi>5</uvi></day>";
    return text + "</forecast></weather>";
}

void BM_ParseForecast(benchmark::State &state)
{
    const std::string reply = ForecastText();
    for (auto _ : state) {
        std::vector<char> text(reply.begin(), reply.end());
        text.push_back('\0');
        benchmark::DoNotOptimize(Weather::ForecastParser::Parse(text.data(), nullptr));
    }
}
BENCHMARK(BM_ParseForecast);

void BM_StoreForecast(benchmark::State &state)
{
    BenchRoot();
    std::string reply = ForecastText();
    auto forecast = Weather::ForecastParser::Parse(reply.data(), nullptr);
    forecast->city.id = 77;
    forecast->lastUpdate = Time::GetNow();
    boost::intrusive_ptr<Weather::ForecastCache> cache(new Weather::ForecastCache(nullptr));
    for (auto _ : state)
        cache->Store(forecast);
}
BENCHMARK(BM_StoreForecast)->Unit(benchmark::kMicrosecond);

void BM_ReadForecast(benchmark::State &state)
{
    BenchRoot();
    std::string reply = ForecastText();
    auto forecast = Weather::ForecastParser::Parse(reply.data(), nullptr);
    forecast->city.id = 78;
    forecast->lastUpdate = Time::GetNow();
    boost::intrusive_ptr<Weather::ForecastCache> cache(new Weather::ForecastCache(nullptr));
    cache->Store(forecast);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->GetForecast(forecast->city));
}
BENCHMARK(BM_ReadForecast)->Unit(benchmark::kMicrosecond);

// A cities database of 50,000 names in one country, some with accents, opened as
// the process's connection.
void OpenLargeCities()
{
    static bool opened = false;
    if (opened)
        return;
    opened = true;
    BenchRoot();
    sqlite3x::connection build;
    build.open(u"\\Windows\\qxv\\databases\\cities.db");
    build.executenonquery(u"begin;");
    sqlite3x::command insert(build, u"insert into cities(id, cityName, country, state, accuweatherCode) "
                                    u"values(?, ?, 'Largeland', '', ?);");
    const char16_t *syllables[] = {u"ka", u"lü", u"mo", u"ré", u"sa", u"tö", u"vi", u"zå", u"be", u"no"};
    for (int i = 0; i < 50000; ++i) {
        // Five syllables from the five digits of i, scrambled so that ids and names
        // do not run in the same order.
        std::u16string name;
        for (int n = (i * 7919) % 50000, k = 0; k < 5; ++k, n /= 10)
            name += syllables[n % 10];
        const std::string code = "LL" + std::to_string(i);
        insert.bind(1, static_cast<std::int64_t>(100000 + i));
        insert.bind(2, BString(name));
        insert.bind(3, BString(std::u16string(code.begin(), code.end())));
        insert.executenonquery();
    }
    build.executenonquery(u"commit;");
    build.close();
    CitiesDatabase::CitiesDatabase().Open();
}

void BM_CitiesOfACountryInTheLocaleOrder(benchmark::State &state)
{
    OpenLargeCities();
    CitiesDatabase::CitiesDatabase cities;
    for (auto _ : state)
        benchmark::DoNotOptimize(cities.SearchCitiesInCountry(BString(u""), BString(u"Largeland"))->GetCount());
}
BENCHMARK(BM_CitiesOfACountryInTheLocaleOrder)->Unit(benchmark::kMillisecond);

void BM_CitiesOfACountryInBinaryOrder(benchmark::State &state)
{
    OpenLargeCities();
    auto connection = CitiesDatabase::CitiesConnection::Get();
    for (auto _ : state) {
        sqlite3x::command select(*connection, u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) "
                                              u"LIKE ? OR state LIKE ?) order by cityName;");
        select.bind(1, BString(u"Largeland"));
        select.bind(2, BString(u"%"));
        select.bind(3, BString(u"%"));
        std::vector<std::int64_t> ids;
        sqlite3x::reader rows = select.executereader();
        while (rows.read())
            ids.push_back(rows.getint64(0));
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_CitiesOfACountryInBinaryOrder)->Unit(benchmark::kMillisecond);

} // namespace
