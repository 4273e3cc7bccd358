#pragma once
// A prepared SQLite statement, reset after each use. Every value is bound as a
// parameter, never spliced into SQL text.
#include <cstdint>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

class SqlStatement {
public:
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool IsValid() const { return m_stmt != nullptr; }

    SqlStatement &Bind(int index, std::int64_t value);
    SqlStatement &Bind(int index, std::string_view text);
    SqlStatement &BindBlob(int index, const std::uint8_t *data, std::uint32_t size);

    // True while a row is available; false when done or on error (see Failed).
    bool Step();
    bool Failed() const { return m_failed; }
    // Runs a statement that returns no rows; true on success.
    bool Run();
    void Reset();

    std::int64_t Int(int column) const;
    std::string_view Text(int column) const;
    void Blob(int column, std::vector<std::uint8_t> &out) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

} // namespace platform::registry
