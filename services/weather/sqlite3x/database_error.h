#pragma once
// The one exception of the SQL access layer: SQLite's message at the failing call,
// or one of the layer's own fixed texts.
#include <stdexcept>
#include <string>

namespace sqlite3x {

class database_error : public std::runtime_error {
public:
    explicit database_error(const std::string &message) : std::runtime_error(message) {}
    explicit database_error(const char *message) : std::runtime_error(message) {}
};

} // namespace sqlite3x
