#pragma once
// The one coordinator of forecast downloads in the process. Despite its name it
// owns no thread: on the UI thread it hands forecast requests to the shared HTTP
// client, parses a successful reply, stores it in the forecast cache, and
// publishes each city's download status in the settings store (in-memory setting
// "Weather.DownloadStatus." + the city's code: 0 idle, 1 queued, 2 downloading,
// 3 stored, 4 failed), where the weather services and the pages watch it.
//
// A reply that is empty, cannot be parsed or cannot be stored is fetched again a
// bounded number of times, each after a longer wait, and then counts as failed.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "services/common/DelayedCalls.h"
#include "services/http/ConnectionManager.h"
#include "services/http/MemoryWebRequest.h"
#include "services/http/WinInetHTTPClient.h"
#include "services/machine_status/Store.h"
#include "services/weather/City.h"
#include "services/weather/FetchFailure.h"
#include "services/weather/ForecastCache.h"
#include "services/weather/ForecastInfo.h"

namespace Trelin::Services::Weather {

class AccuWeatherDownloadThread {
public:
    static constexpr int kIdle = 0;
    static constexpr int kQueued = 1;
    static constexpr int kDownloading = 2;
    static constexpr int kStored = 3;
    static constexpr int kFailed = 4;
    // Attempts of one download whose replies cannot be used, and the wait before
    // the second (doubled before each later one).
    static constexpr int kMaxAttempts = 3;
    static constexpr std::chrono::milliseconds kFirstRetryDelay{500};
    // The access code the forecast server expects, unless the setting names another.
    static constexpr const char16_t *kDefaultAccessCode = u"Kx7mQv4P";
    // The emulated phone's weather server: our own forecast server on this machine.
    static constexpr const char16_t *kDefaultServer = u"127.0.0.1:8470";

    // Made on first use (on the UI thread) in the service registry in force, and
    // ended with it.
    static AccuWeatherDownloadThread &Instance();

    void SetLog(boost::intrusive_ptr<Log::IScopedLog> log) { m_log = std::move(log); }
    void SetStore(boost::intrusive_ptr<Store> store) { m_store = std::move(store); }
    const boost::intrusive_ptr<Log::IScopedLog> &GetLog() const noexcept { return m_log; }

    // Reads the address template from the settings ("Weather.ServerURLOverride",
    // else the default with "Weather.AccessCode") and makes the cache once.
    void Start();
    boost::intrusive_ptr<ForecastCache> GetCache() const { return m_cache; }
    HTTP::WinInetHTTPClient &GetHttpClient() const { return *m_httpClient; }
    const Bstrlib::BString &GetUrlTemplate() const noexcept { return m_urlTemplate; }

    int GetDownloadStatus(const CitiesDatabase::City &city);
    void SetDownloadStatus(const Bstrlib::BString &code, int value);
    // Why the city's last fetch failed; None while one runs or after one succeeded.
    FetchFailure::Value GetFailure(const Bstrlib::BString &code) const;
    void SetFailure(const Bstrlib::BString &code, FetchFailure::Value failure);
    // The template with its one "%ls" replaced by the URL-encoded code.
    Bstrlib::BString MakeForecastUrl(const Bstrlib::BString &code) const;
    void Download(const CitiesDatabase::City &city);
    void OnStatusChange(HTTP::RequestID id, HTTP::Status::Value status);
    // Forgets every request and waiting retry (the HTTP client's requests are
    // the caller's to cancel).
    void ClearRequests();
    // Cancels its own requests on the shared HTTP client, then forgets them and
    // every waiting retry; other users' requests on the client go on.
    void CancelRequests();
    std::size_t GetRequestCount() const noexcept { return m_requests.size(); }

    static boost::intrusive_ptr<ForecastInfo> ParseForecast(char *text, Log::IScopedLog *log);
    // Whether a template holds exactly one "%ls" (the one place for the code).
    static bool IsValidTemplate(const Bstrlib::BString &text);
    static Bstrlib::BString UrlEncode(const Bstrlib::BString &text);

private:
    struct DownloadEntry {
        boost::intrusive_ptr<HTTP::MemoryWebRequest> request;
        CitiesDatabase::City city;
        int attempt = 1;
        // A connection to the server was tried: the data connection had come up.
        bool triedServer = false;
    };

    AccuWeatherDownloadThread();
    void Issue(const CitiesDatabase::City &city, int attempt);
    // Another attempt after a reply that could not be used, or the end as failed.
    void Retry(const DownloadEntry &entry);
    void Failed(const CitiesDatabase::City &city, FetchFailure::Value failure);
    Bstrlib::BString StatusName(const Bstrlib::BString &code) const;

    boost::intrusive_ptr<Store> m_store;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    ConnectionManager m_connectionManager;
    boost::intrusive_ptr<ForecastCache> m_cache;
    Bstrlib::BString m_urlTemplate;
    boost::intrusive_ptr<HTTP::WinInetHTTPClient> m_httpClient;
    std::map<HTTP::RequestID, DownloadEntry> m_requests;
    std::map<Bstrlib::BString, FetchFailure::Value> m_failures;
    DelayedCalls m_retries;
};

} // namespace Trelin::Services::Weather
