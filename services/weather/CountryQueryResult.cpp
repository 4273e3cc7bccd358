/*
 * Reads country records one id at a time through the connection handed to the base class. The flag
 * given at construction decides which table the ids belong to, so it has to match the search that
 * collected them.
 */
#include "services/weather/CountryQueryResult.h"

#include <stdexcept>

#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/reader.h"

namespace Trelin::Services::CitiesDatabase {

void *CountryQueryResult::s_pvSwigType = nullptr;

CountryQueryResult::CountryQueryResult(std::shared_ptr<sqlite3x::connection> connection,
                                       std::shared_ptr<std::vector<std::int64_t>> ids, bool hasCountries)
    : QueryResult(std::move(connection), std::move(ids)), m_hasCountries(hasCountries)
{
}

City CountryQueryResult::Load(std::int64_t id)
{
    sqlite3x::command select(Connection(), m_hasCountries ? u"SELECT country FROM countries WHERE id = ?;"
                                                          : u"SELECT country FROM cities WHERE id = ?;");
    select.bind(1, id);
    sqlite3x::reader row = select.executereader();
    // An id with no row in the chosen table throws instead of yielding an empty record.
    if (!row.read())
        throw std::runtime_error("Invalid ID.");
    City city;
    city.id = id;
    city.country = row.getstring16(0);
    return city;
}

} // namespace Trelin::Services::CitiesDatabase
