#pragma once
// The one connection of the process to the installed cities database, shared by
// every front end and every result, and whether the database has a countries table.
#include <memory>

#include "services/weather/sqlite3x/connection.h"

namespace Trelin::Services::CitiesDatabase {

class CitiesConnection {
public:
    static std::shared_ptr<sqlite3x::connection> Get();
    static void Set(std::shared_ptr<sqlite3x::connection> connection, bool hasCountries);
    static bool HasCountries();
};

} // namespace Trelin::Services::CitiesDatabase
