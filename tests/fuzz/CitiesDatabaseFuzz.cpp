// The installed cities database can be replaced like any file of the device:
// whatever its tables and rows hold, opening it either refuses with the layer's
// error or gives country and city lists whose records read (or are refused as
// missing), and letter indexes that point into their lists.
#include "foundation/RegistryKey.h"
#include "services/weather/CitiesConnection.h"
#include "services/weather/CitiesDatabase.h"
#include "services/weather/sqlite3x/database_error.h"
#include "tests/fuzz/TableInput.h"
#include "tests/fuzz/FuzzDevice.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Trelin::Services::CitiesDatabase;
using Bstrlib::BString;

const std::vector<fuzztables::Table> &Tables()
{
    static const std::vector<fuzztables::Table> tables = {
        {u"cities",
         u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT NOT NULL, country TEXT NOT NULL, state TEXT, "
         u"accuweatherCode TEXT NOT NULL)",
         {u"id", u"cityName", u"country", u"state", u"accuweatherCode"}},
        {u"countries", u"CREATE TABLE countries(id INTEGER PRIMARY KEY, country TEXT NOT NULL)", {u"id", u"country"}},
    };
    return tables;
}

constexpr int kMaxRows = 64;

// The letter index of a list points into it (0 for an empty list).
void CheckIndex(std::uint16_t (CitiesDatabase::*index)(int) const, const CitiesDatabase &cities, int count)
{
    for (int letter = -1; letter <= 26; ++letter) {
        const int at = (cities.*index)(letter);
        if (at != 0 && at >= count)
            std::abort();
    }
}

// Reads every record; a record whose row is gone is refused as "Invalid ID.".
void ReadAll(QueryResult &result)
{
    for (int i = 0; i < result.GetCount(); ++i) {
        try {
            result.GetItem(i);
        } catch (const sqlite3x::database_error &) {
        } catch (const std::runtime_error &e) {
            if (std::string(e.what()) != "Invalid ID.")
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string databases = fuzzdevice::Root("cities_database") + "/Windows/qxv/databases";
    static const bool prepared = [] {
        fuzzdevice::Quiet();
        std::filesystem::create_directories(databases);
        RegistryKey settings(RegistryKey::RootKey::CurrentUser, BString(u"Software\\Qxv\\Trelin"));
        settings.SetString(BString(u"Weather_Focus"), BString(u"Denmark"));
        return true;
    }();
    (void)prepared;
    // The previous input's connection goes before its file does.
    CitiesConnection::Set(nullptr, false);
    std::filesystem::remove(databases + "/cities.db");

    fuzztables::Input input(data, size);
    if (!fuzztables::Build(u"\\Windows\\qxv\\databases\\cities.db", Tables(), input, 0, kMaxRows))
        return 0;

    CitiesDatabase cities;
    try {
        cities.Open();
    } catch (const sqlite3x::database_error &) {
        CitiesConnection::Set(nullptr, false);
        return 0;
    }
    try {
        const auto countries = cities.GetCountryList();
        CheckIndex(&CitiesDatabase::GetCountryLetterIndex, cities, countries->GetCount());
        if (cities.GetFocusIndex() >= countries->GetCount())
            std::abort();
        ReadAll(*countries);
        ReadAll(*cities.SearchCountries(BString(u"d")));
        // Two countries' cities and the cities of no country: more countries run the
        // same searches over other rows, at the cost of other inputs.
        std::vector<BString> names;
        for (int i = 0; i < countries->GetCount() && names.size() < 2; ++i) {
            try {
                names.push_back(countries->GetItem(i)->country);
            } catch (const std::runtime_error &) {
            }
        }
        names.push_back(BString(u""));
        for (const BString &country : names) {
            for (const char16_t *text : {u"", u"a", u"\u00e9"}) {
                const auto found = cities.SearchCitiesInCountry(BString(text), country);
                ReadAll(*found);
                if (*text == u'\0' && country.length() != 0)
                    CheckIndex(&CitiesDatabase::GetCityLetterIndex, cities, found->GetCount());
            }
        }
    } catch (const sqlite3x::database_error &) {
        // A table without the columns a search names: the search fails as the layer does.
    }
    CitiesConnection::Set(nullptr, false);
    return 0;
}
