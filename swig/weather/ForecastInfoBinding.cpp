// Script classes of a forecast: "ForecastInfo", its "CurrentConditions", the
// periods "ForecastPoint" and their list "vector_forecastpoint". The city, the
// conditions and the list read from a forecast point into it, so each such value
// keeps its forecast alive; points read from the list are copies.
#include "foundation/SwigBinding.h"
#include "services/common/Time.h"
#include "services/weather/ForecastInfo.h"
#include "swig/ServiceBindings.h"
#include "swig/VectorBinding.h"
#include "swig/weather/weatherluabindings.h"

#include <stdexcept>

namespace Trelin::swig {

// Called by OpenWeatherModule so that this file, with its registering objects, is linked in.
void LinkForecastInfoBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::Time;
using Trelin::Services::CitiesDatabase::City;
using Trelin::Services::Weather::CurrentConditions;
using Trelin::Services::Weather::Forecast;
using Trelin::Services::Weather::ForecastInfo;
using Trelin::Services::Weather::ForecastPoint;

// What the list's max_size has always answered.
constexpr int kMaxSize = 20164;

// A member object of the value at index 1, not owned: it keeps that value alive.
template <auto P>
int MemberGet(lua_State *L)
{
    return Guard(L, [L]() -> int {
        using F = FieldOf<decltype(P)>;
        // FieldOf takes the owning class and the member's type from the member pointer, so one
        // template serves the city, the conditions and the list.
        auto *self = SelfArg<typename F::Class>(L);
        // The pushed pointer leads into the parent, so a script that sets temperatureC on
        // info.currentConditions changes the forecast itself. The last argument is the stack index
        // of the value to keep alive.
        PushDependent(L, &(self->*P), Type<typename F::Value>::descriptor, 1);
        return 1;
    });
}

// A new time owned by the script.
Time GetLastUpdate(ForecastInfo &self) { return self.lastUpdate; }
// Reading gives a copy, unlike the members served by MemberGet: changing a time read earlier
// leaves the forecast as it was until the script assigns it back here.
void SetLastUpdate(ForecastInfo &self, const Time &time) { self.lastUpdate = time; }

const TypeDeclaration<Time> s_time(WeatherModule(), "Trelin::Services::Time *");

// Forecasts are shared by reference count, so collecting a script value drops one reference and
// does not delete the object. There is no constructor entry; scripts get forecasts from the
// weather service.
const ClassBinding<ForecastInfo> s_info(WeatherModule(), {
    .name = "ForecastInfo",
    .pretty = "Trelin::Services::Weather::ForecastInfo *",
    .destructor = &ReleaseCounted<ForecastInfo>,
    .attributes = {
        {"lastUpdate", Function<&GetLastUpdate>, Function<&SetLastUpdate>},
        {"city", &MemberGet<&ForecastInfo::city>, FieldSet<&ForecastInfo::city>},
        {"currentConditions", &MemberGet<&ForecastInfo::currentConditions>,
         FieldSet<&ForecastInfo::currentConditions>},
        {"forecast", &MemberGet<&ForecastInfo::forecast>, FieldSet<&ForecastInfo::forecast>},
    },
    .scriptType = &ForecastInfo::s_pvSwigType,
});

// DeleteObject concerns values the script owns; conditions read through a ForecastInfo are pushed
// as dependents and belong to their forecast.
const ClassBinding<CurrentConditions> s_current(WeatherModule(), {
    .name = "CurrentConditions",
    .pretty = "Trelin::Services::Weather::CurrentConditions *",
    .destructor = DeleteObject<CurrentConditions>,
    .attributes = {
        {"condition", FieldGet<&CurrentConditions::condition>, FieldSet<&CurrentConditions::condition>},
        {"conditionString", FieldGet<&CurrentConditions::conditionString>,
         FieldSet<&CurrentConditions::conditionString>},
        {"temperatureC", FieldGet<&CurrentConditions::temperatureC>, FieldSet<&CurrentConditions::temperatureC>},
        {"temperatureF", FieldGet<&CurrentConditions::temperatureF>, FieldSet<&CurrentConditions::temperatureF>},
    },
    .scriptType = &CurrentConditions::s_pvSwigType,
});

// The script attribute takes its name from the C++ field, so renaming a field in ForecastPoint
// also renames what scripts must write.
#define TRELIN_POINT_FIELD(name) {#name, FieldGet<&ForecastPoint::name>, FieldSet<&ForecastPoint::name>}

const ClassBinding<ForecastPoint> s_point(WeatherModule(), {
    .name = "ForecastPoint",
    .pretty = "Trelin::Services::Weather::ForecastPoint *",
    .destructor = DeleteObject<ForecastPoint>,
    .attributes = {
        TRELIN_POINT_FIELD(date),
        TRELIN_POINT_FIELD(type),
        TRELIN_POINT_FIELD(dayOfWeek),
        TRELIN_POINT_FIELD(condition),
        TRELIN_POINT_FIELD(conditionString),
        TRELIN_POINT_FIELD(highC),
        TRELIN_POINT_FIELD(highF),
        TRELIN_POINT_FIELD(lowC),
        TRELIN_POINT_FIELD(lowF),
        TRELIN_POINT_FIELD(windDirection),
        TRELIN_POINT_FIELD(windSpeedKPH),
        TRELIN_POINT_FIELD(windSpeedMPH),
        TRELIN_POINT_FIELD(UVIndex),
    },
    .scriptType = &ForecastPoint::s_pvSwigType,
});

#undef TRELIN_POINT_FIELD

// An index as the list's operations read it: negative numbers fail too.
std::size_t IndexArg(lua_State *L, int idx, const Forecast &list, const char *what)
{
    // Indices start at 0. The cast turns -1 into 4294967295, so the single comparison below
    // rejects negative numbers too; with five points, 0 to 4 pass and 5 throws.
    const auto index = static_cast<std::uint32_t>(ValueConvert<int>::Get(L, idx));
    if (index >= list.size())
        throw std::out_of_range(what);
    return index;
}

int MaxSize(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The result is dropped on purpose: the call is there to check that the first argument is
        // a list.
        SelfArg<Forecast>(L);
        PushInteger16(L, kMaxSize);
        return 1;
    });
}

int PushBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Forecast *self = SelfArg<Forecast>(L);
        // The list stores a copy, so later edits to the script's point do not reach it. Growth may
        // move the elements, which does not disturb points read earlier, as they are copies.
        self->push_back(Arg<const ForecastPoint &>(L, 2));
        return 0;
    });
}

// An empty list has neither end: an index error rather than a read past it.
template <bool First>
int End(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        Forecast *self = SelfArg<Forecast>(L);
        if (self->empty())
            throw std::out_of_range(First ? "in vector::front()" : "in vector::back()");
        // The copy outlives a later clear or pop_back, but changing it leaves the list alone; a
        // script has to write it back through __setitem.
        PushResult(L, ForecastPoint(First ? self->front() : self->back()));
        return 1;
    });
}

int GetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        Forecast *self = SelfArg<Forecast>(L);
        // IndexArg runs before the element is reached, which matters because the vector's own
        // operator[] checks nothing.
        PushResult(L, ForecastPoint((*self)[IndexArg(L, 2, *self, "in vector::__getitem__()")]));
        return 1;
    });
}

int SetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        Forecast *self = SelfArg<Forecast>(L);
        // The index is checked before the point is read, so a bad index is reported first.
        // Assignment replaces an existing element and cannot extend the list: with five points,
        // index 5 fails, and appending goes through push_back.
        const std::size_t index = IndexArg(L, 2, *self, "in vector::__setitem__()");
        (*self)[index] = Arg<const ForecastPoint &>(L, 3);
        return 0;
    });
}

// SWIG's Lua convention uses __getitem and __setitem for list[i] when the key is not a member's
// name, so these two entries make indexing work.
const ClassBinding<Forecast> s_forecast(WeatherModule(), {
    .name = "vector_forecastpoint",
    .pretty = "std::vector<Trelin::Services::Weather::ForecastPoint > *",
    .destructor = DeleteObject<Forecast>,
    .methods = {
        {"size", &VectorSize<Forecast>},
        {"max_size", &MaxSize},
        {"empty", &VectorEmpty<Forecast>},
        {"clear", &VectorClear<Forecast>},
        {"push_back", &PushBack},
        {"pop_back", &VectorPopBack<Forecast>},
        {"front", &End<true>},
        {"back", &End<false>},
        {"__getitem", &GetItem},
        {"__setitem", &SetItem},
    },
});

} // namespace

} // namespace Trelin::swig
