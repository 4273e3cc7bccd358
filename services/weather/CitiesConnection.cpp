/*
 * Holds the connection and its countries flag in one function-local static, made on first use;
 * until Set is called, Get returns null and HasCountries false.
 */
#include "services/weather/CitiesConnection.h"

namespace Trelin::Services::CitiesDatabase {
namespace {

struct Shared {
    std::shared_ptr<sqlite3x::connection> connection;
    bool hasCountries = false;
};

Shared &State()
{
    static Shared state;
    return state;
}

} // namespace

std::shared_ptr<sqlite3x::connection> CitiesConnection::Get()
{
    return State().connection;
}

void CitiesConnection::Set(std::shared_ptr<sqlite3x::connection> connection, bool hasCountries)
{
    // Callers of Get share ownership, so a replaced connection lives on until the last of them
    // lets go.
    State().connection = std::move(connection);
    State().hasCountries = hasCountries;
}

bool CitiesConnection::HasCountries()
{
    return State().hasCountries;
}

} // namespace Trelin::Services::CitiesDatabase
