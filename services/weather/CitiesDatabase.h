#pragma once
// The weather pages' front end to the installed, read-only cities database: city
// and country searches (lazily read result collections), letter indexes (the
// first country, and the first city of a country, for each letter A to Z) and
// the country the user focused last. The connection is opened once per process
// (Open) and shared by every front end. Searching never builds SQL from values:
// fields come from the columns of the cities table and every value is bound.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "services/database/DatabaseTypes.h"
#include "services/weather/City.h"
#include "services/weather/CountryQueryResult.h"
#include "services/weather/Limit.h"
#include "services/weather/QueryResult.h"
#include "services/weather/SortBy.h"
#include "services/weather/WhereCondition.h"

namespace Trelin::Services::CitiesDatabase {

class CitiesDatabase {
public:
    CitiesDatabase();
    virtual ~CitiesDatabase() = default;

    // Opens "qxv\databases\cities.db" beside the running program (read-only) as
    // the process's connection, registers "stripdiacritics" and the collation
    // "sort", and builds the country letter index. Throws sqlite3x::database_error
    // "unable to open database".
    void Open();
    // Whether the process has its connection.
    static bool IsOpen();

    // Each argument may be null. Like compares with accents ignored on both sides.
    // Throws for an unknown field or operator, a sort by "sortOrder", and a limit
    // without a sort unless it is 1.
    virtual boost::intrusive_ptr<QueryResult> Select(const WhereCondition *where, const SortBy *sort,
                                                      const Limit *limit);
    // The database is only read.
    virtual database::DatabaseOperationResult Insert(std::shared_ptr<City> city);
    virtual database::DatabaseOperationResult Update(std::shared_ptr<City> city);

    boost::intrusive_ptr<CountryQueryResult> GetCountryList();
    boost::intrusive_ptr<CountryQueryResult> SearchCountries(const Bstrlib::BString &text);
    // Cities of the country whose name (accents ignored) or state begins with text,
    // in the user's sort order.
    boost::intrusive_ptr<QueryResult> SearchCitiesInCountry(const Bstrlib::BString &text,
                                                            const Bstrlib::BString &country);

    // The position of letter n (0 for A) in the index; 0 outside it.
    std::uint16_t GetCountryLetterIndex(int n) const;
    std::uint16_t GetCityLetterIndex(int n) const;
    std::int32_t GetFocusIndex() const noexcept { return m_focusIndex; }

    // The columns a condition or a sort may name.
    static bool IsField(const Bstrlib::BString &name);

private:
    static std::shared_ptr<sqlite3x::connection> Connection();
    void BuildLetterIndex(std::vector<std::int32_t> &index, const std::vector<std::int64_t> &ids,
                          const Bstrlib::BString *country);

    std::shared_ptr<std::vector<std::int32_t>> m_countryLetterIndex;
    std::shared_ptr<std::vector<std::int32_t>> m_cityLetterIndex;
    std::int32_t m_focusIndex = -1;
    std::uint32_t m_disableRandomAccess = 0;
};

} // namespace Trelin::Services::CitiesDatabase
