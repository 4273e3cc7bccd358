// Script classes "City" (a record of the cities database) and the search
// results "QueryResult" and "CountryQueryResult". A city's id crosses as an
// opaque 64-bit value ("__int64"), owned by the script that read it.
#include "foundation/SwigBinding.h"
#include "services/weather/CountryQueryResult.h"
#include "services/weather/QueryResult.h"
#include "swig/OpaqueValue.h"
#include "swig/weather/weatherluabindings.h"

#include <cstdint>

namespace Trelin::swig {

void LinkCityBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::CitiesDatabase::City;
using Trelin::Services::CitiesDatabase::CountryQueryResult;
using Trelin::Services::CitiesDatabase::QueryResult;

// The same layout as the file times of the core module's Time: both are "__int64".
struct Int64Value {
    std::int64_t value;
};

const TypeDeclaration<Int64Value> s_int64(WeatherModule(), "__int64 *");

// Each read makes a value of its own.
int GetId(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const City *self = SelfArg<City>(L);
        PushOpaqueCopy(L, Int64Value{self->id}, Type<Int64Value>::descriptor);
        return 1;
    });
}

// Takes a value read from a city (or any "__int64"); nil is refused.
int SetId(lua_State *L)
{
    return Guard(L, [L]() -> int {
        City *self = SelfArg<City>(L);
        self->id = Arg<const Int64Value &>(L, 2).value;
        return 0;
    });
}

const ClassBinding<City> s_city(WeatherModule(), {
    .name = "City",
    .pretty = "Trelin::Services::CitiesDatabase::City *",
    .destructor = DeleteObject<City>,
    .attributes = {
        {"id", &GetId, &SetId},
        {"cityName", FieldGet<&City::cityName>, FieldSet<&City::cityName>},
        {"state", FieldGet<&City::state>, FieldSet<&City::state>},
        {"country", FieldGet<&City::country>, FieldSet<&City::country>},
        {"accuweatherCode", FieldGet<&City::accuweatherCode>, FieldSet<&City::accuweatherCode>},
        {"latitude", FieldGet<&City::latitude>, FieldSet<&City::latitude>},
        {"longitude", FieldGet<&City::longitude>, FieldSet<&City::longitude>},
    },
    .scriptType = &City::s_pvSwigType,
});

const char kCollectionPretty[] = "ICollection<Trelin::Services::CitiesDatabase::City > *";

const ClassBinding<QueryResult> s_queryResult(WeatherModule(), {
    .name = "QueryResult",
    .pretty = "Trelin::Services::CitiesDatabase::QueryResult *",
    .destructor = &ReleaseCounted<QueryResult>,
    .bases = {Base<QueryResult, ICollection<City>>(kCollectionPretty)},
    .scriptType = &QueryResult::s_pvSwigType,
});

const ClassBinding<CountryQueryResult> s_countryResult(WeatherModule(), {
    .name = "CountryQueryResult",
    .pretty = "Trelin::Services::CitiesDatabase::CountryQueryResult *",
    .destructor = &ReleaseCounted<CountryQueryResult>,
    .bases = {Base<CountryQueryResult, ICollection<City>>(kCollectionPretty)},
    .scriptType = &CountryQueryResult::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
