#pragma once
// SQLite's UTF-16 interface as the weather service's database layer calls it: one
// function per call, on opaque handles, with SQLite's result codes. Database paths
// are device paths (through the device root). The library is SQLite itself
// (thread-safe build, memory on the system allocator); only this file's source
// sees its header.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sql {

struct Database;  // never defined
struct Statement; // never defined

inline constexpr int SQLITE_OK = 0;
inline constexpr int SQLITE_ERROR = 1;
inline constexpr int SQLITE_MISUSE = 21;
inline constexpr int SQLITE_ROW = 100;
inline constexpr int SQLITE_DONE = 101;

enum class OpenMode { ReadWriteCreate, ReadOnly };

// The database stays null when even the handle could not be made.
int Open16(std::u16string_view cePath, Database **database, OpenMode mode = OpenMode::ReadWriteCreate);
int Close(Database *database);
int BusyTimeout(Database *database, int milliseconds);
std::u16string ErrorMessage(Database *database);

// byteLength -1: sql runs to its terminator.
int Prepare16(Database *database, const char16_t *sql, int byteLength, Statement **statement);
int Step(Statement *statement);
int Reset(Statement *statement);
int Finalize(Statement *statement);
int BindInt64(Statement *statement, int index, std::int64_t value);
// The text is copied.
int BindText16(Statement *statement, int index, const char16_t *text, int byteLength);
int ColumnCount(Statement *statement);
int ColumnInt(Statement *statement, int column);
std::int64_t ColumnInt64(Statement *statement, int column);
const char16_t *ColumnText16(Statement *statement, int column);
int ColumnBytes16(Statement *statement, int column);

// A one-argument SQL function over text: the function's answer, or nothing for a
// result too big (the statement then fails with SQLite's too-big error).
using TextFunction = std::function<std::optional<std::u16string>(std::u16string_view)>;
int CreateTextFunction16(Database *database, std::u16string_view name, TextFunction function);
// A collation: negative, 0 or positive as the first text sorts before, with or after the second.
using Collation = std::function<int(std::u16string_view, std::u16string_view)>;
int CreateCollation16(Database *database, std::u16string_view name, Collation collation);
// The same over the UTF-8 bytes of the texts: no conversion per comparison for a
// database that keeps its text in UTF-8.
using Utf8Collation = std::function<int(std::string_view, std::string_view)>;
int CreateCollationUtf8(Database *database, std::u16string_view name, Utf8Collation collation);

} // namespace platform::sql
