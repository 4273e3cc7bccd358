/*
 * Forwards UTF-16 database calls to SQLite by casting opaque handles to SQLite's own pointers and
 * back, and hands its result codes through. Opening goes through OpenPrivateStore, so the file
 * rules there apply to these databases too. Callbacks given as std::function are moved to the heap
 * and reach SQLite as user data, which the Run functions cast back. This header must come before
 * sqlite3.h: that one defines SQLITE_OK and its fellows as macros, which would break the constants
 * declared under the same names.
 */
#include "platform/sql/Sqlite16.h"

#include <sqlite3.h>

#include "platform/fs/CePath.h"
#include "platform/sql/PrivateStore.h"
#include "platform/text/Utf.h"

namespace platform::sql {
namespace {

// Database is never defined, so the pointer is only a typed label for the same address and must be
// cast back before use.
sqlite3 *Db(Database *database)
{
    return reinterpret_cast<sqlite3 *>(database);
}

sqlite3_stmt *Stmt(Statement *statement)
{
    return reinterpret_cast<sqlite3_stmt *>(statement);
}

// Registered for exactly one argument, so values[0] exists. An SQL NULL reaches the function as an
// empty text.
void RunTextFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    auto *function = static_cast<TextFunction *>(sqlite3_user_data(context));
    // Fetched before the byte count, since this call may convert the value to UTF-16.
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(values[0]));
    const int bytes = sqlite3_value_bytes16(values[0]);
    const std::u16string_view input = text ? std::u16string_view(text, static_cast<std::size_t>(bytes) / 2)
                                           : std::u16string_view();
    // An allocation failure becomes an SQL error here, as an exception must not unwind through
    // SQLite's C frames.
    try {
        const std::optional<std::u16string> result = (*function)(input);
        if (!result) {
            sqlite3_result_error_toobig(context);
            return;
        }
        // SQLite copies the text, because the result dies with this block. The length is in bytes,
        // two per unit.
        sqlite3_result_text16(context, result->data(), static_cast<int>(result->size() * 2), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

// The texts come with byte lengths and need not be terminated; 6 bytes make a view of 3 units.
int RunCollation(void *user, int bytesA, const void *a, int bytesB, const void *b)
{
    auto *collation = static_cast<Collation *>(user);
    return (*collation)(std::u16string_view(static_cast<const char16_t *>(a), static_cast<std::size_t>(bytesA) / 2),
                        std::u16string_view(static_cast<const char16_t *>(b), static_cast<std::size_t>(bytesB) / 2));
}

int RunUtf8Collation(void *user, int bytesA, const void *a, int bytesB, const void *b)
{
    auto *collation = static_cast<Utf8Collation *>(user);
    return (*collation)(std::string_view(static_cast<const char *>(a), static_cast<std::size_t>(bytesA)),
                        std::string_view(static_cast<const char *>(b), static_cast<std::size_t>(bytesB)));
}

} // namespace

int Open16(std::u16string_view cePath, Database **database, OpenMode mode)
{
    const bool readOnly = mode == OpenMode::ReadOnly;
    // The options are create, read only, serialized and write-ahead. The last is false, so no busy
    // time-out or journal mode is set here. Ownership of the connection passes to the caller;
    // after a failure it is null, as OpenPrivateStore closes a handle whose open failed.
    const PrivateStore store = OpenPrivateStore(fs::HostPath(cePath), StoreOptions{!readOnly, readOnly, true, false});
    *database = reinterpret_cast<Database *>(store.db);
    return store.code;
}

// With statements still unfinalised, SQLite answers SQLITE_BUSY and the connection stays open, so
// finalise them first.
int Close(Database *database)
{
    return sqlite3_close(Db(database));
}

// Open16 sets no time-out, so until this is called a locked database reports busy at once.
int BusyTimeout(Database *database, int milliseconds)
{
    return sqlite3_busy_timeout(Db(database), milliseconds);
}

std::u16string ErrorMessage(Database *database)
{
    // Copied straight away, since the next call on the connection may replace SQLite's buffer.
    const auto *text = static_cast<const char16_t *>(sqlite3_errmsg16(Db(database)));
    return text ? std::u16string(text) : std::u16string(u"out of memory");
}

// byteLength counts bytes, not units: u"SELECT 1" is 16. The statement is null after an error, and
// also after success on text holding only blanks or comments.
int Prepare16(Database *database, const char16_t *sql, int byteLength, Statement **statement)
{
    sqlite3_stmt *prepared = nullptr;
    const int result = sqlite3_prepare16_v2(Db(database), sql, byteLength, &prepared, nullptr);
    *statement = reinterpret_cast<Statement *>(prepared);
    return result;
}

int Step(Statement *statement)
{
    return sqlite3_step(Stmt(statement));
}

// Bindings survive this, unlike PreparedStatement::Reset. The code returned repeats the last
// step's failure, if it had one.
int Reset(Statement *statement)
{
    return sqlite3_reset(Stmt(statement));
}

int Finalize(Statement *statement)
{
    return sqlite3_finalize(Stmt(statement));
}

int BindInt64(Statement *statement, int index, std::int64_t value)
{
    return sqlite3_bind_int64(Stmt(statement), index, value);
}

int BindText16(Statement *statement, int index, const char16_t *text, int byteLength)
{
    // A null pointer would bind SQL NULL, so an empty text stands in for it.
    return sqlite3_bind_text16(Stmt(statement), index, text ? text : u"", byteLength, SQLITE_TRANSIENT);
}

int ColumnCount(Statement *statement)
{
    return sqlite3_column_count(Stmt(statement));
}

// Keeps the low 32 bits of a larger value: 4294967297 reads as 1. ColumnInt64 gives it whole.
int ColumnInt(Statement *statement, int column)
{
    return sqlite3_column_int(Stmt(statement), column);
}

std::int64_t ColumnInt64(Statement *statement, int column)
{
    return sqlite3_column_int64(Stmt(statement), column);
}

// The memory is SQLite's and lasts until the statement is stepped, reset or finalised, or the
// column is converted to another form. Null for an SQL NULL.
const char16_t *ColumnText16(Statement *statement, int column)
{
    return static_cast<const char16_t *>(sqlite3_column_text16(Stmt(statement), column));
}

// Call after ColumnText16, so that the count is of the text already converted; the terminator is
// not counted.
int ColumnBytes16(Statement *statement, int column)
{
    return sqlite3_column_bytes16(Stmt(statement), column);
}

int CreateTextFunction16(Database *database, std::u16string_view name, TextFunction function)
{
    // Not deleted here on failure: unlike the collation call, sqlite3_create_function_v2 runs the
    // destructor itself when it refuses, so a delete would free it twice. The function must give
    // equal answers for equal input, as SQLITE_DETERMINISTIC promises.
    auto *held = new TextFunction(std::move(function));
    return sqlite3_create_function_v2(
        Db(database), text::ToUtf8(name).c_str(), 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, held, &RunTextFunction,
        nullptr, nullptr, [](void *user) { delete static_cast<TextFunction *>(user); });
}

// On success the connection owns the copy and frees it when the collation is replaced or the
// database closed.
int CreateCollation16(Database *database, std::u16string_view name, Collation collation)
{
    auto *held = new Collation(std::move(collation));
    const int result =
        sqlite3_create_collation_v2(Db(database), text::ToUtf8(name).c_str(), SQLITE_UTF16, held, &RunCollation,
                                    [](void *user) { delete static_cast<Collation *>(user); });
    if (result != SQLITE_OK)
        delete held; // a refused collation's destructor is not called
    return result;
}

int CreateCollationUtf8(Database *database, std::u16string_view name, Utf8Collation collation)
{
    auto *held = new Utf8Collation(std::move(collation));
    const int result =
        sqlite3_create_collation_v2(Db(database), text::ToUtf8(name).c_str(), SQLITE_UTF8, held, &RunUtf8Collation,
                                    [](void *user) { delete static_cast<Utf8Collation *>(user); });
    // The same ownership rule as in CreateCollation16: after a refusal the copy is still ours.
    if (result != SQLITE_OK)
        delete held;
    return result;
}

} // namespace platform::sql
