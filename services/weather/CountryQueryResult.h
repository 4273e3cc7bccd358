#pragma once
// Countries a search found: each record carries the country's name (and its id).
#include "services/weather/QueryResult.h"

namespace Trelin::Services::CitiesDatabase {

class CountryQueryResult : public QueryResult {
public:
    static void *s_pvSwigType;

    // hasCountries: the ids are those of the countries table, else of cities.
    CountryQueryResult(std::shared_ptr<sqlite3x::connection> connection,
                       std::shared_ptr<std::vector<std::int64_t>> ids, bool hasCountries);

protected:
    City Load(std::int64_t id) override;

private:
    bool m_hasCountries;
};

} // namespace Trelin::Services::CitiesDatabase
