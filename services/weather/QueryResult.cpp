/*
 * Serves the records of a finished search by position, loading each from the cities table on
 * demand. GetItem turns an index into an id, asks Load for the row and keeps the City in m_records
 * under that index. The shared connection stays open to later loads because the result holds a
 * share in it.
 */
#include "services/weather/QueryResult.h"

#include <stdexcept>

#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/reader.h"

namespace Trelin::Services::CitiesDatabase {

void *QueryResult::s_pvSwigType = nullptr;

QueryResult::QueryResult(std::shared_ptr<sqlite3x::connection> connection,
                         std::shared_ptr<std::vector<std::int64_t>> ids)
    : m_connection(std::move(connection)), m_ids(std::move(ids))
{
    if (!m_connection || !m_ids)
        throw std::runtime_error("Precondition failure.");
    // Room for 100 records to begin with, not a limit.
    m_records.reserve(100);
}

int QueryResult::GetCount()
{
    if (!m_ids)
        throw std::runtime_error("Precondition failure.");
    return static_cast<int>(m_ids->size());
}

const City *QueryResult::GetItem(int index)
{
    if (!m_connection || !m_ids)
        throw std::runtime_error("Precondition failure.");
    if (index < 0 || static_cast<std::size_t>(index) >= m_ids->size())
        throw std::runtime_error("Index out of bounds.");
    if (const auto found = m_records.find(index); found != m_records.end())
        return found->second.get();
    // Load throws before anything is stored, so a failed index is tried again at the next call.
    auto record = std::make_unique<City>(Load((*m_ids)[static_cast<std::size_t>(index)]));
    const City *result = record.get();
    // The map owns the City through a pointer, so the address handed out stays the same as the map
    // grows.
    m_records.emplace(index, std::move(record));
    return result;
}

City QueryResult::Load(std::int64_t id)
{
    sqlite3x::command select(*m_connection, u"SELECT cityName,country,accuweatherCode,state FROM cities WHERE id = ?;");
    select.bind(1, id);
    // Declared after the command, the reader is destroyed first and resets the statement before it
    // is finalized.
    sqlite3x::reader row = select.executereader();
    if (!row.read())
        throw std::runtime_error("Invalid ID.");
    City city;
    city.id = id;
    city.cityName = row.getstring16(0);
    city.country = row.getstring16(1);
    city.accuweatherCode = row.getstring16(2);
    city.state = row.getstring16(3);
    return city;
}

} // namespace Trelin::Services::CitiesDatabase
