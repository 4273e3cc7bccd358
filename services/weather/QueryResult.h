#pragma once
// The cities a search found, as ids in result order; each record is read from the
// database the first time it is asked for and kept for the life of the result
// (GetItem hands out pointers the caller does not own). It never changes, so it
// fires no collection events.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/ICollection.h"
#include "services/weather/City.h"
#include "services/weather/sqlite3x/connection.h"

namespace Trelin::Services::CitiesDatabase {

class QueryResult : public ICollection<City> {
public:
    // Set by the script binding of the class.
    static void *s_pvSwigType;

    // Both must be given ("Precondition failure.").
    QueryResult(std::shared_ptr<sqlite3x::connection> connection, std::shared_ptr<std::vector<std::int64_t>> ids);

    int GetCount() override;
    // "Index out of bounds." past the end; "Invalid ID." for an id no row has.
    const City *GetItem(int index) override;

    const std::vector<std::int64_t> &GetIds() const noexcept { return *m_ids; }

protected:
    // Reads the record of one id.
    virtual City Load(std::int64_t id);
    sqlite3x::connection &Connection() { return *m_connection; }

private:
    std::shared_ptr<sqlite3x::connection> m_connection;
    std::shared_ptr<std::vector<std::int64_t>> m_ids;
    std::unordered_map<int, std::unique_ptr<City>> m_records;
};

} // namespace Trelin::Services::CitiesDatabase
