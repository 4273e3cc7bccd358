// Script class "AccuWeather": the weather service for the weather pages, made by
// a script from the log and the settings store the application hands out.
#include "foundation/IScopedLog.h"
#include "foundation/SwigBinding.h"
#include "services/machine_status/Store.h"
#include "services/weather/AccuWeather.h"
#include "swig/CountedValue.h"
#include "swig/ServiceBindings.h"
#include "swig/weather/weatherluabindings.h"

#include <boost/intrusive_ptr.hpp>

#include <new>

namespace Trelin::swig {

// Empty because only the reference matters: OpenWeatherModule calls it, which ties this file, and
// the registering objects below, into the program. It stays outside the unnamed namespace so that
// the other file can link to it.
void LinkAccuWeatherBinding() {}

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::Store;
using Trelin::Services::CitiesDatabase::City;
using Trelin::Services::Weather::AccuWeather;

int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Constructing an intrusive_ptr from a raw pointer adds a reference, so log and store stay
        // alive here even if the script drops its own values. A null pointer gives an empty
        // intrusive_ptr.
        boost::intrusive_ptr<Trelin::Log::IScopedLog> log(OptionalObjectArg<Trelin::Log::IScopedLog>(L, 1));
        boost::intrusive_ptr<Store> store(OptionalObjectArg<Store>(L, 2));
        auto *service = new (std::nothrow) AccuWeather(log, store);
        // The final true gives the object to the script; the class's destructor entry,
        // DeleteObject, is the counterpart of the new above.
        PushObject(L, service, Type<AccuWeather>::descriptor, true);
        return 1;
    });
}

// The address of an overloaded member cannot be a template argument by itself; the cast names the
// overload that Method is to wrap.
constexpr auto kBeginGetForecast = static_cast<void (AccuWeather::*)(const City &, bool, const lodrin::LuaObjectRef &)>(
    &AccuWeather::BeginGetForecast);

int GetForecast(lua_State *L)
{
    return Guard(L, [L]() -> int {
        AccuWeather *self = SelfArg<AccuWeather>(L);
        const City &city = Arg<const City &>(L, 2);
        // The forecast is reference counted. The script value takes over the reference that the
        // call returns, and ReleaseCounted, the destructor of ForecastInfo's binding, gives it
        // back.
        PushAdopted(L, AdoptReference<Trelin::Services::Weather::ForecastInfo>([&] { return self->GetForecast(city); }));
        return 1;
    });
}

// The maximum count is optional; the overload is chosen by the count alone.
int SearchCities(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The count includes the object itself: service:SearchCities("Par") gives 2 and uses the
        // default maximum, while service:SearchCities("Par", 5) gives 3. An explicit nil counts as
        // well, so it goes to the integer conversion and does not select the default.
        const int count = lua_gettop(L);
        if (count != 2 && count != 3)
            RaiseNoMatch(L, "AccuWeather_SearchCities");
        AccuWeather *self = SelfArg<AccuWeather>(L);
        const BString text = Arg<BString>(L, 2);
        const int max = count == 3 ? Arg<int>(L, 3) : AccuWeather::kDefaultMaxResults;
        PushAdopted(L, AdoptReference<Trelin::Services::CitiesDatabase::QueryResult>(
                           [&] { return self->SearchCities(text, max); }));
        return 1;
    });
}

int SearchCitiesInCountry(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The same scheme as SearchCities, moved up by one for the country: 3 values use the
        // default maximum, 4 bring their own at index 4.
        const int count = lua_gettop(L);
        if (count != 3 && count != 4)
            RaiseNoMatch(L, "AccuWeather_SearchCitiesInCountry");
        AccuWeather *self = SelfArg<AccuWeather>(L);
        const BString text = Arg<BString>(L, 2);
        const BString country = Arg<BString>(L, 3);
        const int max = count == 4 ? Arg<int>(L, 4) : AccuWeather::kDefaultMaxResults;
        PushAdopted(L, AdoptReference<Trelin::Services::CitiesDatabase::QueryResult>(
                           [&] { return self->SearchCitiesInCountry(text, country, max); }));
        return 1;
    });
}

// The common frame of both country calls. Search is a template parameter, so each instance is an
// ordinary Lua C function that fits the method table; it receives L to read further arguments
// itself, still inside Guard.
template <auto Search>
int Countries(lua_State *L)
{
    return Guard(L, [L]() -> int {
        AccuWeather *self = SelfArg<AccuWeather>(L);
        PushAdopted(L, AdoptReference<Trelin::Services::CitiesDatabase::CountryQueryResult>([&] { return Search(L, *self); }));
        return 1;
    });
}

auto CountryList(lua_State *, AccuWeather &self) { return self.GetCountryList(); }
auto SearchCountries(lua_State *L, AccuWeather &self) { return self.SearchCountries(Arg<BString>(L, 2)); }

// A letter outside A to Z has no entry: 0.
int CountryLetterIndex(AccuWeather &self, int letter) { return self.GetCountryLetterIndex(letter); }
int CityLetterIndex(AccuWeather &self, int letter) { return self.GetCityLetterIndex(letter); }

// Scripts have always been told this when they write the focus index.
int RefuseFocusIndex(lua_State *L)
{
    // RaiseTop raises the value on top of the stack, so the message must be pushed directly before
    // it.
    lua_pushliteral(L, "This variable is immutable");
    RaiseTop(L);
}

// Log and store get a type declaration but no class here: New only has to recognise such values
// when a script passes them in.
const TypeDeclaration<Trelin::Log::IScopedLog> s_log(WeatherModule(), "Trelin::Log::IScopedLog *");
const TypeDeclaration<Store> s_store(WeatherModule(), "Trelin::Services::Store *");

// Methods with plain signatures go through the Method and Function templates; the handwritten ones
// return counted results or take an optional argument. The focus index can be read both as a
// method and as an attribute, but an assignment ends in RefuseFocusIndex.
const ClassBinding<AccuWeather> s_weather(WeatherModule(), {
    .name = "AccuWeather",
    .pretty = "Trelin::Services::Weather::AccuWeather *",
    .constructor = &New,
    .destructor = DeleteObject<AccuWeather>,
    .methods = {
        {"BeginGetForecast", Method<kBeginGetForecast>},
        {"GetForecast", &GetForecast},
        {"ClearCache", Method<&AccuWeather::ClearCache>},
        {"SearchCities", &SearchCities},
        {"SearchCitiesInCountry", &SearchCitiesInCountry},
        {"GetCountryList", &Countries<&CountryList>},
        {"SearchCountries", &Countries<&SearchCountries>},
        {"GetCityFromCode", Method<&AccuWeather::GetCityFromCode>},
        {"GetFailureReason", Method<&AccuWeather::GetFailureReason>},
        {"DownloadAllowed", Method<&AccuWeather::DownloadAllowed>},
        {"DownloadWhenRoaming", Method<&AccuWeather::DownloadWhenRoaming>},
        {"IsRoaming", Method<&AccuWeather::IsRoaming>},
        {"CancelAllRequests", Method<&AccuWeather::CancelAllRequests>},
        {"GetCountryLetterIndex", Function<&CountryLetterIndex>},
        {"GetCityLetterIndex", Function<&CityLetterIndex>},
        {"GetFocusIndex", Method<&AccuWeather::GetFocusIndex>},
    },
    .attributes = {
        {"FocusIndex", Method<&AccuWeather::GetFocusIndex>, &RefuseFocusIndex},
    },
    .scriptType = &AccuWeather::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
