/*
 * Answers a forecast request from the cache or turns it into a pending entry that waits on a
 * status setting in the memory store. BeginGetForecast lists the entry, connects it to the
 * setting's change event and hands the city to the shared coordinator. DownloadForecastCallback
 * takes the entry off the list once the status is final and posts the completion, which runs the
 * caller's callback. The event is connected with a raw entry pointer, so an entry is disconnected
 * before it is released. City and country searches go straight to the cities database.
 */
#include "services/weather/AccuWeather.h"

#include "foundation/CThreadDispatcher.h"
#include "foundation/EventArgument.h"
#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "foundation/RegistryKey.h"
#include "platform/net/DataLink.h"
#include "services/common/LogLine.h"
#include "services/weather/AccuWeatherDownloadThread.h"

namespace Trelin::Services::Weather {
namespace {

using Bstrlib::BString;
using CitiesDatabase::City;

std::u16string Text(const BString &text)
{
    return std::u16string(text.view());
}

// Builds the setting name that connecting, disconnecting and resetting must all share: code "123"
// gives "Weather.DownloadStatus.123".
BString StatusName(const BString &code)
{
    return BString(u"Weather.DownloadStatus.") + code;
}

// A script function called in protected mode with (failed, the city not owned).
ForecastCallback ScriptCallback(const lodrin::LuaObjectRef &function)
{
    // The lambda keeps its own copy of the function reference, since the call may come long after
    // BeginGetForecast has returned.
    return [function](bool failed, const City &city) {
        lua_State *L = function.GetState();
        // Without a script state there is nobody left to call, so the completion is dropped
        // quietly.
        if (!L)
            return;
        const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
        if (!record)
            return;
        // The height is saved before anything is pushed and restored at the end, so the script
        // stack is left balanced however the protected call turns out.
        const int top = lua_gettop(L);
        function.PushValue();
        lodrin::EventArgument<bool>::Push(*record, failed);
        lodrin::EventArgument<City>::Push(*record, city);
        lodrin::ProtectedCall(*record, 2, 0);
        lua_settop(L, top);
    };
}

} // namespace

void *AccuWeather::s_pvSwigType = nullptr;

AccuWeather::AccuWeather(boost::intrusive_ptr<Log::IScopedLog> log, boost::intrusive_ptr<Store> store)
    : m_log(std::move(log)), m_store(std::move(store))
{
    if (!CitiesDatabase::CitiesDatabase::IsOpen())
        CitiesDatabase::CitiesDatabase().Open();
    // Takes the dispatcher of the constructing thread, which is where completions will run; the
    // service must therefore be made on the UI thread.
    m_ui = CThreadDispatcher::Current()->GetHandle();
    m_dispatchId = m_ui.NewDispatchId();
    AccuWeatherDownloadThread &coordinator = AccuWeatherDownloadThread::Instance();
    // The coordinator is shared by the whole process, so each new service hands it its own log and
    // store. Without a log the child stays null, and null is passed on for the HTTP channel too.
    boost::intrusive_ptr<Log::IScopedLog> child =
        m_log ? m_log->GetLog(BString(u"WeatherDownloadThread")) : boost::intrusive_ptr<Log::IScopedLog>();
    coordinator.SetLog(child);
    coordinator.GetHttpClient().SetLogChannel(child ? child->GetLog(BString(u"HTTP")) : nullptr);
    coordinator.SetStore(m_store);
    coordinator.Start();
    m_cache = coordinator.GetCache();
}

AccuWeather::~AccuWeather()
{
    Trace(0, u"Destructing weather");
    // Each entry is disconnected while it still lives; clearing the list first could leave the
    // store's events pointing at freed entries.
    for (const auto &entry : m_pending)
        Disconnect(*entry);
    m_pending.clear();
    // Completions posted and not yet run go with their entries.
    m_ui.CancelAll(m_dispatchId);
}

void AccuWeather::Trace(int level, const std::u16string &text)
{
    LogLine::Write(m_log, level, text);
}

void AccuWeather::Disconnect(DownloadListEntry &entry)
{
    if (!m_store)
        return;
    if (IStorageProvider::ChangedEvent *event =
            m_store->GetValueChangedEvent(Store::kMemoryProvider, StatusName(entry.city.accuweatherCode)))
        event->Disconnect(&entry, &AccuWeather::DownloadForecastCallback);
}

bool AccuWeather::DownloadWhenRoaming()
{
    return m_store && m_store->GetIntValue(Store::kPersistentProvider, BString(u"Data.DownloadWhenRoaming")) == 1;
}

bool AccuWeather::IsRoaming()
{
    RegistryKey phone(RegistryKey::RootKey::LocalMachine, BString(u"System\\State\\Phone"));
    // Starts at 0, so a read that leaves it untouched counts as not roaming.
    std::uint32_t status = 0;
    phone.GetDWORD(BString(u"Status"), status);
    return (status & platform::net::kRoamingBit) != 0;
}

bool AccuWeather::DownloadAllowed()
{
    // Tested first, so switching automatic downloads off wins over permission to download when
    // roaming. Without a store both settings count as unset and only the roaming state decides.
    if (m_store && m_store->GetIntValue(Store::kPersistentProvider, BString(u"Data.AutoDownloadOff")) == 1)
        return false;
    if (DownloadWhenRoaming())
        return true;
    return !IsRoaming();
}

void AccuWeather::BeginGetForecast(const City &city, bool forceUpdate, const lodrin::LuaObjectRef &callback)
{
    BeginGetForecast(city, forceUpdate, ScriptCallback(callback));
}

void AccuWeather::BeginGetForecast(const City &city, bool forceUpdate, ForecastCallback callback)
{
    Trace(1, u"Beginning async fetch of weather for " + Text(city.cityName));
    Trace(0, u"Checking to see if city's weather data is already downloaded.");
    // A forced update skips the permission check as well as the cache, so it downloads even where
    // DownloadAllowed would say no.
    if (!forceUpdate) {
        // Any positive download time is enough; the age of the forecast is not considered here.
        if (m_cache && m_cache->GetDownloadTime(city) > 0) {
            Trace(0, u"Weather data exists in sqlite database.");
            if (callback)
                callback(false, city);
            return;
        }
        Trace(0, u"Weather does not exist in database.");
        if (!DownloadAllowed()) {
            // Recorded before the callback runs, so that the callback can already ask
            // GetFailureReason for the cause.
            AccuWeatherDownloadThread::Instance().SetFailure(city.accuweatherCode, FetchFailure::NotAllowed);
            if (callback)
                callback(true, city);
            return;
        }
    }
    // Matched by code, the same key that names the status setting, so a code has at most one entry
    // and one subscription in this service.
    for (const auto &entry : m_pending) {
        if (entry->city.accuweatherCode == city.accuweatherCode) {
            Trace(0, u"WebURL Exists in Download Queue.  Skipping Current Request.");
            return;
        }
    }
    auto entry = std::make_shared<DownloadListEntry>();
    entry->owner = this;
    entry->callback = std::move(callback);
    entry->city = city;
    // The list's shared pointer keeps the entry alive for the raw pointer connected below. Listing
    // and connecting both come before Download, so a status change made during that call already
    // finds the entry.
    m_pending.push_back(entry);
    if (m_store) {
        if (IStorageProvider::ChangedEvent *event =
                m_store->GetValueChangedEvent(Store::kMemoryProvider, StatusName(city.accuweatherCode)))
            event->Connect(entry.get(), &AccuWeather::DownloadForecastCallback);
    }
    AccuWeatherDownloadThread::Instance().Download(city);
}

void AccuWeather::DownloadForecastCallback(DownloadListEntry *entry)
{
    if (!entry || !entry->owner) {
        // Nothing to tell: the entry names no service.
        return;
    }
    AccuWeather &self = *entry->owner;
    const int status = AccuWeatherDownloadThread::Instance().GetDownloadStatus(entry->city);
    self.Trace(0, u"callback for " + Text(entry->city.cityName) + u" " + LogLine::Number(status));
    // Still in progress: the entry stays listed and connected, and a later change of the setting
    // comes back here.
    if (status == AccuWeatherDownloadThread::kQueued || status == AccuWeatherDownloadThread::kDownloading)
        return;
    // Disconnected before the entry leaves the list, so further status changes no longer reach it.
    self.Disconnect(*entry);
    // Takes a share of the ownership before the erase; otherwise erasing the list's pointer could
    // free the entry that is still in use here. If it stays null, the entry was already taken off
    // the list and nothing is left to report.
    std::shared_ptr<DownloadListEntry> owned;
    for (auto it = self.m_pending.begin(); it != self.m_pending.end(); ++it) {
        if (it->get() == entry) {
            owned = *it;
            self.m_pending.erase(it);
            break;
        }
    }
    if (!owned)
        return;
    const bool failed = status == AccuWeatherDownloadThread::kFailed;
    // Posted, not called, so the callback runs outside the store's change event. By then the entry
    // is off the list, and the callback may ask for the same city again. The lambda keeps the
    // entry alive but not the service, which is why the destructor cancels this dispatch id.
    self.m_ui.Post(self.m_dispatchId, [owned, failed] { owned->owner->OnDownloadComplete(*owned, failed); });
}

void AccuWeather::OnDownloadComplete(DownloadListEntry &entry, bool failed)
{
    // A fetch may be started without a callback; it then only fills the cache or the failure
    // reason.
    if (entry.callback)
        entry.callback(failed, entry.city);
}

int AccuWeather::GetFailureReason(const City &city) const
{
    return AccuWeatherDownloadThread::Instance().GetFailure(city.accuweatherCode);
}

boost::intrusive_ptr<ForecastInfo> AccuWeather::GetForecast(const City &city)
{
    Trace(1, u"Getting forecast for " + Text(city.cityName) + u" from cache.");
    return m_cache ? m_cache->GetForecast(city) : nullptr;
}

void AccuWeather::ClearCache(const City &city)
{
    if (m_cache)
        m_cache->DeleteForecast(city.id);
}

boost::intrusive_ptr<CitiesDatabase::QueryResult> AccuWeather::SearchCities(const BString &text, int maxResults)
{
    auto byName = std::make_shared<CitiesDatabase::WhereCondition>();
    // A prefix match: the text "Par" becomes the pattern "Par%".
    byName->SetCondition(BString(u"cityName"), database::Like, text + u"%");
    auto byCountry = std::make_shared<CitiesDatabase::WhereCondition>();
    byCountry->SetCondition(BString(u"country"), database::Like, text + u"%");
    // The country condition is joined into byName, so that one condition carries both to Select.
    byName->Or(byCountry);
    CitiesDatabase::SortBy sort;
    // Sorting by id settles which rows the limit keeps: with the default of 15, the 15 matches
    // with the lowest ids.
    sort.SetSortField(BString(u"id"));
    CitiesDatabase::Limit limit;
    BString count;
    count.format(u"%i", maxResults);
    limit.SetLimit(count);
    return m_cities.Select(byName.get(), &sort, &limit);
}

boost::intrusive_ptr<CitiesDatabase::QueryResult> AccuWeather::SearchCitiesInCountry(const BString &text,
                                                                                     const BString &country, int)
{
    return m_cities.SearchCitiesInCountry(text, country);
}

boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> AccuWeather::GetCountryList()
{
    return m_cities.GetCountryList();
}

boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> AccuWeather::SearchCountries(const BString &text)
{
    return m_cities.SearchCountries(text);
}

City AccuWeather::GetCityFromCode(const BString &code)
{
    CitiesDatabase::WhereCondition where;
    where.SetCondition(BString(u"accuweatherCode"), database::Equals, code);
    CitiesDatabase::Limit limit;
    limit.SetLimit(BString(u"1"));
    boost::intrusive_ptr<CitiesDatabase::QueryResult> found = m_cities.Select(&where, nullptr, &limit);
    // Returned as a copy, because the query result that holds the item is released on return.
    if (found->GetCount() == 1)
        return *found->GetItem(0);
    return City();
}

void AccuWeather::CancelAllRequests()
{
    Trace(1, u"Cancelling all AccuWeather Requests.");
    AccuWeatherDownloadThread &coordinator = AccuWeatherDownloadThread::Instance();
    // The client is the process's: a page's file download on it is not ours to end.
    coordinator.CancelRequests();
    // Moved into a local list, so the entries live until the loop is done while the service
    // already counts none as pending. Completions posted earlier have left the list and still run.
    const auto pending = std::move(m_pending);
    // A moved-from list has no guaranteed content, so it is emptied explicitly.
    m_pending.clear();
    for (const auto &entry : pending) {
        // Must come before the reset below: writing 0 changes the status setting, and an entry
        // still connected would take that for the end of its download and report to its caller.
        Disconnect(*entry);
        if (m_store)
            m_store->SetIntValue(Store::kMemoryProvider, StatusName(entry->city.accuweatherCode), 0);
    }
}

} // namespace Trelin::Services::Weather
