#pragma once
// The weather pages' service: city and country searches in the installed cities
// database, forecasts read from the forecast cache, and forecast fetches that end
// in a callback. Fetches go to the process-wide download coordinator; a pending
// fetch follows its city's download status setting and ends when the status
// leaves "queued" and "downloading". Several services may exist at once; they
// share the coordinator, its HTTP client and its cache. UI thread only.
//
// Completions are posted to the UI dispatcher under the service's own dispatch
// id, cancelled when the service goes, so no callback outlives it.
#include <cstdint>
#include <list>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/DispatcherHandle.h"
#include "foundation/IScopedLog.h"
#include "foundation/LuaObjectRef.h"
#include "services/machine_status/Store.h"
#include "services/weather/CitiesDatabase.h"
#include "services/weather/DownloadListEntry.h"
#include "services/weather/ForecastCache.h"
#include "services/weather/IWeatherProvider.h"

namespace Trelin::Services::Weather {

class AccuWeather : public IWeatherProvider {
public:
    // Set by the script binding of the class.
    static void *s_pvSwigType;
    static constexpr int kDefaultMaxResults = 15;

    // Opens the cities database when the process has not yet.
    AccuWeather(boost::intrusive_ptr<Log::IScopedLog> log, boost::intrusive_ptr<Store> store);
    ~AccuWeather() override;
    AccuWeather(const AccuWeather &) = delete;
    AccuWeather &operator=(const AccuWeather &) = delete;

    // With a cached forecast (and no forceUpdate), or when downloads are not allowed,
    // the callback runs before this returns; otherwise it runs once the download
    // ends. A city already pending here keeps its first callback; a second one is
    // never called.
    void BeginGetForecast(const CitiesDatabase::City &city, bool forceUpdate, ForecastCallback callback);
    // The same for a script function, called with (failed, city).
    void BeginGetForecast(const CitiesDatabase::City &city, bool forceUpdate, const lodrin::LuaObjectRef &callback);

    // From the cache only; null when it holds nothing for the city.
    boost::intrusive_ptr<ForecastInfo> GetForecast(const CitiesDatabase::City &city) override;
    void ClearCache(const CitiesDatabase::City &city);
    // Cities whose name or country begins with text, at most maxResults, in id order.
    boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCities(const Bstrlib::BString &text,
                                                                   int maxResults = kDefaultMaxResults) override;
    // maxResults is accepted and not used.
    boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCitiesInCountry(const Bstrlib::BString &text,
                                                                            const Bstrlib::BString &country,
                                                                            int maxResults = kDefaultMaxResults);
    boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> GetCountryList();
    boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> SearchCountries(const Bstrlib::BString &text);
    // A city with empty texts (and id 0) when no city or several have the code.
    CitiesDatabase::City GetCityFromCode(const Bstrlib::BString &code);

    // Why the city's last fetch failed (FetchFailure); None if it did not.
    int GetFailureReason(const CitiesDatabase::City &city) const;

    bool DownloadAllowed();
    bool DownloadWhenRoaming();
    bool IsRoaming();
    // Cancels the coordinator's forecast requests (not the file downloads or other
    // requests that share its HTTP client), resets every pending city's status to
    // 0 and drops the pending fetches without calling them.
    void CancelAllRequests();

    int GetCountryLetterIndex(int n) const { return m_cities.GetCountryLetterIndex(n); }
    int GetCityLetterIndex(int n) const { return m_cities.GetCityLetterIndex(n); }
    int GetFocusIndex() const { return m_cities.GetFocusIndex(); }

    // Pending fetches (tests and diagnostics).
    std::size_t GetPendingCount() const noexcept { return m_pending.size(); }

    // The status setting of the entry's city changed.
    static void DownloadForecastCallback(DownloadListEntry *entry);
    void OnDownloadComplete(DownloadListEntry &entry, bool failed);

private:
    void Disconnect(DownloadListEntry &entry);
    void Trace(int level, const std::u16string &text);

    std::list<std::shared_ptr<DownloadListEntry>> m_pending;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    CitiesDatabase::CitiesDatabase m_cities;
    boost::intrusive_ptr<Store> m_store;
    boost::intrusive_ptr<ForecastCache> m_cache;
    // Where completions go, and the id they go under: cancelled there as it ends.
    DispatcherHandle m_ui;
    std::uint32_t m_dispatchId = 0;
};

} // namespace Trelin::Services::Weather
